// The history through the main window: serials kept by corrections, the
// history window and its filters, a book that no longer matches its history.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>

#include "book/book_file.h"
#include "gui/accounts/account_list_window.h"
#include "gui/app/main_window_fixture.h"
#include "gui/book/basic_info_window.h"
#include "gui/book/book_commands.h"
#include "gui/book/new_book_window.h"
#include "gui/journal/entry_correction_window.h"
#include "gui/journal/insert_entry.h"
#include "gui/reports/history_window.h"
#include "gui/widgets/journal_model.h"
#include "companion/history_query.h"
#include "companion/history_store.h"

namespace {
using Icon = Prompts::Icon;
using Buttons = Prompts::Buttons;
using Answer = Prompts::Answer;

class HistoryWindowTest : public MainWindowTest {
  protected:
    HistoryWindowTest() {
        Book b = SampleBook();
        b.journal = {Row(u"2004/04/01"_qs, u"現金"_qs, u"1,000"_qs, u"売上高"_qs, u"一"_qs,
                         u"20040401111"_qs),
                     Row(u"2004/04/02"_qs, u"現金"_qs, u"2,000"_qs, u"売上高"_qs, u"二"_qs,
                         u"20040402111"_qs),
                     Row(u"2004/04/03"_qs, u"現金"_qs, u"3,000"_qs, u"売上高"_qs, u"三"_qs,
                         u"20040403111"_qs)};
        bookPath = TempPath(u"book.trvo"_qs);
        EXPECT_EQ(WriteBookFile(b, bookPath).status, BookWriteStatus::Ok);
        EXPECT_TRUE(LoadBook(form, bookPath));
        form.RefillAccountBoxes();
    }
    void Save() {
        prompts
            .expectMessage(u"上書き保存しますよろしいでしょうか？"_qs, Icon::Question,
                           Buttons::YesNo, Answer::Yes, Answer::Yes)
            .expectOk(u"保存に成功しました。"_qs, Icon::Information);
        form.uwagakiAction->trigger();
        ASSERT_TRUE(prompts.allConsumed());
    }
    std::vector<int> Serials() const {
        std::vector<int> s;
        for (const JournalEntry& e : ctx.book.journal) {
            s.push_back(e.serial);
        }
        return s;
    }
    // Corrects, deletes and adds through the windows' own routes, then saves.
    void ChangeAndSave() {
        form.ListView1->selectRow(1);
        prompts.expectDialog([](QDialog& d) {
            auto& w = dynamic_cast<Form7&>(d);
            w.Text4->setText(u"二・訂正"_qs);
            w.Text1->setText(u"2004/04/05"_qs);  // the row moves to the end
            w.Command1->click();
            return w.result();
        });
        form.Command6->click();
        ASSERT_TRUE(DeleteJournalRow(ctx, form.journalModel(), 1));
        const EntryTexts added{u"2004/04/04"_qs, u"現金"_qs, u"500"_qs,
                               u"売上高"_qs,     u"500"_qs,  u"追加分"_qs};
        ASSERT_TRUE(
            InsertEntry(ctx, form.journalModel(), 0, added, ValidateEntry(ctx.book, added)));
        Save();
    }
    // Drives the history window opened by `open` with `drive`.
    void WithWindow(const std::function<void()>& open,
                    const std::function<void(frmHistory&)>& drive) {
        prompts.expectDialog([&](QDialog& d) {
            drive(dynamic_cast<frmHistory&>(d));
            return 0;
        });
        open();
        EXPECT_TRUE(prompts.allConsumed());
    }
    QString bookPath;
};

QStringList Column(const ReportTable& t, int c) {
    QStringList out;
    for (int r = 0; r < t.rowCount(); ++r) {
        out << t.cell(r, c);
    }
    return out;
}
}  // namespace

