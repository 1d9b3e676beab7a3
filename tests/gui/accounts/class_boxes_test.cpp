// The cascading class boxes of the account editors and their focus handlers.
#include <QAbstractItemView>
#include <QApplication>

#include "account_windows_fixture.h"

namespace {
struct BoxCase {
    const char* name;
    // Steps: "in1"/"out1" focus into/out of Combo1 (likewise 2, 3), "pick1:n" chooses
    // item n of Combo1 without a focus move, "text:x" types x into the balance.
    std::vector<const char*> steps;
    QStringList c1, c2, c3;
    int current1, current2, current3;
    const char* text1;
    bool enabled;
};

QComboBox* BoxOf(Form2& w, char digit) {
    return digit == '1' ? w.Combo1 : digit == '2' ? w.Combo2 : w.Combo3;
}

void RunStep(Form2& w, const std::string& step) {
    if (step.rfind("in", 0) == 0) {
        Enter(BoxOf(w, step[2]));
    } else if (step.rfind("out", 0) == 0) {
        Leave(BoxOf(w, step[3]));
    } else if (step.rfind("pick", 0) == 0) {
        BoxOf(w, step[4])->setCurrentIndex(std::stoi(step.substr(6)));
    } else if (step.rfind("text:", 0) == 0) {
        w.Text1->setText(QString::fromStdString(step.substr(5)));
    }
}
}  // namespace

// Every list follows the class chosen above it; moving the focus through the
// boxes changes nothing.
TEST_F(AccountEditorTest, ClassBoxesFollowTheClassAbove) {
    const QStringList tops = {u"資産"_qs, u"負債"_qs, u"資本"_qs,
                              u"収益"_qs, u"費用"_qs, u"法人税等"_qs};
    const QStringList assets = {u"流動資産"_qs, u"固定資産"_qs, u"繰延資産"_qs};
    const QStringList liabilities = {u"流動負債"_qs, u"固定負債"_qs};
    const QStringList capital = {u"資本金"_qs, u"資本剰余金"_qs, u"利益剰余金"_qs,
                                 u"その他有価証券評価差額金"_qs, u"自己株式"_qs};
    const QStringList fixed = {u"有形固定資産"_qs, u"無形固定資産"_qs, u"投資等"_qs};
    const BoxCase cases[] = {
        {"loaded", {}, tops, assets, {}, 0, 0, -1, "0", true},
        {"focus through the boxes keeps every choice",
         {"pick1:1", "pick2:1", "text:500", "in1", "out1", "in2", "out2", "in3", "in1", "out1"},
         tops,
         liabilities,
         {},
         1,
         1,
         -1,
         "500",
         true},
        {"income clears the balance",
         {"text:500", "pick1:3"},
         tops,
         {u"売上高"_qs, u"営業外収益"_qs, u"特別利益"_qs},
         {},
         3,
         0,
         -1,
         "0",
         false},
        {"back to a balance-sheet class opens the balance again",
         {"pick1:3", "pick1:2"},
         tops,
         capital,
         {},
         2,
         0,
         -1,
         "0",
         true},
        {"fixed assets list three third levels",
         {"pick2:1"},
         tops,
         assets,
         fixed,
         0,
         1,
         0,
         "0",
         true},
        {"a new top class empties the third levels of the old one",
         {"pick2:1", "pick1:1"},
         tops,
         liabilities,
         {},
         1,
         0,
         -1,
         "0",
         true},
        {"retained earnings list their third levels",
         {"pick1:2", "pick2:2"},
         tops,
         capital,
         {u"利益準備金"_qs, u"任意積立金"_qs, u"繰越利益"_qs},
         2,
         2,
         0,
         "0",
         true},
        {"corporate tax has one second level",
         {"pick1:5"},
         tops,
         {u"法人税等"_qs},
         {},
         5,
         0,
         -1,
         "0",
         false},
    };
    for (const BoxCase& c : cases) {
        Form2 w(ctx, form, Form2::Kind::Menu, &form);
        for (const char* step : c.steps) {
            RunStep(w, step);
        }
        EXPECT_EQ(Items(w.Combo1), c.c1) << c.name;
        EXPECT_EQ(Items(w.Combo2), c.c2) << c.name;
        EXPECT_EQ(Items(w.Combo3), c.c3) << c.name;
        EXPECT_EQ(w.Combo1->currentIndex(), c.current1) << c.name;
        EXPECT_EQ(w.Combo2->currentIndex(), c.current2) << c.name;
        EXPECT_EQ(w.Combo3->currentIndex(), c.current3) << c.name;
        EXPECT_EQ(w.Text1->text(), QString::fromLatin1(c.text1)) << c.name;
        EXPECT_EQ(w.Text1->isEnabled(), c.enabled) << c.name;
    }
}

