// 元に戻す and やり直し through the main window: entries added, corrected and
// deleted through their windows, taken back and put in again, then saved and
// the book opened again; the history records what resulted.
#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

#include "book/book_file.h"
#include "companion/history_query.h"
#include "gui/accounts/account_change_window.h"
#include "gui/accounts/account_list_window.h"
#include "gui/accounts/account_windows_fixture.h"
#include "gui/app/main_window_fixture.h"
#include "gui/book/book_commands.h"
#include "gui/journal/entry_correction_window.h"
#include "gui/journal/voucher_window.h"
#include "gui/widgets/journal_model.h"

namespace {
using Icon = Prompts::Icon;
using Buttons = Prompts::Buttons;
using Answer = Prompts::Answer;

class UndoTest : public MainWindowTest {
  protected:
    UndoTest() {
        Book b = SampleBook();
        b.journal = {Row(u"2004/04/01"_qs, u"現金"_qs, u"1,000"_qs, u"売上高"_qs, u"一"_qs,
                         u"20040401111"_qs),
                     Row(u"2004/04/02"_qs, u"現金"_qs, u"2,000"_qs, u"売上高"_qs, u"二"_qs,
                         u"20040402111"_qs)};
        bookPath = TempPath(u"book.trvo"_qs);
        EXPECT_EQ(WriteBookFile(b, bookPath).status, BookWriteStatus::Ok);
        EXPECT_TRUE(LoadBook(form, bookPath));
        ctx.options.values = {1, 0, 0, 0, 0, 0, 1, 1, 1};
    }
    void Step(const std::string& step) {
        if (step == "add") {
            form.Text1->setText(u"2004/04/07"_qs);
            form.Combo1->setEditText(u"消耗品費"_qs);
            form.Text2->setText(u"150,000"_qs);
            form.Combo2->setEditText(u"現金"_qs);
            form.Text4->setText(u"三"_qs);
            form.Command5->click();
        } else if (step == "fix") {  // the second row's amount
            Correct(2, [](Form7& w) {
                w.Text2->setText(u"2,500"_qs);
                w.Text3->setText(u"2,500"_qs);
                w.Command1->click();
            });
        } else if (step == "del") {  // the first row
            Correct(1, [this](Form7& w) {
                prompts.expectMessage(u"選択項目を削除してもよろしいでしょうか"_qs, Icon::Question,
                                      Buttons::YesNo, Answer::Yes, Answer::Yes);
                w.Command2->click();
            });
        } else if (step == "undo") {
            ASSERT_TRUE(form.modosuAction->isEnabled());
            form.modosuAction->trigger();
        } else if (step == "redo") {
            ASSERT_TRUE(form.yarinaoshiAction->isEnabled());
            form.yarinaoshiAction->trigger();
        } else if (step == "save") {
            prompts
                .expectMessage(u"上書き保存しますよろしいでしょうか？"_qs, Icon::Question,
                               Buttons::YesNo, Answer::Yes, Answer::Yes)
                .expectOk(u"保存に成功しました。"_qs, Icon::Information);
            form.uwagakiAction->trigger();
        } else {
            FAIL() << step;
        }
    }
    void Reopen() {
        prompts.expectMessage(u"編集中のファイルの内容が破棄されますがよろしいでしょうか？"_qs,
                              Icon::Question, Buttons::YesNo, Answer::No, Answer::Yes);
        ASSERT_TRUE(LoadBook(form, bookPath));
    }
    void Correct(int row, const std::function<void(Form7&)>& drive) {
        form.SelectJournalRow(row);
        prompts.expectDialog([&](QDialog& d) {
            drive(dynamic_cast<Form7&>(d));
            return d.result();
        });
        form.Command6->click();
    }
    // "description amount" of every row.
    QStringList Rows() const {
        QStringList rows;
        for (const JournalEntry& e : ctx.book.journal) {
            rows.push_back(e.description + u' ' + e.debitAmount);
        }
        return rows;
    }
    // "kind serial" of every change but the first registration.
    QStringList History() const {
        QStringList changes;
        for (const HistoryChange& c : ReadHistory(bookPath, HistoryFilter{}).changes) {
            if (c.kind != u"登録") {
                changes.push_back(c.kind + u' ' + QString::number(c.serial));
            }
        }
        return changes;
    }

