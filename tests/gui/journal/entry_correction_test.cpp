// The entry correction window on a row of the main window's journal list.
#include <QApplication>
#include <QClipboard>
#include <QInputMethodQueryEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include "book/book_file.h"
#include "gui/app/main_window_fixture.h"
#include "gui/book/book_commands.h"
#include "gui/journal/entry_correction_window.h"
#include "gui/widgets/journal_model.h"
#include "gui/widgets/journal_search_row.h"
#include "gui/widgets/up_down.h"

using Icon = Prompts::Icon;
using Buttons = Prompts::Buttons;
using Answer = Prompts::Answer;

// Drives the correction window Form7 from the main window's journal list and checks what it leaves
// in ctx.book.journal, in the list and in ctx.state.Henkou. The constructor puts four entries
// behind the list's model. Correct selects a row, queues a driver in the scripted prompts and
// clicks Command6; the driver fills the boxes and presses Command1 to apply, Command2 to delete or
// Command3 to leave. Expectations go into prompts before the click that raises them, because the
// click does not return until the window is done. Correct and position() count rows from 1, list
// and model indexes from 0.
class EntryCorrectionTest : public MainWindowTest {
  protected:
    EntryCorrectionTest() {
        ctx.book = SampleBook();
        // The entries are swapped inside ResetWith so that the model behind the list takes part in
        // the change. In these keys the date's digits come first and a code for the debit account
        // follows, such as 20040401 and 9 for 消耗品費 or 20040402 and 111 for 現金.
        form.journalModel().ResetWith([this] {
            ctx.book.journal = {
                Row(u"2004/04/01"_qs, u"消耗品費"_qs, u"3,000"_qs, u"現金"_qs, u"文具"_qs,
                    u"200404019"_qs),
                Row(u"2004/04/02"_qs, u"現金"_qs, u"1,000"_qs, u"売上高"_qs, u"売上"_qs,
                    u"20040402111"_qs),
                Row(u"2004/04/02"_qs, u"普通預金"_qs, u"500"_qs, u"現金"_qs, u"預入"_qs,
                    u"20040402131"_qs),
                Row(u"2004/04/03"_qs, u"旧現金"_qs, u"200"_qs, u"売上高"_qs, u"改名前"_qs,
                    u"20040403111"_qs),
            };
        });
        // The base fixture built the form before this body replaced ctx.book, so its account boxes
        // are filled again from the sample accounts.
        form.RefillAccountBoxes();
    }

    // Opens the window on list row `row` (1-based) through Command6 and lets
    // `drive` work it.
    void Correct(int row, const std::function<void(Form7&)>& drive) {
        form.ListView1->selectRow(row - 1);
        // The driver's return value stands for the dialog's result: whatever the pressed button
        // set, such as QDialog::Accepted once Command1 has gone through. `drive` is captured by
        // reference, which holds because it runs before Correct returns.
        prompts.expectDialog([&](QDialog& d) {
            auto& w = dynamic_cast<Form7&>(d);
            drive(w);
            return w.result();
        });
        form.Command6->click();
        EXPECT_TRUE(prompts.allConsumed());
    }

    // The descriptions in the tests that use this differ from one another, so comparing the list
    // checks order, additions and losses in one step.
    QStringList Descriptions() const {
        QStringList texts;
        for (const JournalEntry& e : ctx.book.journal) {
            texts.push_back(e.description);
        }
        return texts;
    }
};

TEST_F(EntryCorrectionTest, NeedsASelectedRow) {
    prompts.expectOk(u"リストから変更したいアイテムを選択してください。"_qs);
    form.Command6->click();
    EXPECT_TRUE(prompts.allConsumed());
}

TEST_F(EntryCorrectionTest, OpensWithTheRowAndItsOwnAccountsFirst) {
    Correct(3, [](Form7& w) {
        EXPECT_EQ(w.windowTitle(), u"仕訳訂正");
        EXPECT_EQ(w.position(), 3);
        EXPECT_EQ(w.Text1->text(), u"2004/04/02");
        EXPECT_EQ(w.Text2->text(), u"500");
        EXPECT_EQ(w.Text4->text(), u"預入");
        // The row's own account is put ahead of the five listed ones, so 普通預金 comes twice: once as
        // the stored value and once in its place in the list.
        EXPECT_EQ(Items(w.Combo1), (QStringList{u"普通預金"_qs, u"現金"_qs, u"普通預金"_qs,
                                                u"資本金"_qs, u"売上高"_qs, u"消耗品費"_qs}));
        EXPECT_EQ(w.Combo2->currentText(), u"現金");
        EXPECT_TRUE(w.Command1->isDefault());
        w.Command3->click();
    });
}

