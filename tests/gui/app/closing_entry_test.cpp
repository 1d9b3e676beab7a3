// 決算整理 in the windows: the entry panel's box, Form7's and the 振替伝票
// window's, the journal list's column, undo and redo of a mark alone, and the
// mark through save and reopen with its history.
#include <QCheckBox>
#include <QPushButton>
#include <QTableView>

#include "book/book_file.h"
#include "companion/history_query.h"
#include "gui/book/book_commands.h"
#include "gui/journal/entry_correction_window.h"
#include "gui/journal/voucher_window.h"
#include "gui/widgets/journal_model.h"
#include "main_window_fixture.h"

namespace {
using Icon = Prompts::Icon;
using Buttons = Prompts::Buttons;
using Answer = Prompts::Answer;

// Each test starts from a sample book written to a temporary file and loaded into the form, so
// saving and reopening go through a real file and the history kept for it. The helpers work the
// widgets as a user would, and Marks reads the outcome back from both the journal and its list.
class ClosingEntryTest : public MainWindowTest {
  protected:
    void SetUp() override {
        path = TempPath(u"book.trvo"_qs);
        ASSERT_EQ(WriteBookFile(SampleBook(), path).status, BookWriteStatus::Ok);
        ASSERT_TRUE(LoadBook(form, path));
    }
    // The box is clicked, which toggles it, so a marked entry relies on the previous add having
    // left it unchecked.
    void Add(const QString& date, const QString& debit, const QString& credit,
             const QString& amount, bool closing) {
        form.Text1->setText(date);
        form.Combo1->setEditText(debit);
        form.Combo2->setEditText(credit);
        form.Text2->setText(amount);
        form.Text3->setText(amount);
        form.Text4->setText(u"取引"_qs);
        if (closing) {
            form.Check1->click();
        }
        form.Command5->click();
    }
    // The rows' marks in journal order, and the list's column beside them.
    std::vector<bool> Marks() {
        std::vector<bool> marks;
        for (int r = 0; r < form.journalModel().rowCount(); ++r) {
            const QString shown = form.journalModel()
                                      .data(form.journalModel().index(r, JournalModel::Closing))
                                      .toString();
            // Every call to Marks therefore also checks the display: a marked row must show the
            // circle and an unmarked one an empty text. A mismatch names its row and the loop goes
            // on.
            EXPECT_EQ(shown, ctx.book.journal.closing(r) ? u"○"_qs : QString()) << r;
            marks.push_back(ctx.book.journal.closing(r));
        }
        return marks;
    }
    // Rows count from 1 here but from 0 in the view and the journal, so Correct(2, false) works on
    // index 1.
    void Correct(int row, bool closing) {
        form.ListView1->selectRow(row - 1);
        // The handler has to be queued before Command6 is clicked, because that click opens the
        // dialog it answers.
        prompts.expectDialog([&](QDialog& d) {
            auto& w = dynamic_cast<Form7&>(d);
            EXPECT_EQ(w.Check1->isChecked(), ctx.book.journal.closing(row - 1));
            w.Check1->setChecked(closing);
            w.Command1->click();
            return w.result();
        });
        form.Command6->click();
        EXPECT_TRUE(prompts.allConsumed());
    }
    void Save() { ASSERT_EQ(SaveBook(form, SaveMode::Overwrite, path), SaveResult::Saved); }
    void Reopen() {
        // The discard question is expected only for a changed book; queued for an unchanged one,
        // it would be left over. The last argument is the reply, Yes, which drops the changes.
        if (ctx.state.Henkou == 1) {
            prompts.expectMessage(u"編集中のファイルの内容が破棄されますがよろしいでしょうか？"_qs,
                                  Icon::Question, Buttons::YesNo, Answer::No, Answer::Yes);
        }
        ASSERT_TRUE(LoadBook(form, path));
    }
    QString path;
};
}  // namespace