    QString bookPath;
};

TEST_F(UndoTest, ChangesTakenBackAndPutInAgainAreWhatTheBookAndItsHistoryKeep) {
    struct Case {
        const char* what;
        std::vector<std::string> steps;  // a save and a reopen follow
        const char16_t* undoText;        // the menu item before the last step
        QStringList rows;
        QStringList history;
    };
    const Case cases[] = {
        {"an add taken back before a save leaves nothing",
         {"add", "undo"},
         u"元に戻す: 追加 2004/04/07 消耗品費 150,000",
         {u"一 1,000"_qs, u"二 2,000"_qs},
         {}},
        {"an add taken back after a save is a deletion",
         {"add", "save", "undo"},
         u"元に戻す: 追加 2004/04/07 消耗品費 150,000",
         {u"一 1,000"_qs, u"二 2,000"_qs},
         {u"追加 3"_qs, u"削除 3"_qs}},
        {"a correction taken back after a save is a correction back",
         {"fix", "save", "undo"},
         u"元に戻す: 訂正 2004/04/02 現金 2,500",
         {u"一 1,000"_qs, u"二 2,000"_qs},
         {u"訂正 2"_qs, u"訂正 2"_qs}},
        {"a deletion taken back before a save leaves nothing",
         {"del", "undo"},
         u"元に戻す: 削除 2004/04/01 現金 1,000",
         {u"一 1,000"_qs, u"二 2,000"_qs},
         {}},
        {"a saved deletion taken back comes back as a new entry; the deletion stays recorded",
         {"del", "save", "undo"},
         u"元に戻す: 削除 2004/04/01 現金 1,000",
         {u"一 1,000"_qs, u"二 2,000"_qs},
         {u"削除 1"_qs, u"追加 3"_qs}},
        {"undo then redo is the change",
         {"add", "fix", "undo", "undo", "redo", "redo"},
         u"やり直し: 訂正 2004/04/02 現金 2,500",
         {u"一 1,000"_qs, u"二 2,500"_qs, u"三 150,000"_qs},
         {u"訂正 2"_qs, u"追加 3"_qs}},
    };
    for (const Case& c : cases) {
        // Every case from the two rows, in a book of its own.
        bookPath = TempPath(QString::fromLatin1(c.what).left(20) + u".trvo"_qs);
        Book b = SampleBook();
        b.journal = {Row(u"2004/04/01"_qs, u"現金"_qs, u"1,000"_qs, u"売上高"_qs, u"一"_qs,
                         u"20040401111"_qs),
                     Row(u"2004/04/02"_qs, u"現金"_qs, u"2,000"_qs, u"売上高"_qs, u"二"_qs,
                         u"20040402111"_qs)};
        ASSERT_EQ(WriteBookFile(b, bookPath).status, BookWriteStatus::Ok);
        Reopen();
        EXPECT_FALSE(form.modosuAction->isEnabled()) << c.what;  // nothing of the last case
        const QStringList historyBefore = History();
        for (size_t i = 0; i < c.steps.size(); ++i) {
            if (i + 1 == c.steps.size()) {
                const QAction* item =
                    c.steps[i] == "redo" ? form.yarinaoshiAction : form.modosuAction;
                EXPECT_EQ(item->text(), QString::fromUtf16(c.undoText)) << c.what;
            }
            Step(c.steps[i]);
        }
        EXPECT_EQ(Rows(), c.rows) << c.what;
        EXPECT_TRUE(form.HasUnsavedChanges()) << c.what;  // undone after a save: changed again
        Step("save");
        Reopen();
        EXPECT_EQ(Rows(), c.rows) << c.what;
        QStringList added = History();
        added = added.mid(historyBefore.size());
        EXPECT_EQ(added, c.history) << c.what;
        EXPECT_TRUE(prompts.allConsumed()) << c.what;
    }
}

// In a text field Ctrl+Z undoes the typing; elsewhere in the window it takes
// back the last change; Ctrl+Y and Ctrl+Shift+Z put it in again.
TEST_F(UndoTest, CtrlZIsTheFieldsOwnInAFieldAndTheBooksElsewhere) {
    ShowActive();
    Step("add");
    ASSERT_EQ(ctx.book.journal.size(), 3u);
    form.Text4->setFocus();
    form.Text4->clear();
    QTest::keyClicks(form.Text4, u"abc"_qs);
    QTest::keyClick(form.Text4, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NE(form.Text4->text(), u"abc");  // the typing was undone
    EXPECT_EQ(ctx.book.journal.size(), 3u);
    form.ListView1->setFocus();
    QTest::keyClick(form.ListView1, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(ctx.book.journal.size(), 2u);
    QTest::keyClick(form.ListView1, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(ctx.book.journal.size(), 3u);
    QTest::keyClick(form.ListView1, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(form.ListView1, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(ctx.book.journal.size(), 3u);
    EXPECT_EQ(form.modosuAction->text(), u"元に戻す: 追加 2004/04/07 消耗品費 150,000");
    EXPECT_FALSE(form.yarinaoshiAction->isEnabled());
}

}  // namespace

namespace {
// A voucher of three lines posted through its window; taken back and put in
// again as one step; 複写 on one of its rows opens a new voucher with its
// lines and no date.
TEST_F(UndoTest, AVoucherIsUndoneAsOneAndCopiedAsOne) {
    const Voucher salary{u"2004/04/25"_qs,
                         {{u"消耗品費"_qs, u"300,000"_qs, QString(), QString(), u"給与"_qs},
                          {QString(), QString(), u"普通預金"_qs, u"270,000"_qs, u"差引支給"_qs},
                          {QString(), QString(), u"現金"_qs, u"30,000"_qs, u"源泉"_qs}}};
    prompts.expectDialog([&](QDialog& d) {
        auto& w = dynamic_cast<VoucherWindow&>(d);
        w.SetVoucher(salary);
        w.OnRegister();
        return 0;
    });
    form.furikaeAction->trigger();
    ASSERT_EQ(ctx.book.journal.size(), 4u);
    EXPECT_EQ(form.modosuAction->text(), u"元に戻す: 振替伝票 2004/04/25 消耗品費 270,000");
    const int number = ctx.vouchers.registry.numberOf(ctx.book.journal.voucher(2));
    form.modosuAction->trigger();
    EXPECT_EQ(Rows(), (QStringList{u"一 1,000"_qs, u"二 2,000"_qs}));
    form.yarinaoshiAction->trigger();
    ASSERT_EQ(ctx.book.journal.size(), 4u);
    EXPECT_EQ(ctx.vouchers.registry.numberOf(ctx.book.journal.voucher(2)), number);
    EXPECT_EQ(ctx.book.journal.voucher(2), ctx.book.journal.voucher(3));

    form.SelectJournalRow(3);
    prompts.expectDialog([&](QDialog& d) {
        auto& w = dynamic_cast<VoucherWindow&>(d);
        const Voucher copy = w.EnteredVoucher();
        EXPECT_EQ(copy.date, QString());
        if (copy.lines.size() != 3u) {
            ADD_FAILURE() << copy.lines.size() << " lines";
            return 0;
        }
        EXPECT_EQ(copy.lines[1].creditAccount, u"普通預金");
        EXPECT_EQ(copy.lines[2].creditAmount, u"30,000");
        EXPECT_EQ(w.voucherId(), 0);  // a new voucher, not the one copied
        return 0;
    });
    form.fukushaAction->trigger();
    EXPECT_EQ(ctx.book.journal.size(), 4u);

    Step("save");
    Reopen();
    EXPECT_EQ(ctx.book.journal.size(), 4u);
    // The voucher as entered, then the rows it produced.
    EXPECT_EQ(History(), (QStringList{u"伝票追加 0"_qs, u"追加 3"_qs, u"追加 4"_qs}));
    EXPECT_TRUE(prompts.allConsumed());
}
}  // namespace

namespace {
// 勘定科目設定 that renamed an account is one step: undone, the table and the
// rows carry the old name again, and the entry boxes list it.
TEST_F(UndoTest, AnAccountRenameIsTakenBackWithItsRows) {
    auto renameCash = [&] {
        Form2 editor(ctx, form, Form2::Kind::Menu, &form);
        Form8 w(ctx, editor, RowNamed(editor, u"現金"_qs), &editor);
        prompts.expectMessage(
            u"「現金」を使っている仕訳2件の勘定科目名も「手許現金」に変更します。よろしいですか？"_qs,
            Icon::Question, Buttons::YesNo, Answer::Yes, Answer::Yes);
        w.Text4->setText(u"手許現金"_qs);
        w.Command1->click();
        editor.Command1->click();
        ASSERT_EQ(editor.result(), QDialog::Accepted);
    };
    auto names = [&] {
        return QStringList{ctx.book.accounts[0].name, ctx.book.journal[0].debitAccount,
                           ctx.book.journal[1].debitAccount};
    };
    const QStringList before = History();
    renameCash();
    EXPECT_EQ(names(), (QStringList{u"手許現金"_qs, u"手許現金"_qs, u"手許現金"_qs}));
    EXPECT_EQ(form.modosuAction->text(), u"元に戻す: 勘定科目設定");
    form.modosuAction->trigger();
    EXPECT_EQ(names(), (QStringList{u"現金"_qs, u"現金"_qs, u"現金"_qs}));
    EXPECT_TRUE(Items(form.Combo1).contains(u"現金"_qs));
    EXPECT_FALSE(Items(form.Combo1).contains(u"手許現金"_qs));
    form.yarinaoshiAction->trigger();
    EXPECT_EQ(names(), (QStringList{u"手許現金"_qs, u"手許現金"_qs, u"手許現金"_qs}));
    form.modosuAction->trigger();
    Step("save");
    Reopen();
    EXPECT_EQ(names(), (QStringList{u"現金"_qs, u"現金"_qs, u"現金"_qs}));
    EXPECT_EQ(History(), before);  // taken back before the save: nothing to record
    EXPECT_TRUE(prompts.allConsumed());
}
}  // namespace