// A changed row takes its place in 優先番号 order, keeps it among rows of the
// same key when the key stays, and stays the selected row of the list.
TEST_F(EntryCorrectionTest, ChangedRowsTakeTheirPlace) {
    // A second row with the key of row 2.
    form.journalModel().InsertRow(Row(u"2004/04/02"_qs, u"現金"_qs, u"2,000"_qs, u"売上高"_qs,
                                      u"売上2"_qs, u"20040402111"_qs));
    struct Case {
        const char* what;
        int row;
        std::function<void(Form7&)> edit;
        QStringList order;
        int at;  // 0-based place of the changed row afterwards
        QString key;
    };
    // The order before each case is 文具, 売上, 売上2, 預入, 改名前. Keys sort as text, not as numbers:
    // changing the debit of 売上 to 消耗品費 gives 200404029, which lies after 20040402131 because 9
    // follows 1 in the ninth character, and before 20040403111 because 2 comes before 3 in the
    // eighth.
    const Case cases[] = {
        {"description only, the first of two rows with one key",
         2,
         [](Form7& w) { w.Text4->setText(u"現金売上"_qs); },
         {u"文具"_qs, u"現金売上"_qs, u"売上2"_qs, u"預入"_qs, u"改名前"_qs},
         1,
         u"20040402111"_qs},
        {"description only, the second of two rows with one key",
         3,
         [](Form7& w) { w.Text4->setText(u"売上二"_qs); },
         {u"文具"_qs, u"売上"_qs, u"売上二"_qs, u"預入"_qs, u"改名前"_qs},
         2,
         u"20040402111"_qs},
        {"a later date",
         1,
         [](Form7& w) { w.Text1->setText(u"2004/4/5"_qs); },
         {u"売上"_qs, u"売上2"_qs, u"預入"_qs, u"改名前"_qs, u"文具"_qs},
         4,
         u"200404059"_qs},
        {"a debit code sorting later within the day",
         2,
         [](Form7& w) { w.Combo1->setEditText(u"消耗品費"_qs); },
         {u"文具"_qs, u"売上2"_qs, u"預入"_qs, u"売上"_qs, u"改名前"_qs},
         3,
         u"200404029"_qs},
    };
    for (const Case& c : cases) {
        const std::vector<JournalEntry> before = ctx.book.journal;
        // Reset because an accepted correction leaves it at 1, which would let the next case pass
        // without having set it.
        ctx.state.Henkou = 0;
        Correct(c.row, [&](Form7& w) {
            c.edit(w);
            w.Command1->click();
            EXPECT_EQ(w.result(), QDialog::Accepted) << c.what;
        });
        EXPECT_EQ(Descriptions(), c.order) << c.what;
        EXPECT_EQ(ctx.book.journal[size_t(c.at)].priorityKey, c.key) << c.what;
        EXPECT_EQ(form.journalModel().rowCount(), 5) << c.what;
        // The selection has to follow the row to its new place. With the later date, list row 1
        // goes to index 4, so the 1-based position is 5 and the view's current index 4.
        EXPECT_EQ(form.SelectedJournalRow(), c.at + 1) << c.what;
        EXPECT_EQ(form.ListView1->currentIndex().row(), c.at) << c.what;
        EXPECT_EQ(ctx.state.Henkou, 1) << c.what;
        form.journalModel().ResetWith([&] { ctx.book.journal = before; });
    }
    EXPECT_EQ(ctx.book.journal[0].date, u"2004/04/01");
}

TEST_F(EntryCorrectionTest, RefusedChangeKeepsTheOldRow) {
    struct Case {
        int row;
        std::function<void(Form7&)> edit;
        QString message;
    };
    const Case cases[] = {
        {1, [](Form7& w) { w.Text3->setText(u"3,001"_qs); }, u"貸借の金額が異なります。\r\n"_qs},
        // An account renamed since: shown as stored, refused until a listed one is chosen.
        {4, [](Form7&) {}, u"「旧現金」は勘定科目のリストにありません。\r\n"_qs},
    };
    const std::vector<JournalEntry> before = ctx.book.journal;
    for (const Case& c : cases) {
        ctx.state.Henkou = 0;
        Correct(c.row, [&](Form7& w) {
            c.edit(w);
            prompts.expectOk(c.message);
            w.Command1->click();
            // A refusal keeps the window open with no result, so the driver has to close it
            // through Command3 itself.
            EXPECT_EQ(w.result(), 0);
            EXPECT_TRUE(w.Text2->isVisibleTo(&w));
            w.Command3->click();
        });
        EXPECT_EQ(Descriptions(), (QStringList{u"文具"_qs, u"売上"_qs, u"預入"_qs, u"改名前"_qs}));
        EXPECT_EQ(ctx.book.journal[size_t(c.row - 1)].debitAmount,
                  before[size_t(c.row - 1)].debitAmount);
        EXPECT_EQ(ctx.state.Henkou, 1);  // the attempt counts as a change
    }
}

