// Quick entry on the main window: shorthand dates and amounts, account codes,
// the credit following the debit, the 摘要 dictionary, Enter from field to
// field and 複写.
#include <QCheckBox>
#include <QAbstractItemView>
#include <QAction>
#include <QCompleter>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

#include "gui/widgets/description_completer.h"
#include "gui/widgets/journal_model.h"
#include "gui/widgets/tax_category_box.h"
#include "main_window_fixture.h"

namespace {

class FastEntryTest : public MainWindowTest {
  protected:
    FastEntryTest() {
        ctx.book = SampleBook();  // 3月期末
        form.RefillAccountBoxes();
        ctx.options.values = {1, 0, 0, 0, 0, 0, 1, 1, 1};  // keep the date only
    }
    void AddRow(const char16_t* date, const char16_t* debit, const char16_t* amount,
                const char16_t* credit, const char16_t* description) {
        const QString d = QString::fromUtf16(date);
        form.journalModel().InsertRow(Row(
            d, QString::fromUtf16(debit), QString::fromUtf16(amount), QString::fromUtf16(credit),
            QString::fromUtf16(description), QString(d).remove(u'/') + u"111"_qs));
    }
    // Types into the focused field: keys for ASCII, the input method's commit
    // for the rest.
    void Type(const QString& text) {
        QWidget* field = QApplication::focusWidget();
        if (auto* box = qobject_cast<QComboBox*>(field)) {
            field = box->lineEdit();
        }
        bool ascii = true;
        for (QChar c : text) {
            ascii = ascii && c.unicode() < 0x80;
        }
        if (ascii) {
            QTest::keyClicks(field, text);
        } else {
            CommitText(field, text);
        }
    }
    void Key(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }
};

// A date field takes the forms people type, completed from the book's fiscal
// year (3月期末: April to March) and the last entry's month, and shows the
// date it made when it is left.
TEST_F(FastEntryTest, TypedDatesAreWrittenOutOnLeavingTheField) {
    ShowActive();
    struct Case {
        const char16_t* lastEntry;  // nullptr: an empty journal
        const char16_t* typed;
        const char16_t* shown;
    };
    const Case cases[] = {
        {u"2025/06/10", u"4/7", u"2025/04/07"},
        {u"2025/06/10", u"3/31", u"2026/03/31"},  // the fiscal year's second calendar year
        {u"2025/06/10", u"7", u"2025/06/07"},     // the month of the last entry
        {u"2025/06/10", u"１２／１", u"2025/12/01"},
        {u"2025/06/10", u"R7/4/1", u"2025/04/01"},
        {u"2025/06/10", u"令和7/4/1", u"2025/04/01"},  // pasted: the field has no input method
        {u"2025/06/10", u"令和7年4月1日", u"2025/04/01"},
        {u"2025/06/10", u"令和10年12月31日", u"2028/12/31"},  // the longest era date fits
        {u"2025/06/10", u"R7.4.1", u"2025/04/01"},
        {u"2026/02/01", u"4/1", u"2025/04/01"},
        {u"2025/06/10", u"2025/4/1", u"2025/4/1"},  // a full date stays as typed
        {u"2025/06/10", u"4/31", u"4/31"},          // no such day: left for the check to name
        {u"2025/06/10", u"abc", u"abc"},
    };
    for (const Case& c : cases) {
        form.journalModel().ResetWith([this] { ctx.book.journal.clear(); });
        if (c.lastEntry != nullptr) {
            AddRow(c.lastEntry, u"現金", u"100", u"売上高", u"x");
        }
        form.Text1->setFocus();
        form.Text1->clear();
        Type(QString::fromUtf16(c.typed));
        EditOf(form.Combo1)->setFocus();
        EXPECT_EQ(form.Text1->text(), QString::fromUtf16(c.shown))
            << QString::fromUtf16(c.typed).toStdString();
    }
}

// The credit amount is the debit amount until the user types another; the
// check still wants both equal; "1000" and "1,000" are one amount.
TEST_F(FastEntryTest, TheCreditFollowsTheDebitUntilTypedOtherwise) {
    ShowActive();
    form.Text1->setText(u"2025/04/01"_qs);
    form.Combo1->setEditText(u"現金"_qs);
    form.Combo2->setEditText(u"売上高"_qs);
    form.Text4->setText(u"売上"_qs);
    form.Text2->setFocus();
    Type(u"１，０００"_qs);
    EXPECT_EQ(form.Text3->text(), u"1,000");
    form.Text3->setFocus();
    form.Text3->selectAll();
    Type(u"900"_qs);
    form.Text2->setFocus();
    Type(u"0"_qs);  // the debit goes on: the credit is the user's own now
    EXPECT_EQ(form.Text3->text(), u"900");
    prompts.expectOk(u"貸借の金額が異なります。\r\n"_qs);
    form.Command5->click();
    EXPECT_TRUE(ctx.book.journal.empty());
    form.Text2->setText(u"1000"_qs);
    form.Text3->setText(u"1,000"_qs);
    form.Command5->click();
    ASSERT_EQ(ctx.book.journal.size(), 1u);
    EXPECT_EQ(ctx.book.journal[0].debitAmount, u"1,000");
    EXPECT_EQ(ctx.book.journal[0].creditAmount, u"1,000");
    // After the add the amounts follow again.
    form.Text2->setFocus();
    Type(u"50"_qs);
    EXPECT_EQ(form.Text3->text(), u"50");
    EXPECT_TRUE(prompts.allConsumed());
}

// An account's code typed where its name goes picks it; the list shows code
// and name, and a code two accounts share offers both.
TEST_F(FastEntryTest, CodesPickTheirAccounts) {
    ctx.book.accounts.push_back(MakeAccount(u"小口現金", u"資産", u"流動資産", "111", 0));
    form.RefillAccountBoxes();
    ShowActive();
    struct Case {
        const char* typed;
        const char16_t* taken;  // the box after leaving it
        QStringList listed;     // the suggestion list while typing
    };
    const Case cases[] = {
        {"131", u"普通預金", {u"131　普通預金"_qs}},
        {"9", u"消耗品費", {u"9　消耗品費"_qs}},
        {"111", u"111", {u"111　現金"_qs, u"111　小口現金"_qs}},  // shared: the user chooses
        {"51", u"51", {u"511　資本金"_qs}},                       // only an exact code is taken
        {"売上", u"売上", {u"811　売上高"_qs}},                   // names are found as before
    };
    for (const Case& c : cases) {
        EditOf(form.Combo1)->setFocus();
        form.Combo1->setEditText(QString());
        Type(QString::fromUtf8(c.typed));
        QCompleter* completer = form.Combo1->completer();
        QStringList listed;
        for (int r = 0; r < completer->completionModel()->rowCount(); ++r) {
            listed.push_back(completer->completionModel()->index(r, 0).data().toString());
        }
        EXPECT_EQ(listed, c.listed) << c.typed;
        EXPECT_TRUE(completer->popup()->isVisible()) << c.typed;
        form.Text2->setFocus();
        EXPECT_EQ(form.Combo1->currentText(), QString::fromUtf16(c.taken)) << c.typed;
    }
    // A shared code's suggestion taken with the keyboard puts its name in.
    EditOf(form.Combo2)->setFocus();
    Type(u"111"_qs);
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    Key(Qt::Key_Return);
    EXPECT_EQ(form.Combo2->currentText(), u"小口現金");
    EXPECT_TRUE(ctx.book.journal.empty());  // taking a suggestion adds nothing
}

// Typing a 適用 offers the book's past entries; picking one fills accounts and
// amount, which stay changeable; an entry just added is offered at once.
TEST_F(FastEntryTest, PastEntriesAreOfferedUnderTheDescription) {
    AddRow(u"2025/04/20", u"消耗品費", u"3,000", u"現金", u"〇〇電力　4月分");
    AddRow(u"2025/05/20", u"消耗品費", u"3,200", u"普通預金", u"〇〇電力　5月分");
    AddRow(u"2025/05/21", u"現金", u"500", u"売上高", u"雑収入　電力会社");
    ShowActive();
    QListView* list = form.DescriptionSuggestions->list();
    auto listed = [&] {
        QStringList lines;
        for (int r = 0; r < list->model()->rowCount(); ++r) {
            lines.push_back(list->model()->index(r, 0).data().toString());
        }
        return lines;
    };
    form.Text4->setFocus();
    Type(u"〇〇電力"_qs);
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(listed(), (QStringList{u"〇〇電力　5月分　（消耗品費／普通預金　3,200）"_qs,
                                     u"〇〇電力　4月分　（消耗品費／現金　3,000）"_qs}));
    form.Text4->clear();
    Type(u"電力"_qs);  // none starts with it: those containing it, the latest first
    EXPECT_EQ(listed().size(), 3);
    EXPECT_TRUE(listed().front().startsWith(u"雑収入"_qs));
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    Key(Qt::Key_Return);  // takes the highlighted one, adds nothing
    EXPECT_TRUE(ctx.book.journal.size() == 3u);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(form.Text4->text(), u"〇〇電力　5月分");
    EXPECT_EQ(form.Combo1->currentText(), u"消耗品費");
    EXPECT_EQ(form.Combo2->currentText(), u"普通預金");
    EXPECT_EQ(form.Text2->text(), u"3,200");
    EXPECT_EQ(form.Text3->text(), u"3,200");
    // Changed before the add: the change is what is added.
    form.Text2->setText(u"3,400"_qs);
    form.Text1->setText(u"2025/06/20"_qs);
    form.Text4->setText(u"〇〇電力　6月分"_qs);
    form.Text4->setFocus();
    Key(Qt::Key_Return);
    ASSERT_EQ(ctx.book.journal.size(), 4u);
    EXPECT_EQ(ctx.book.journal[3].creditAmount, u"3,400");
    form.Text4->setFocus();
    Type(u"〇〇電力"_qs);
    EXPECT_EQ(listed().front(), u"〇〇電力　6月分　（消耗品費／普通預金　3,400）");
    Key(Qt::Key_Escape);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(form.Text4->text(), u"〇〇電力");
}

// The whole panel without the mouse: Tab in reading order, Enter on to the
// next field still to fill, 追加 back in the date with the date kept.
TEST_F(FastEntryTest, KeyboardAloneInReadingOrder) {
    AddRow(u"2025/04/01", u"現金", u"100", u"売上高", u"x");
    ShowActive();
    // 決算整理, seldom wanted, comes after the fields of every entry.
    QWidget* const order[] = {form.Text1, form.Combo1, form.Text2,  form.Combo2,  form.Text3,
                              form.Text4, form.Combo4, form.Check1, form.Command5};
    form.Text1->setFocus();
    for (size_t i = 1; i < std::size(order); ++i) {
        Key(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), order[i]) << i;
    }
    form.Text1->setFocus();
    Type(u"4/5"_qs);
    Key(Qt::Key_Return);
    EXPECT_EQ(form.Text1->text(), u"2025/04/05");
    EXPECT_EQ(QApplication::focusWidget(), form.Combo1);
    Type(u"9"_qs);  // 消耗品費 by its code
    Key(Qt::Key_Escape);
    Key(Qt::Key_Return);
    EXPECT_EQ(form.Combo1->currentText(), u"消耗品費");
    EXPECT_EQ(QApplication::focusWidget(), form.Text2);
    Type(u"1200"_qs);
    Key(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), form.Combo2);
    Type(u"111"_qs);
    Key(Qt::Key_Escape);
    Key(Qt::Key_Return);  // the credit amount followed: on to 適用
    EXPECT_EQ(QApplication::focusWidget(), form.Text4);
    EXPECT_EQ(ctx.book.journal.size(), 1u);
    Type(u"文具"_qs);
    Key(Qt::Key_Return);
    ASSERT_EQ(ctx.book.journal.size(), 2u);
    const JournalEntry row = ctx.book.journal[1];
    EXPECT_EQ(row.debitAccount, u"消耗品費");
    EXPECT_EQ(row.creditAccount, u"現金");
    EXPECT_EQ(row.debitAmount, u"1,200");
    EXPECT_EQ(row.creditAmount, u"1,200");
    EXPECT_EQ(QApplication::focusWidget(), form.Text1);
    EXPECT_EQ(form.Text1->text(), u"2025/04/05");
    // A field that is not complete does not move on: Enter gives the check.
    form.Combo1->setEditText(u"現"_qs);
    EditOf(form.Combo1)->setFocus();
    prompts.expectOk(
        u"すべての項目を入力してください。\r\n「現」は勘定科目のリストにありません。\r\n"
        u"「」は勘定科目のリストにありません。\r\n金額は半角数字で入力してください。\r\n"_qs);
    form.Combo1->completer()->popup()->hide();
    QTest::keyClick(EditOf(form.Combo1), Qt::Key_Return);
    EXPECT_TRUE(prompts.allConsumed());
}