TEST_F(ClosingEntryTest, AMarkGoesThroughThePanelCorrectionUndoAndSaving) {
    // The dates ascend so that the unmarked entry is row 0 and the marked one row 1.
    Add(u"2005/03/10"_qs, u"現金"_qs, u"売上高"_qs, u"1,000"_qs, false);
    Add(u"2005/03/31"_qs, u"消耗品費"_qs, u"現金"_qs, u"300"_qs, true);
    EXPECT_EQ(Marks(), (std::vector<bool>{false, true}));
    // The next entry starts unmarked.
    EXPECT_FALSE(form.Check1->isChecked());
    EXPECT_EQ(form.journalModel().headerData(JournalModel::Closing, Qt::Horizontal).toString(),
              u"決算整理"_qs);

    // The mark alone changed in Form7 is a step of its own, undone and redone.
    Save();
    Correct(1, true);
    EXPECT_EQ(Marks(), (std::vector<bool>{true, true}));
    // A disabled action ignores trigger(), so this stops the test before the marks could fail for
    // a less obvious reason.
    ASSERT_TRUE(form.modosuAction->isEnabled());
    form.modosuAction->trigger();
    EXPECT_EQ(Marks(), (std::vector<bool>{false, true}));
    form.yarinaoshiAction->trigger();
    EXPECT_EQ(Marks(), (std::vector<bool>{true, true}));
    Correct(2, false);
    EXPECT_EQ(Marks(), (std::vector<bool>{true, false}));

    Save();
    Reopen();
    EXPECT_EQ(Marks(), (std::vector<bool>{true, false}));
    QStringList notes;
    for (const HistoryChange& c : ReadHistory(path, HistoryFilter{}).changes) {
        if (c.kind == u"決算整理"_qs) {
            notes << c.after->date + u' ' + c.note;
        }
    }
    // Three notes remain: the mark the second entry was added with, then the two corrections. The
    // undo and redo in between leave none of their own.
    EXPECT_EQ(notes, (QStringList{u"2005/03/31 決算整理に指定"_qs, u"2005/03/10 決算整理に指定"_qs,
                                  u"2005/03/31 決算整理の指定を解除"_qs}));
}

// One box for the voucher: every row it posts is marked, and the voucher
// opened again shows the box as its rows have it.
TEST_F(ClosingEntryTest, TheVoucherWindowMarksEveryRowOfItsVoucher) {
    prompts.expectDialog([&](QDialog& d) {
        auto& w = dynamic_cast<VoucherWindow&>(d);
        Voucher v;
        v.date = u"2005/03/31"_qs;
        // One debit of 500 balances credits of 300 and 200. The second line has no debit side, yet
        // two journal rows result.
        v.lines = {{u"消耗品費"_qs, u"500"_qs, u"現金"_qs, u"300"_qs, u"棚卸"_qs},
                   {QString(), QString(), u"普通預金"_qs, u"200"_qs, u"棚卸"_qs}};
        w.SetVoucher(v);
        w.Check1->setChecked(true);
        w.Command1->click();
        // Ready for the next voucher, unmarked.
        EXPECT_FALSE(w.Check1->isChecked());
        w.Command4->click();
        return w.result();
    });
    form.furikaeAction->trigger();
    EXPECT_EQ(Marks(), (std::vector<bool>{true, true}));

    prompts.expectDialog([&](QDialog& d) {
        auto& w = dynamic_cast<VoucherWindow&>(d);
        EXPECT_TRUE(w.Check1->isChecked());
        w.Check1->setChecked(false);
        w.Command1->click();
        return w.result();
    });
    // Only the voucher's first row is selected, but clearing the box must unmark both.
    form.ListView1->selectRow(0);
    form.Command6->click();
    EXPECT_TRUE(prompts.allConsumed());
    EXPECT_EQ(Marks(), (std::vector<bool>{false, false}));
    ASSERT_TRUE(form.modosuAction->isEnabled());
    // A single undo brings both marks back, so the correction of a voucher is one step however
    // many rows it has.
    form.modosuAction->trigger();
    EXPECT_EQ(Marks(), (std::vector<bool>{true, true}));
}