TEST_F(EntryCorrectionTest, DeleteAsksAndRemovesExactlyThatRow) {
    const QString question = u"選択項目を削除してもよろしいでしょうか"_qs;
    Correct(2, [&](Form7& w) {
        // The last argument is the scripted reply. No leaves the window open with the row in
        // place; the later Yes removes the row and accepts the window without a further button.
        prompts.expectMessage(question, Icon::Question, Buttons::YesNo, Answer::Yes, Answer::No);
        w.Command2->click();
        EXPECT_EQ(w.result(), 0);
        w.Command3->click();
    });
    EXPECT_EQ(ctx.book.journal.size(), 4u);
    // Declining the question does not count as a change, unlike a refused correction, which sets
    // Henkou to 1.
    EXPECT_EQ(ctx.state.Henkou, 0);
    Correct(2, [&](Form7& w) {
        prompts.expectMessage(question, Icon::Question, Buttons::YesNo, Answer::Yes, Answer::Yes);
        w.Command2->click();
        EXPECT_EQ(w.result(), QDialog::Accepted);
    });
    EXPECT_EQ(Descriptions(), (QStringList{u"文具"_qs, u"預入"_qs, u"改名前"_qs}));
    EXPECT_EQ(form.journalModel().rowCount(), 3);
    EXPECT_EQ(ctx.state.Henkou, 1);
}

TEST_F(EntryCorrectionTest, CancelAfterEditingLeavesEverything) {
    const std::vector<JournalEntry> before = ctx.book.journal;
    Correct(1, [](Form7& w) {
        w.Text1->setText(u"2004/05/01"_qs);
        w.Text4->setText(u"別の摘要"_qs);
        w.Command3->click();
    });
    EXPECT_EQ(Descriptions(), (QStringList{u"文具"_qs, u"売上"_qs, u"預入"_qs, u"改名前"_qs}));
    EXPECT_EQ(ctx.book.journal[0].date, before[0].date);
    EXPECT_EQ(ctx.state.Henkou, 0);
}

TEST_F(EntryCorrectionTest, DateArrowsAmountsAndLimits) {
    Correct(1, [](Form7& w) {
        ASSERT_TRUE(ShownActive(&w));
        // 2004 is a leap year: one step up from 02/28 gives 02/29, and two steps down from there
        // give 02/27.
        w.Text1->setText(u"2004/02/28"_qs);
        QTest::mouseClick(w.UpDown1->upButton(), Qt::LeftButton);
        EXPECT_EQ(w.Text1->text(), u"2004/02/29");
        QTest::mouseClick(w.UpDown1->downButton(), Qt::LeftButton);
        QTest::mouseClick(w.UpDown1->downButton(), Qt::LeftButton);
        EXPECT_EQ(w.Text1->text(), u"2004/02/27");
        // Every exit from an amount field reformats it.
        for (QLineEdit* amount : {w.Text2, w.Text3}) {
            // Leaving is acted out by focusing the box and then Text4: 12345.6 is rounded to a
            // whole amount and grouped as 12,346.
            amount->setText(u"12345.6"_qs);
            amount->setFocus();
            w.Text4->setFocus();
            EXPECT_EQ(amount->text(), u"12,346");
        }
        // 30 bytes of description; nothing the book file cannot hold.
        w.Text4->setText(QString(15, QChar(u'摘')));
        // Fifteen characters at two bytes apiece fill the 30, so one more single-byte letter is
        // turned away.
        CommitText(w.Text4, u"a"_qs);
        EXPECT_EQ(w.Text4->text(), QString(15, QChar(u'摘')));
        w.Text4->clear();
        CommitText(w.Text4, u"café"_qs);  // keeps what the page can hold
        EXPECT_EQ(w.Text4->text(), u"caf");
        w.Command3->click();
    });
}