// 複写 fills the panel from the selected row, the date left as it was; it is
// in the 仕訳 menu, the list's context menu and on Ctrl+D.
TEST_F(FastEntryTest, CopyFillsThePanelButNotTheDate) {
    AddRow(u"2025/04/25", u"消耗品費", u"150,000", u"普通預金", u"事務所家賃");
    ShowActive();
    EXPECT_TRUE(form.ListView1->actions().contains(form.fukushaAction));
    EXPECT_TRUE(form.shiwakeMenu->actions().contains(form.fukushaAction));
    prompts.expectOk(u"複写する仕訳を選択してください。"_qs);
    form.fukushaAction->trigger();
    form.SelectJournalRow(1);
    form.Text1->setText(u"2025/05/25"_qs);
    form.ListView1->setFocus();
    QTest::keyClick(form.ListView1, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(form.Text1->text(), u"2025/05/25");
    EXPECT_EQ(form.Combo1->currentText(), u"消耗品費");
    EXPECT_EQ(form.Text2->text(), u"150,000");
    EXPECT_EQ(form.Combo2->currentText(), u"普通預金");
    EXPECT_EQ(form.Text3->text(), u"150,000");
    EXPECT_EQ(form.Text4->text(), u"事務所家賃");
    EXPECT_EQ(QApplication::focusWidget(), form.Text1);
    form.Command5->click();
    ASSERT_EQ(ctx.book.journal.size(), 2u);
    EXPECT_EQ(ctx.book.journal[1].date, u"2025/05/25");
    EXPECT_TRUE(prompts.allConsumed());
}

}  // namespace