TEST_F(HistoryWindowTest, CorrectionKeepsTheSerialAndTheWindowShowsTheChanges) {
    Save();  // the first save registers the three entries
    EXPECT_EQ(Serials(), (std::vector<int>{1, 2, 3}));
    ChangeAndSave();
    EXPECT_EQ(Serials(), (std::vector<int>{3, 4, 2}));  // 三, 追加分, 二・訂正

    WithWindow(
        [&] { form.rirekiAction->trigger(); },
        [this](frmHistory& w) {
            EXPECT_EQ(w.windowTitle(), u"訂正・削除履歴");
            const ReportTable& t = w.table();
            // Recorded in journal order, deletions last; a correction shows both sides.
            EXPECT_EQ(Column(t, 0), (QStringList{u"4"_qs, u"2"_qs, u"2"_qs, u"1"_qs}));
            EXPECT_EQ(Column(t, 2), (QStringList{u"追加"_qs, u"訂正"_qs, u"訂正"_qs, u"削除"_qs}));
            EXPECT_EQ(Column(t, 3), (QStringList{u"後"_qs, u"前"_qs, u"後"_qs, u"前"_qs}));
            EXPECT_EQ(Column(t, 9),
                      (QStringList{u"追加分"_qs, u"二"_qs, u"二・訂正"_qs, u"一"_qs}));
            EXPECT_EQ(w.ListView1->rowCount(), 4);
            EXPECT_EQ(w.ListView1->item(2, 9)->text(), u"二・訂正");
            // The fields the correction changed are marked in both its rows;
            // the others, and an addition's, are not.
            for (const int row : {1, 2}) {
                EXPECT_TRUE(w.ListView1->item(row, 4)->font().underline()) << row;  // 日付
                EXPECT_TRUE(w.ListView1->item(row, 9)->font().bold()) << row;       // 適用
                EXPECT_FALSE(w.ListView1->item(row, 5)->font().bold()) << row;      // 借方
            }
            EXPECT_FALSE(w.ListView1->item(0, 9)->font().bold());

            // The filters, alone and combined.
            struct Case {
                const char* what;
                std::function<void()> set;
                QStringList serials;
            };
            const Case cases[] = {
                {"entry dates",
                 [&] { w.Text3->setText(u"2004/04/04"_qs); },
                 {u"4"_qs, u"2"_qs, u"2"_qs}},
                {"and an amount", [&] { w.Text6->setText(u"1,000"_qs); }, {u"4"_qs}},
                {"text alone",
                 [&] {
                     w.Text3->clear();
                     w.Text6->clear();
                     w.Text7->setText(u"訂正"_qs);
                 },
                 {u"2"_qs, u"2"_qs}},
                {"registrations of one serial",
                 [&] {
                     w.Text7->clear();
                     w.Text8->setText(u"1"_qs);
                     w.Check1->setChecked(true);
                 },
                 {u"1"_qs, u"1"_qs}},
                {"changes after today", [&] { w.Text1->setText(u"2999/01/01"_qs); }, {}},
            };
            for (const Case& c : cases) {
                c.set();
                w.Command1->click();
                EXPECT_EQ(Column(w.table(), 0), c.serials) << c.what;
            }
            w.Text5->setText(u"abc"_qs);
            prompts.expectOk(u"金額は数字で入力してください。"_qs);
            w.Command1->click();
        });

    // From the list, for the entry now at row 3 (serial 2).
    form.ListView1->selectRow(2);
    WithWindow([&] { form.entryHistoryAction->trigger(); },
               [](frmHistory& w) {
                   EXPECT_EQ(w.Text8->text(), u"2");
                   EXPECT_EQ(Column(w.table(), 3), (QStringList{u"前"_qs, u"後"_qs}));
               });
}

TEST_F(HistoryWindowTest, BookBehindItsHistoryIsReportedOnOpen) {
    Save();
    // The history is written for a change, the book is not (the program stopped
    // between the two steps).
    ctx.book.journal.edit(0, [](JournalEntry& e) {
        e.debitAmount = u"1,500"_qs;
        e.creditAmount = u"1,500"_qs;
    });
    ASSERT_TRUE(RecordSave(bookPath, ctx.book, ctx.history, QDateTime::currentDateTime(), 60).ok);

    prompts
        .expectMessage(u"編集中のファイルの内容が破棄されますがよろしいでしょうか？"_qs,
                       Icon::Question, Buttons::YesNo, Answer::No, Answer::Yes)
        .expectOk(
            u"履歴に最後に記録された保存は帳簿に書き込まれていませんでした（保存の途中で"
            u"止まったか、帳簿の書き込みに失敗した可能性があります）。その保存の変更は取り"
            u"消されたものとして、同じ連番のまま履歴に記録しました。"_qs,
            Icon::Information);
    ASSERT_TRUE(LoadBook(form, bookPath));
    EXPECT_TRUE(prompts.allConsumed());
    EXPECT_EQ(Serials(), (std::vector<int>{1, 2, 3}));
    const HistoryReadResult r = ReadHistory(bookPath, HistoryFilter{});
    ASSERT_EQ(r.changes.size(), 2u);  // 訂正1, then the same taken back
    EXPECT_FALSE(r.changes[0].unknownOrigin);
    EXPECT_TRUE(r.changes[1].unknownOrigin && r.changes[1].reversal);
    EXPECT_EQ(r.changes[1].serial, 1);
    EXPECT_EQ(r.changes[1].after->debitAmount, u"1,000"_qs);

    // The next open is quiet, and a save records nothing new.
    prompts.expectMessage(u"編集中のファイルの内容が破棄されますがよろしいでしょうか？"_qs,
                          Icon::Question, Buttons::YesNo, Answer::No, Answer::Yes);
    ASSERT_TRUE(LoadBook(form, bookPath));
    Save();
    EXPECT_EQ(ReadHistory(bookPath, HistoryFilter{}).changes.size(), 2u);
}

TEST_F(HistoryWindowTest, UnsavedEntryHasNoHistoryYet) {
    const EntryTexts added{u"2004/04/04"_qs, u"現金"_qs, u"500"_qs,
                           u"売上高"_qs,     u"500"_qs,  u"追加分"_qs};
    ASSERT_TRUE(InsertEntry(ctx, form.journalModel(), 0, added, ValidateEntry(ctx.book, added)));
    form.ListView1->selectRow(3);
    prompts.expectOk(
        u"この仕訳はまだ保存されていないため、訂正・削除履歴に記録されていません。"_qs);
    form.entryHistoryAction->trigger();
    EXPECT_TRUE(prompts.allConsumed());
}

TEST_F(HistoryWindowTest, NewBookDoesNotInheritTheOpenBooksHistory) {
    Save();
    ASSERT_TRUE(ctx.history.present);
    prompts.expectMessage(u"編集中のデータが破棄されますが新規作成しますか？"_qs, Icon::Question,
                          Buttons::YesNo, Answer::No, Answer::Yes);
    form.OnNewBook();
    EXPECT_FALSE(ctx.history.present);
    EXPECT_TRUE(ctx.history.path.isEmpty());
    delete NewBookSequence::Of(form);
}