// The search row filters the list; correction and deletion on a shown row act
// on the journal row behind it, and the filter stays through changes.
TEST_F(EntryCorrectionTest, FilteredRowsActOnTheirJournalRows) {
    JournalSearchRow& search = *form.SearchRow;
    search.SearchText->setText(u"預"_qs);  // as an input method commits it
    EXPECT_EQ(form.ListView1->model()->rowCount(), 1);
    EXPECT_EQ(search.SearchCount->text(), u"1件 / 全4件"_qs);
    Correct(1, [](Form7& w) {
        EXPECT_EQ(w.position(), 3);
        w.Text4->setText(u"預け入れ"_qs);
        w.Command1->click();
    });
    EXPECT_EQ(Descriptions(), (QStringList{u"文具"_qs, u"売上"_qs, u"預け入れ"_qs, u"改名前"_qs}));
    EXPECT_EQ(search.SearchCount->text(), u"1件 / 全4件"_qs);  // the corrected row still matches

    // Shown rows 1 and 2 are journal rows 2 and 4; delete the second.
    search.clearSearch();
    search.SearchAccount->setEditText(u"売上高"_qs);
    EXPECT_EQ(search.SearchCount->text(), u"2件 / 全4件"_qs);
    Correct(2, [&](Form7& w) {
        EXPECT_EQ(w.position(), 4);
        prompts.expectMessage(u"選択項目を削除してもよろしいでしょうか"_qs, Icon::Question,
                              Buttons::YesNo, Answer::Yes, Answer::Yes);
        w.Command2->click();
    });
    EXPECT_EQ(Descriptions(), (QStringList{u"文具"_qs, u"売上"_qs, u"預け入れ"_qs}));
    EXPECT_EQ(search.SearchCount->text(), u"1件 / 全3件"_qs);

    // A new row joins the list only when it matches; the search stays, and
    // says that a row it hides was added.
    form.journalModel().InsertRow(
        Row(u"2004/04/05"_qs, u"現金"_qs, u"10"_qs, u"売上高"_qs, u"追加"_qs, u"20040405111"_qs));
    EXPECT_EQ(search.SearchCount->text(), u"2件 / 全4件"_qs);
    form.journalModel().InsertRow(
        Row(u"2004/04/06"_qs, u"消耗品費"_qs, u"10"_qs, u"現金"_qs, u"追加"_qs, u"20040406911"_qs));
    EXPECT_EQ(search.SearchAccount->currentText(), u"売上高"_qs);
    EXPECT_EQ(search.SearchCount->text(),
              u"2件 / 全5件（追加・変更した仕訳は検索条件外のため非表示）"_qs);
    const QModelIndex shown = form.ListView1->model()->index(1, JournalModel::Description);
    EXPECT_EQ(shown.data().toString(), u"追加"_qs);

    // Esc in any box empties the whole search.
    QTest::keyClicks(search.SearchAmountFrom, u"5"_qs);
    QTest::keyClick(search.SearchAmountFrom, Qt::Key_Escape);
    EXPECT_TRUE(search.SearchAccount->currentText().isEmpty());
    EXPECT_TRUE(search.SearchAmountFrom->text().isEmpty());
    EXPECT_EQ(search.SearchCount->text(), u"5件 / 全5件"_qs);
}

// After a correction on a filtered list the changed entry is the selected one,
// so that the next 選択項目編集 opens it again (the journal row was once taken
// for the shown row: another entry came up, or none).
TEST_F(EntryCorrectionTest, TheCorrectedEntryStaysSelectedOnAFilteredList) {
    JournalSearchRow& search = *form.SearchRow;
    search.SearchAccount->setEditText(u"現金"_qs);  // shown rows: journal rows 1, 2, 3
    search.SearchAmountTo->setText(u"1000"_qs);     // shown rows: journal rows 2, 3
    ASSERT_EQ(form.ListView1->model()->rowCount(), 2);
    Correct(2, [](Form7& w) {
        EXPECT_EQ(w.position(), 3);
        w.Text4->setText(u"預け入れ"_qs);
        w.Command1->click();
    });
    EXPECT_EQ(form.SelectedJournalRow(), 3);
    const QModelIndexList selected = form.ListView1->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0].row(), 1);
    EXPECT_EQ(form.ListView1->currentIndex().row(), 1);

    // A change of date moves the entry: still the one selected where it now stands.
    Correct(2, [](Form7& w) {
        w.Text1->setText(u"2004/03/31"_qs);
        w.Command1->click();
    });
    EXPECT_EQ(ctx.book.journal[0].description, u"預け入れ");
    EXPECT_EQ(form.SelectedJournalRow(), 1);
    prompts.expectDialog([](QDialog& d) {
        EXPECT_EQ(dynamic_cast<Form7&>(d).Text4->text(), u"預け入れ");
        return int(QDialog::Rejected);
    });
    form.Command6->click();
    EXPECT_TRUE(prompts.allConsumed());

    // Changed so that the search no longer finds it: nothing else is selected,
    // and the count line says why it went.
    Correct(1, [](Form7& w) {
        w.Text1->setText(u"2004/04/09"_qs);
        w.Text2->setText(u"5,000"_qs);
        w.Text3->setText(u"5,000"_qs);
        w.Command1->click();
    });
    EXPECT_EQ(form.SelectedJournalRow(), 0);
    EXPECT_TRUE(search.SearchCount->text().contains(u"検索条件外のため非表示"));
}

