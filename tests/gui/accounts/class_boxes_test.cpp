// The cascading class boxes of the account editors and their focus handlers.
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

TEST_F(AccountEditorTest, ClassBoxesFollowTheFocus) {
    const QStringList tops = {u"資産"_qs, u"負債"_qs, u"資本"_qs,
                              u"収益"_qs, u"費用"_qs, u"法人税等"_qs};
    const QStringList assets = {u"流動資産"_qs, u"固定資産"_qs, u"繰延資産"_qs};
    const QStringList capital = {u"資本金"_qs, u"資本剰余金"_qs, u"利益剰余金"_qs,
                                 u"その他有価証券評価差額金"_qs, u"自己株式"_qs};
    const QStringList fixed = {u"有形固定資産"_qs, u"無形固定資産"_qs, u"投資等"_qs};
    const BoxCase cases[] = {
        {"loaded", {}, tops, {}, {}, 0, -1, -1, "0", false},
        {"enter top class", {"in1"}, tops, {}, {}, 0, -1, -1, "0", false},
        {"liabilities keep the typed balance",
         {"in1", "pick1:1", "text:500", "out1"},
         tops,
         {u"流動負債"_qs, u"固定負債"_qs},
         {},
         1,
         0,
         -1,
         "500",
         true},
        {"income clears the balance",
         {"in1", "pick1:0", "out1", "text:500", "in1", "pick1:3", "out1"},
         tops,
         {u"売上高"_qs, u"営業外収益"_qs, u"特別利益"_qs},
         {},
         3,
         0,
         -1,
         "0",
         false},
        {"fixed assets list three third levels",
         {"in1", "out1", "in2", "pick2:1", "out2"},
         tops,
         assets,
         fixed,
         0,
         1,
         0,
         "0",
         true},
        {"current assets have no third level",
         {"in1", "out1", "in2", "out2", "in3"},
         tops,
         assets,
         {},
         0,
         0,
         -1,
         "0",
         true},
        {"corporate tax has one second level",
         {"in1", "pick1:5", "out1", "in2", "out2"},
         tops,
         {u"法人税等"_qs},
         {},
         5,
         0,
         -1,
         "0",
         false},
        {"second level by the position chosen in the top box",
         {"pick1:2", "in2"},
         tops,
         capital,
         {},
         2,
         0,
         -1,
         "0",
         true},
        {"third level with nothing chosen above lists nothing",
         {"in1", "in3"},
         tops,
         {},
         {},
         0,
         -1,
         -1,
         "0",
         true},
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