// The real focus chain: tabbing through the boxes, and opening a box's own
// list, which must not start the box over.
TEST_F(AccountEditorTest, TabbingThroughTheBoxesAndOpeningTheirLists) {
    Form2 w(ctx, form, Form2::Kind::Menu, &form);
    ASSERT_TRUE(ShownActive(&w));
    w.Text4->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w.Text4, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), w.Combo1);
    QTest::keyClick(w.Combo1, Qt::Key_Down);  // 負債
    w.Combo1->showPopup();
    w.Combo1->hidePopup();
    EXPECT_EQ(w.Combo1->currentText(), u"負債");
    QTest::keyClick(w.Combo1, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), w.Combo2);
    EXPECT_EQ(Items(w.Combo2), (QStringList{u"流動負債"_qs, u"固定負債"_qs}));
    EXPECT_TRUE(w.Text1->isEnabled());
    QTest::keyClick(w.Combo2, Qt::Key_Down);
    QTest::keyClick(w.Combo2, Qt::Key_Tab);
    EXPECT_EQ(w.Combo2->currentText(), u"固定負債");
    EXPECT_EQ(w.Combo3->count(), 0);
}

// Opening the top-class box's list for the first time, choosing 収益 in it and
// pressing Enter: the row must be stored with a second level of 収益.
TEST_F(AccountEditorTest, FirstDropDownOfTheTopClassWithRealEvents) {
    Form2 w(ctx, form, Form2::Kind::Menu, &form);
    ASSERT_TRUE(ShownActive(&w));
    w.Text3->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(w.Text3, u"821"_qs);
    QTest::keyClick(w.Text3, Qt::Key_Tab);
    w.Text4->setText(u"受取利息"_qs);
    QTest::mouseClick(w.Combo1, Qt::LeftButton);
    QAbstractItemView* list = w.Combo1->view();
    ASSERT_TRUE(QTest::qWaitFor([list] { return list->isVisible(); }));
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(list, Qt::Key_Down);
    }
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([list] { return !list->isVisible(); }));
    EXPECT_EQ(w.Combo1->currentText(), u"収益");
    EXPECT_EQ(Items(w.Combo2), (QStringList{u"売上高"_qs, u"営業外収益"_qs, u"特別利益"_qs}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // 追加, the default button
    ASSERT_EQ(w.RowCount(), 6);
    const AccountListRow added = w.RowAt(w.FindClash(u"821"_qs, u"受取利息"_qs));
    EXPECT_EQ(added.class1, u"収益");
    EXPECT_EQ(added.class2, u"売上高");
    EXPECT_EQ(added.balanceText, u"0");
}

// A pair the class table does not hold is refused when the row is taken.
TEST_F(AccountEditorTest, ClassPairsOutsideTheTableAreRefused) {
    Form2 w(ctx, form, Form2::Kind::Menu, &form);
    w.Text3->setText(u"112"_qs);
    w.Text4->setText(u"小口現金"_qs);
    w.Combo2->addItem(u"売上高"_qs);  // what a stale list could offer
    w.Combo2->setCurrentIndex(w.Combo2->count() - 1);
    prompts.expectOk(u"所属1・所属2・所属3の組み合わせが正しくありません。"_qs);
    w.Command4->click();
    EXPECT_EQ(w.RowCount(), 5);
    EXPECT_TRUE(prompts.allConsumed());
}