// The search row's boxes: dates and amounts typed or pasted full-width, text
// found whatever its width, ranges given the wrong way round said so, an
// entry the search hides said so, and another book starts without a search.
TEST_F(EntryCorrectionTest, TheSearchRowFindsWhatWasTyped) {
    JournalSearchRow& search = *form.SearchRow;
    for (QLineEdit* box : {search.SearchAmountFrom, search.SearchAmountTo, search.SearchDateFrom,
                           search.SearchDateTo}) {
        QInputMethodQueryEvent query(Qt::ImEnabled);
        QApplication::sendEvent(box, &query);
        EXPECT_FALSE(query.value(Qt::ImEnabled).toBool()) << box->objectName().toStdString();
    }
    EXPECT_TRUE(search.SearchText->testAttribute(Qt::WA_InputMethodEnabled));

    search.SearchAmountFrom->setFocus();
    QApplication::clipboard()->setText(u"１，０００"_qs);
    QTest::keySequence(search.SearchAmountFrom, QKeySequence::Paste);
    EXPECT_EQ(search.SearchAmountFrom->text(), u"1,000");
    EXPECT_EQ(search.SearchCount->text(), u"2件 / 全4件"_qs);
    search.SearchAmountTo->setText(u"500"_qs);
    EXPECT_EQ(search.SearchCount->text(), u"0件 / 全4件（金額の範囲が逆です）"_qs);
    search.clearSearch();
    search.SearchDateFrom->setText(u"2004/04/03"_qs);
    search.SearchDateTo->setText(u"2004/04/02"_qs);
    EXPECT_EQ(search.SearchCount->text(), u"0件 / 全4件（日付の範囲が逆です）"_qs);
    search.clearSearch();

    // Typed with the input method: ４月分 finds 4月分, and the other way round.
    form.journalModel().InsertRow(
        Row(u"2004/04/30"_qs, u"消耗品費"_qs, u"100"_qs, u"現金"_qs, u"4月分"_qs, u"200404309"_qs));
    CommitText(search.SearchText, u"４月分"_qs);
    EXPECT_EQ(search.SearchCount->text(), u"1件 / 全5件"_qs);

    // An entry added that the search hides is said so, until the search changes.
    form.Text1->setText(u"2004/05/01"_qs);
    form.Combo1->setEditText(u"消耗品費"_qs);
    form.Text2->setText(u"100"_qs);
    form.Combo2->setEditText(u"現金"_qs);
    form.Text3->setText(u"100"_qs);
    form.Text4->setText(u"5月分"_qs);
    form.Command5->click();
    ASSERT_EQ(ctx.book.journal.size(), 6u);
    EXPECT_EQ(search.SearchCount->text(),
              u"1件 / 全6件（追加・変更した仕訳は検索条件外のため非表示）"_qs);
    search.SearchText->setText(u"月分"_qs);
    EXPECT_EQ(search.SearchCount->text(), u"2件 / 全6件"_qs);

    // Another book: no search carried over.
    const QString other = TempPath(u"other.trvo"_qs);
    ASSERT_EQ(WriteBookFile(SampleBook(), other).status, BookWriteStatus::Ok);
    prompts.expectMessage(u"編集中のファイルの内容が破棄されますがよろしいでしょうか？"_qs,
                          Icon::Question, Buttons::YesNo, Answer::No, Answer::Yes);
    ASSERT_TRUE(LoadBook(form, other));
    EXPECT_TRUE(search.SearchText->text().isEmpty());
    EXPECT_EQ(form.ListView1->model()->rowCount(), int(ctx.book.journal.size()));
}
