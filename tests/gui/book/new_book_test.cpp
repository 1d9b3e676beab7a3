// The new-book command and its sequence Form4 → Form3 → Form2, the take-over
// of a previous book, and the basic information window.
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <QWindow>

#include <QDir>
#include <QFile>

#include "accounts/chart_folders.h"
#include "book/book_file.h"
#include "companion/tax_records.h"
#include "gui/accounts/account_list_window.h"
#include "gui/app/main_window_fixture.h"
#include "gui/book/basic_info_window.h"
#include "gui/book/new_book_window.h"
#include "gui/widgets/common_dialog.h"
#include "gui/widgets/design_layout.h"
#include "gui/widgets/discard_question.h"
#include "gui/widgets/journal_model.h"

using Icon = Prompts::Icon;
using Buttons = Prompts::Buttons;
using Answer = Prompts::Answer;

namespace {
// Last period's book: cash 100 at the start, +50 and −20 during the year.
Book PreviousBook() {
    Book b;
    b.company = CompanyInfo{u"前期商事株式会社"_qs, u"3月期末"_qs, u"2004年度"_qs};
    // The opening balances agree, assets 100 against capital 100, so a difference seen after the
    // take-over comes from the journal alone.
    b.accounts = {MakeAccount(u"現金", u"資産", u"流動資産", "111", 100),
                  MakeAccount(u"資本金", u"資本", u"資本金", "511", 100),
                  MakeAccount(u"消耗品費", u"費用", u"販売費および一般管理費", "9", 0)};
    // Each row reads debit, amount, credit. The first raises cash and capital by 50, the second
    // moves 20 from cash to an expense: cash ends at 130, capital at 150.
    b.journal = {
        Row(u"2004/04/01"_qs, u"現金"_qs, u"50"_qs, u"資本金"_qs, u"増資"_qs, u"20040401111"_qs),
        Row(u"2004/05/01"_qs, u"消耗品費"_qs, u"20"_qs, u"現金"_qs, u"文具"_qs, u"200405019"_qs)};
    return b;
}

// 追加 of one cash account, the second level filled as leaving the top class does.
void AddCash(Form2* w) {
    w->Text3->setText(u"111"_qs);
    w->Text4->setText(u"現金"_qs);
    // Called directly because setting text from code moves no focus, so the field is never left.
    // It has to run before the click that adds the account.
    w->SnToSm(1, w->Combo1, w->Combo2, w->Combo3, w->Text1);
    w->Command4->click();
}

const QString kNewBookQuestion = u"編集中のデータが破棄されますが新規作成しますか？"_qs;

// What the take-over of PreviousBook() shows before it carries: a loss of 20
// and no 繰越利益剰余金 to book it into.
const QString kPreviousCarryOver =
    u"前期の帳簿から次のとおり繰り越します。\r\n\r\n"
    u"当期純利益: -20\r\n"
    u"繰越利益剰余金の科目がないため、当期純利益は繰り越されません。\r\n"
    u"年度: 2004年度 → 2005年度\r\n"
    u"決算期: 3月期末 → 3月期末\r\n"
    u"収益・費用の科目は 0 から始まります。\r\n\r\n"
    u"この内容で繰り越しますか？"_qs;
}  // namespace

// Every test begins with an open, unchanged book whose traces fill the main window, so that
// clearing them can be seen. The new-book command then creates a NewBookSequence, which hands out
// Form4, Form3 and Form2 as they are reached. NewBookSequence::Of(form) gives null again once the
// sequence finishes or is cancelled.
class NewBookTest : public MainWindowTest {
  protected:
    NewBookTest() {
        ctx.book = SampleBook();
        ctx.book.journal.push_back(Row(u"2004/04/01"_qs, u"消耗品費"_qs, u"3,000"_qs, u"現金"_qs,
                                       u"コピー用紙"_qs, u"200404019"_qs));
        // The boxes and labels are filled from ctx.book, so this follows the assignment above.
        form.RefillAccountBoxes();
        form.ShowBasicInfo();
        form.Label12->setText(u"現金"_qs);
        form.Label9->setText(u"50,000"_qs);
        form.SetStatusPath(TempPath(u"old.trvo"_qs));
        dialog.fileName = TempPath(u"old.trvo"_qs);
    }

    // Runs the new-book command, answering its question with Yes.
    NewBookSequence* StartNewBook() {
        // This is the question for an unchanged book. With Henkou at 1 the command asks another
        // one, so a test that changed the book must reset the flag first.
        prompts.expectMessage(kNewBookQuestion, Icon::Question, Buttons::YesNo, Answer::No,
                              Answer::Yes);
        form.newAction->trigger();
        // The trigger returns while Form4 is still open; the tests then drive the windows by
        // clicks. The result is null if no sequence began.
        return NewBookSequence::Of(form);
    }

    QString WritePrevious(const Book& book) {
        const QString path = TempPath(u"previous.trvo"_qs);
        // EXPECT, because ASSERT cannot be used in a function that returns a value.
        EXPECT_EQ(WriteBookFile(book, path).status, BookWriteStatus::Ok);
        return path;
    }

    // The account list is left out on purpose: after the command it still holds one placeholder,
    // although Combo1 shows no item for it.
    void ExpectEmptyBook() {
        EXPECT_FALSE(ctx.book.isOpen());
        EXPECT_TRUE(ctx.book.journal.empty());
        EXPECT_EQ(form.journalModel().rowCount(), 0);
        EXPECT_EQ(form.Label14->text(), u"");
        EXPECT_EQ(form.Label12->text(), u"");
        EXPECT_EQ(form.Label9->text(), u"");
        EXPECT_EQ(form.Combo1->count(), 0);
        EXPECT_EQ(form.StatusPath(), u"");
        EXPECT_EQ(ctx.state.FilePath, u"");
    }
};

TEST_F(NewBookTest, TakeOverCarriesTheBalanceSheetBalancesOnly) {
    const QString path = WritePrevious(PreviousBook());
    // The previous year's 税区分 of an account and its method go on.
    BookTaxRecords previousTax;
    previousTax.accounts.push_back({u"消耗品費"_qs, u"9"_qs, u"PNT"_qs, 0});
    previousTax.method = TaxMethod::TwoTenths;
    ASSERT_TRUE(SaveTaxRecords(path, PreviousBook(), previousTax).ok);
    NewBookSequence* seq = StartNewBook();
    ASSERT_NE(seq, nullptr);
    ExpectEmptyBook();
    EXPECT_TRUE(seq->form4()->Label2->isHidden());  // no chart file that does not read
    EXPECT_EQ(dialog.fileName, u"");
    ASSERT_EQ(ctx.book.accounts.size(), 1u);
    EXPECT_TRUE(ctx.book.accounts[0].isPlaceholder());
    Form4* f4 = seq->form4();
    EXPECT_TRUE(f4->isVisible());
    EXPECT_TRUE(f4->Option2->isChecked());

    // No company name after the command: the load asks nothing.
    f4->Option1->setChecked(true);
    prompts.expectOpenFile(path);
    prompts.expectMessage(kPreviousCarryOver, Icon::Question, Buttons::YesNo, Answer::Yes,
                          Answer::Yes);
    f4->Command2->click();
    EXPECT_EQ(prompts.fileRequests().back().filter, BookFileFilter());
    ASSERT_EQ(ctx.book.accounts.size(), 3u);
    EXPECT_EQ(ctx.book.accounts[0].openingBalance, Yen(130));  // 100 + 50 − 20
    EXPECT_EQ(ctx.book.accounts[1].openingBalance, Yen(150));
    EXPECT_EQ(ctx.book.accounts[2].openingBalance, Yen(0));  // an expense keeps its 0
    EXPECT_TRUE(ctx.book.journal.empty());
    ASSERT_EQ(ctx.tax.accounts.size(), 1u);
    EXPECT_EQ(ctx.tax.accounts[0].category, u"PNT"_qs);
    EXPECT_EQ(ctx.tax.method, TaxMethod::TwoTenths);
    EXPECT_EQ(form.journalModel().rowCount(), 0);
    EXPECT_EQ(dialog.fileName, u"");
    EXPECT_EQ(ctx.state.FilePath, u"");
    EXPECT_EQ(form.StatusPath(), u"");

    // The previous file's basic information, for editing.
    Form3* f3 = seq->form3();
    ASSERT_NE(f3, nullptr);
    EXPECT_FALSE(f4->isVisible());
    EXPECT_TRUE(f3->isVisible());
    EXPECT_TRUE(f3->Command3->isDefault());
    EXPECT_TRUE(f3->Command1->isHidden());
    EXPECT_EQ(f3->Text1->text(), u"前期商事株式会社");
    EXPECT_EQ(f3->Text2->text(), u"3月期末");
    EXPECT_EQ(f3->Text3->text(), u"2005年度");  // the year after the previous one
    f3->Text3->setText(u"平成17年度"_qs);
    f3->Command3->click();
    EXPECT_EQ(ctx.book.company.fiscalYear, u"平成17年度");
    EXPECT_EQ(form.Label18->text(), u"平成17年度");
    EXPECT_EQ(ctx.state.Henkou, 1);

    Form2* f2 = seq->form2();
    ASSERT_NE(f2, nullptr);
    EXPECT_FALSE(f3->isVisible());
    EXPECT_TRUE(f2->isVisible());
    EXPECT_TRUE(f2->Command1->isHidden());
    EXPECT_FALSE(f2->Command5->isHidden());
    EXPECT_EQ(f2->RowAt(0).balanceText, u"130");
    // The loss of 20 moved into no equity account: the sides differ by it.
    prompts.expectMessage(
        u"貸方（負債・資本）が借方（資産）より20円多く貸借が一致していませんが、更新しますか？\r\n "
        u"（新規作成時は前期利益が反映されていないので繰越利益等を確認してください。）"_qs,
        Icon::None, Buttons::YesNo, Answer::Yes, Answer::Yes);
    f2->Command5->click();
    EXPECT_EQ(NewBookSequence::Of(form), nullptr);
    EXPECT_FALSE(f2->isVisible());
    EXPECT_EQ(ctx.book.accounts[0].openingBalance, Yen(130));
    EXPECT_EQ(Items(form.Combo3), (QStringList{u"現金"_qs, u"資本金"_qs, u"消耗品費"_qs}));

    // The new book has no file: the first save asks for a name, starting empty.
    prompts.expectSaveFile(std::nullopt);
    form.uwagakiAction->trigger();
    EXPECT_EQ(prompts.fileRequests().back().initialName, u"");
    EXPECT_TRUE(prompts.allConsumed());
}

TEST_F(NewBookTest, NoToTheQuestionChangesNothing) {
    // Queued by hand because StartNewBook answers Yes. The counts below are those the fixture set
    // up.
    prompts.expectMessage(kNewBookQuestion, Icon::Question, Buttons::YesNo, Answer::No, Answer::No);
    form.OnNewBook();
    EXPECT_EQ(NewBookSequence::Of(form), nullptr);
    EXPECT_EQ(ctx.book.journal.size(), 1u);
    EXPECT_EQ(ctx.book.accounts.size(), 5u);
    EXPECT_EQ(ctx.state.FilePath, TempPath(u"old.trvo"_qs));
}

TEST_F(NewBookTest, CancelAtEachStep) {
    enum Step { AtForm4, AtOpenDialog, AtForm3, AtForm2 };
    for (Step step : {AtForm4, AtOpenDialog, AtForm3, AtForm2}) {
        ctx.book = SampleBook();
        form.ShowBasicInfo();
        ctx.state.Henkou = 0;
        NewBookSequence* seq = StartNewBook();
        ASSERT_NE(seq, nullptr);
        Form4* f4 = seq->form4();
        if (step == AtForm4) {
            f4->Command3->click();
        } else if (step == AtOpenDialog) {
            f4->Option1->setChecked(true);
            prompts.expectOpenFile(std::nullopt);
            f4->Command2->click();
        } else {
            f4->Command2->click();  // an empty book
            Form3* f3 = seq->form3();
            EXPECT_EQ(f3->Text1->text(), u"");
            f3->Text1->setText(u"新会社"_qs);
            if (step == AtForm3) {
                prompts.expectMessage(DiscardEditsQuestion(), Icon::Question, Buttons::YesNo,
                                      Answer::No, Answer::Yes);
                f3->Command2->click();
            } else {
                f3->Command3->click();
                Form2* f2 = seq->form2();
                AddCash(f2);
                EXPECT_EQ(f2->RowCount(), 1);
                prompts.expectMessage(DiscardEditsQuestion(), Icon::Question, Buttons::YesNo,
                                      Answer::No, Answer::Yes);
                f2->Command2->click();
            }
        }
        EXPECT_EQ(NewBookSequence::Of(form), nullptr) << step;
        EXPECT_TRUE(prompts.allConsumed()) << step;
        // The book stays as the steps before the cancel left it.
        ASSERT_EQ(ctx.book.accounts.size(), 1u) << step;
        EXPECT_TRUE(ctx.book.accounts[0].isPlaceholder()) << step;
        EXPECT_TRUE(ctx.book.journal.empty()) << step;
        EXPECT_EQ(ctx.state.FilePath, u"") << step;
        EXPECT_EQ(ctx.book.company.companyName, step == AtForm2 ? u"新会社"_qs : QString()) << step;
        EXPECT_EQ(ctx.state.Henkou, step == AtForm2 ? 1 : 0) << step;
    }
}

TEST_F(NewBookTest, BackGoesOneWindowBackAndKeepsTheList) {
    NewBookSequence* seq = StartNewBook();
    seq->form4()->Command2->click();
    Form3* f3 = seq->form3();
    f3->Text1->setText(u"新会社"_qs);
    f3->Command3->click();
    Form2* f2 = seq->form2();
    AddCash(f2);

    f2->Command7->click();
    EXPECT_FALSE(f2->isVisible());
    EXPECT_TRUE(f3->isVisible());
    EXPECT_EQ(f3->Text1->text(), u"新会社");  // the book's basic information now
    f3->Command3->click();
    EXPECT_EQ(seq->form2(), f2);
    EXPECT_EQ(f2->RowCount(), 1);  // the list as it was left

    f2->Command7->click();
    ctx.state.FilePath = u"x"_qs;
    seq->form4()->Option1->setChecked(true);
    f3->Command4->click();
    EXPECT_FALSE(f3->isVisible());
    EXPECT_TRUE(seq->form4()->isVisible());
    EXPECT_TRUE(seq->form4()->Option2->isChecked());  // as newly opened
    EXPECT_EQ(ctx.state.FilePath, u"");

    // A take-over from here replaces the accounts the kept list was made of.
    seq->form4()->Option1->setChecked(true);
    prompts.expectOpenFile(WritePrevious(PreviousBook()));
    prompts.expectMessage(u"編集中のファイルの内容が破棄されますがよろしいでしょうか？"_qs,
                          Icon::Question, Buttons::YesNo, Answer::No, Answer::Yes);
    prompts.expectMessage(kPreviousCarryOver, Icon::Question, Buttons::YesNo, Answer::Yes,
                          Answer::Yes);
    seq->form4()->Command2->click();
    EXPECT_EQ(f3->Text1->text(), u"前期商事株式会社");
    f3->Command3->click();
    ASSERT_NE(seq->form2(), nullptr);
    EXPECT_EQ(seq->form2()->RowCount(), 3);
    seq->form2()->Command2->click();
}

TEST_F(NewBookTest, UnreadableJournalDateEndsTheTakeOverWithItsMessage) {
    Book previous = PreviousBook();
    // Index 1 is the second entry, reported as row 2. Writing the file accepts the impossible
    // date; it is the take-over that has to read it.
    previous.journal.edit(1, [&](JournalEntry& e) { e.date = u"2004/13/45"_qs; });
    const QString path = WritePrevious(previous);
    NewBookSequence* seq = StartNewBook();
    seq->form4()->Option1->setChecked(true);
    prompts.expectOpenFile(path);
    prompts.expectOk(u"仕訳帳の2行目の日付「2004/13/45」が読み取れません。"_qs, Icon::Error);
    seq->form4()->Command2->click();
    EXPECT_TRUE(prompts.allConsumed());
    EXPECT_EQ(NewBookSequence::Of(form), nullptr);
    // Nothing carried over: the book is the file as loaded.
    EXPECT_EQ(ctx.book.accounts[0].openingBalance, Yen(100));
    EXPECT_EQ(ctx.book.journal.size(), 2u);
    // A completed take-over clears the path; this one stopped earlier, so the path of the loaded
    // file stays.
    EXPECT_EQ(ctx.state.FilePath, path);
}

TEST_F(NewBookTest, BasicInformationFromTheMenu) {
    prompts.expectDialog([this](QDialog& d) {
        auto& w = dynamic_cast<Form3&>(d);
        EXPECT_EQ(w.windowTitle(), u"基礎情報入力");
        EXPECT_TRUE(w.Command1->isDefault());
        EXPECT_TRUE(w.Command3->isHidden());
        EXPECT_TRUE(w.Command4->isHidden());
        EXPECT_EQ(w.Text1->text(), u"株式会社トリボ");
        w.Text1->setText(u"株式会社トリボ商会"_qs);
        // A changed text is not thrown away without asking.
        prompts.expectMessage(DiscardEditsQuestion(), Icon::Question, Buttons::YesNo, Answer::No,
                              Answer::No);
        QTest::keyClick(w.Text1, Qt::Key_Escape);
        EXPECT_TRUE(prompts.allConsumed());
        EXPECT_EQ(w.Text1->text(), u"株式会社トリボ商会");
        prompts.expectMessage(DiscardEditsQuestion(), Icon::Question, Buttons::YesNo, Answer::No,
                              Answer::Yes);
        w.Command2->click();
        return w.result();
    });
    form.kisoAction->trigger();
    EXPECT_EQ(ctx.book.company.companyName, u"株式会社トリボ");
    EXPECT_EQ(ctx.state.Henkou, 0);

    prompts.expectDialog([](QDialog& d) {
        auto& w = dynamic_cast<Form3&>(d);
        // The fields hold what a book file can: 50, 15 and 15 bytes of code page 932.
        w.Text1->setText(QString(25, QChar(u'漢')));
        CommitText(w.Text1, u"字"_qs);
        EXPECT_EQ(w.Text1->text().size(), 25);
        w.Text2->setText(QString());
        CommitText(w.Text2, u"𠮷"_qs);
        EXPECT_EQ(w.Text2->text(), u"");
        CommitText(w.Text2, u"3月期末"_qs);
        w.Text3->setText(u"2005年度"_qs);
        w.Command1->click();
        return w.result();
    });
    form.kisoAction->trigger();
    EXPECT_EQ(ctx.book.company.companyName, QString(25, QChar(u'漢')));
    EXPECT_EQ(form.Label16->text(), u"3月期末");
    EXPECT_EQ(form.Label18->text(), u"2005年度");
    EXPECT_EQ(ctx.state.Henkou, 1);
}

// Over a changed book the new-book command offers to save it first; nothing
// is thrown away unless the user says so.
TEST_F(NewBookTest, ChangedBookIsOfferedToBeSavedFirst) {
    const QString question = u"ファイルを上書き保存してから新規作成しますか？"_qs;
    const QString saved = TempPath(u"saved.trvo"_qs);
    // One reply to the save offer and what must follow from it.
    struct Case {
        const char* why;
        Answer answer;
        std::optional<QString> saveAs;  // the save dialog's reply, when it is shown
        // Whether a sequence starts, which is also whether the journal is emptied.
        bool newBook;
    };
    // Cancelling the save dialog after Yes counts as cancelling the command: going on would lose
    // the changes the user wanted to keep.
    const Case cases[] = {
        {"cancel", Answer::Cancel, std::nullopt, false},
        {"yes, save dialog cancelled", Answer::Yes, std::nullopt, false},
        {"yes, saved", Answer::Yes, saved, true},
        {"no", Answer::No, std::nullopt, true},
    };
    for (const Case& c : cases) {
        ctx.book = SampleBook();
        ctx.book.journal.push_back(Row(u"2004/04/01"_qs, u"消耗品費"_qs, u"3,000"_qs, u"現金"_qs,
                                       u"コピー用紙"_qs, u"200404019"_qs));
        form.SetStatusPath(QString());  // no file yet: saving asks for a name
        // This flag selects the offer to save in place of the plain question.
        ctx.state.Henkou = 1;
        prompts.expectMessage(question, Icon::Question, Buttons::YesNoCancel, Answer::Yes,
                              c.answer);
        if (c.answer == Answer::Yes) {
            prompts.expectSaveFile(c.saveAs);
        }
        // Triggered directly, because StartNewBook would queue the other question.
        form.newAction->trigger();
        EXPECT_TRUE(prompts.allConsumed()) << c.why;
        NewBookSequence* seq = NewBookSequence::Of(form);
        EXPECT_EQ(seq != nullptr, c.newBook) << c.why;
        EXPECT_EQ(ctx.book.journal.empty(), c.newBook) << c.why;
        if (seq != nullptr) {
            // Ends this round's sequence so that the next case starts without one.
            seq->form4()->Command3->click();
        }
    }
    const BookReadResult read = ReadBookFile(saved);
    ASSERT_EQ(read.status, BookReadStatus::Ok);
    // The entry is in the file, so the save ran before the book was emptied.
    EXPECT_EQ(read.book.journal.size(), 1u);
}

// A company name is what makes a book count as open: Form3 refuses an empty
// or blank one in both its forms.
TEST_F(NewBookTest, BasicInformationRefusesABlankCompanyName) {
    // A null string, two ASCII spaces and a full-width space: blank covers more than the empty
    // text.
    for (const QString& name : {QString(), u"  "_qs, u"　"_qs}) {
        prompts.expectDialog([&](QDialog& d) {
            auto& w = dynamic_cast<Form3&>(d);
            w.Text1->setText(name);
            // Queued from inside the handler because the message appears while the dialog is still
            // open.
            prompts.expectOk(u"会社名を入力してください。"_qs);
            w.Command1->click();
            EXPECT_NE(w.result(), QDialog::Accepted);
            // The refused click leaves the dialog without a result, so the handler supplies one to
            // end it.
            return int(QDialog::Rejected);
        });
        form.kisoAction->trigger();
        EXPECT_EQ(ctx.book.company.companyName, u"株式会社トリボ");
        EXPECT_EQ(ctx.state.Henkou, 0);
    }
    NewBookSequence* seq = StartNewBook();
    seq->form4()->Command2->click();
    Form3* f3 = seq->form3();
    f3->Text1->setText(u"　"_qs);
    prompts.expectOk(u"会社名を入力してください。"_qs);
    f3->Command3->click();
    // Form2 does not exist until Form3 lets the user through.
    EXPECT_EQ(seq->form2(), nullptr);
    EXPECT_TRUE(f3->isVisible());
    f3->Text1->setText(u"新会社"_qs);
    f3->Command3->click();
    ASSERT_NE(seq->form2(), nullptr);
    EXPECT_EQ(ctx.book.company.companyName, u"新会社");
    EXPECT_TRUE(prompts.allConsumed());
    seq->form2()->Command2->click();
}

// Each mnemonic of the new-book window leads to one control only.
TEST_F(NewBookTest, NewBookWindowMnemonicsAreDistinct) {
    NewBookSequence* seq = StartNewBook();
    Form4* f4 = seq->form4();
    QStringList keys;
    for (QAbstractButton* b : f4->findChildren<QAbstractButton*>()) {
        const qsizetype amp = b->text().indexOf(u'&');
        if (amp >= 0) {
            // Upper case, since mnemonics ignore case: &g and &G would be the same key.
            keys.push_back(b->text().mid(amp + 1, 1).toUpper());
        }
    }
    // The count keeps the next check from passing on an empty list.
    EXPECT_EQ(keys.size(), 4);
    // removeDuplicates returns how many it removed, so 0 means no key occurs twice.
    EXPECT_EQ(keys.removeDuplicates(), 0) << keys.join(u',').toStdString();
    EXPECT_EQ(f4->Command2->text(), u"次へ(&G)");
    f4->Command3->click();
}

// 戻る then 次へ: Form3 keeps what was typed (a take-over may replace it),
// and Form3 and Form4 come back where they were, each time.
TEST_F(NewBookTest, BackAndNextKeepTheTypedTextsAndThePlaces) {
    // Moved by the user, that is by the window system (a move of the
    // program's own would pin the place anyway).
    auto movedByTheUser = [](QWidget* w, QPoint to) {
        w->windowHandle()->setFramePosition(to);
        QApplication::processEvents();
        return w->pos();
    };
    NewBookSequence* seq = StartNewBook();
    Form4* f4 = seq->form4();
    ASSERT_TRUE(ShownActive(f4));
    const QPoint f4Place = movedByTheUser(f4, QPoint(200, 150));
    f4->Command2->click();
    Form3* f3 = seq->form3();
    ASSERT_TRUE(ShownActive(f3));
    const QPoint f3Place = movedByTheUser(f3, QPoint(240, 180));
    f3->Text1->setText(u"新会社"_qs);
    f3->Text2->setText(u"12月期末"_qs);
    for (int round = 0; round < 3; ++round) {
        f3->Command4->click();  // 戻る
        ASSERT_TRUE(f4->isVisible());
        EXPECT_EQ(f4->pos(), f4Place) << round;
        f4->Command2->click();  // 次へ, an empty book again
        ASSERT_TRUE(f3->isVisible());
        EXPECT_EQ(f3->pos(), f3Place) << round;
        EXPECT_EQ(f3->Text1->text(), u"新会社") << round;
        EXPECT_EQ(f3->Text2->text(), u"12月期末") << round;
    }
    // A take-over brings the previous book's texts instead.
    f3->Command4->click();
    f4->Option1->setChecked(true);
    prompts.expectOpenFile(WritePrevious(PreviousBook()));
    prompts.expectMessage(kPreviousCarryOver, Icon::Question, Buttons::YesNo, Answer::Yes,
                          Answer::Yes);
    f4->Command2->click();
    EXPECT_EQ(f3->Text1->text(), u"前期商事株式会社");
}

// Form3 and Form4 are fixed windows of their design size: not resizable and
// without a maximise button, also once shown.
TEST_F(NewBookTest, TheNewBookWindowsHaveAFixedSize) {
    NewBookSequence* seq = StartNewBook();
    Form4* f4 = seq->form4();
    ASSERT_TRUE(ShownActive(f4));
    f4->Command2->click();
    Form3* f3 = seq->form3();
    ASSERT_TRUE(ShownActive(f3));
    for (QWidget* w : {static_cast<QWidget*>(f4), static_cast<QWidget*>(f3)}) {
        EXPECT_EQ(w->minimumSize(), w->maximumSize()) << w->objectName().toStdString();
        EXPECT_EQ(w->size(), w->minimumSize()) << w->objectName().toStdString();
        EXPECT_FALSE(w->windowFlags().testFlag(Qt::WindowMaximizeButtonHint))
            << w->objectName().toStdString();
    }
    EXPECT_GE(f4->width(), TwipsToPixels(3735));
    EXPECT_GE(f4->height(), TwipsToPixels(2010));
}

// A company's year carried over: the profit goes into 繰越利益剰余金, so the
// account list editor finishes without a balance warning.
TEST_F(NewBookTest, ACompanysCarryOverBalancesAtOnce) {
    Book previous;
    previous.company = CompanyInfo{u"前期商事株式会社"_qs, u"3月期末"_qs, u"2024年度"_qs};
    Account surplus = MakeAccount(u"繰越利益剰余金", u"資本", u"利益剰余金", "330", 40);
    surplus.class3 = u"繰越利益"_qs;
    previous.accounts = {MakeAccount(u"現金", u"資産", u"流動資産", "111", 140),
                         MakeAccount(u"資本金", u"資本", u"資本金", "310", 100), surplus,
                         MakeAccount(u"売上高", u"収益", u"売上高", "410", 0),
                         MakeAccount(u"消耗品費", u"費用", u"販売費および一般管理費", "610", 0)};
    previous.journal = {
        Row(u"2024/04/01"_qs, u"現金"_qs, u"500"_qs, u"売上高"_qs, u"売上"_qs, u"20240401111"_qs),
        Row(u"2024/05/01"_qs, u"消耗品費"_qs, u"120"_qs, u"現金"_qs, u"文具"_qs,
            u"20240501610"_qs)};
    const QString path = WritePrevious(previous);
    NewBookSequence* seq = StartNewBook();
    seq->form4()->Option1->setChecked(true);
    prompts.expectOpenFile(path);
    prompts.expectMessage(
        u"前期の帳簿から次のとおり繰り越します。\r\n\r\n"
        u"当期純利益: 380\r\n"
        u"繰越利益剰余金: 40 → 420\r\n"
        u"年度: 2024年度 → 2025年度\r\n"
        u"決算期: 3月期末 → 3月期末\r\n"
        u"収益・費用の科目は 0 から始まります。\r\n\r\n"
        u"この内容で繰り越しますか？"_qs,
        Icon::Question, Buttons::YesNo, Answer::Yes, Answer::Yes);
    seq->form4()->Command2->click();
    EXPECT_FALSE(ctx.bookLock.holds(path));  // the old book is free for others
    seq->form3()->Command3->click();
    // 完了 asks nothing: 現金 520 = 資本金 100 + 繰越利益剰余金 420.
    seq->form2()->Command5->click();
    EXPECT_TRUE(prompts.allConsumed());
    EXPECT_EQ(NewBookSequence::Of(form), nullptr);
    ASSERT_EQ(ctx.book.accounts.size(), 5u);
    const std::vector<qint64> opening = {520, 100, 420, 0, 0};
    for (size_t i = 0; i < opening.size(); ++i) {
        EXPECT_EQ(ctx.book.accounts[i].openingBalance, Yen(opening[i])) << i;
    }
    EXPECT_EQ(ctx.book.company.fiscalYear, u"2025年度"_qs);
    EXPECT_TRUE(ctx.book.journal.empty());
}

// No to what would be carried: the empty book of the new-book command, Form4
// still there to choose again.
TEST_F(NewBookTest, NoToTheCarryOverGoesBackToAnEmptyBook) {
    const QString path = WritePrevious(PreviousBook());
    NewBookSequence* seq = StartNewBook();
    seq->form4()->Option1->setChecked(true);
    prompts.expectOpenFile(path);
    prompts.expectMessage(kPreviousCarryOver, Icon::Question, Buttons::YesNo, Answer::Yes,
                          Answer::No);
    seq->form4()->Command2->click();
    EXPECT_TRUE(prompts.allConsumed());
    ASSERT_EQ(NewBookSequence::Of(form), seq);
    EXPECT_TRUE(seq->form4()->isVisible());
    EXPECT_EQ(seq->form3(), nullptr);
    ExpectEmptyBook();
    EXPECT_TRUE(ctx.book.accounts[0].isPlaceholder());
    EXPECT_FALSE(ctx.bookLock.holds(path));
    EXPECT_EQ(dialog.fileName, u"");
    seq->form4()->Command3->click();
}

// The shipped charts and a user's own chart file are offered for an empty
// book; the chosen one gives the account list its accounts.
TEST_F(NewBookTest, AChartOfAccountsStartsAnEmptyBook) {
    const QString folder = UserChartFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    struct Cleanup {
        QString folder;
        ~Cleanup() { QDir(folder).removeRecursively(); }
    } cleanup{folder};
    ASSERT_TRUE(QFile::copy(QStringLiteral(TORIVO_CHART_DIR "/sole-proprietor.tsv"),
                            folder + QStringLiteral("/sole-proprietor.tsv")));
    {
        QFile own(folder + QStringLiteral("/office.tsv"));
        ASSERT_TRUE(own.open(QIODevice::WriteOnly));
        own.write(
            "科目表\t事務所の科目表\n勘定科目\t所属1\t所属2\t所属3\tコード\t税区分\n"
            "現金\t資産\t流動資産\t\t100\t\n売上高\t収益\t売上高\t\t400\tS10\n");
    }
    {
        QFile broken(folder + QStringLiteral("/broken.tsv"));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write(
            "科目表\t壊れた科目表\n勘定科目\t所属1\t所属2\t所属3\tコード\t税区分\n"
            "現金\t収益\t流動資産\t\t1\t\n");
    }
    NewBookSequence* seq = StartNewBook();
    Form4* f4 = seq->form4();
    const QStringList items = Items(f4->Combo1);
    ASSERT_GE(items.size(), 3);
    // The broken file is said, not listed.
    EXPECT_FALSE(items.contains(u"壊れた科目表"_qs));
    EXPECT_FALSE(f4->Label2->isHidden());
    EXPECT_TRUE(f4->Label2->toolTip().contains(u"broken.tsv: 3行目:"_qs))
        << f4->Label2->toolTip().toStdString();
    EXPECT_EQ(items[0], u"（科目なし）");
    EXPECT_TRUE(items.contains(u"個人事業主（青色申告）"_qs));
    EXPECT_TRUE(items.contains(u"事務所の科目表"_qs));
    // Only for an empty book.
    f4->Option1->setChecked(true);
    EXPECT_FALSE(f4->Combo1->isEnabled());
    f4->Option2->setChecked(true);
    EXPECT_TRUE(f4->Combo1->isEnabled());

    f4->Combo1->setCurrentIndex(int(items.indexOf(u"個人事業主（青色申告）"_qs)));
    f4->Command2->click();
    seq->form3()->Text1->setText(u"山田商店"_qs);
    seq->form3()->Command3->click();
    Form2* f2 = seq->form2();
    ASSERT_NE(f2, nullptr);
    EXPECT_GT(f2->RowCount(), 40);
    QStringList names;
    for (int i = 0; i < f2->RowCount(); ++i) {
        names.append(f2->RowAt(i).name);
    }
    for (const char16_t* name : {u"事業主貸", u"事業主借", u"元入金", u"利子割引料", u"貸倒金"}) {
        EXPECT_TRUE(names.contains(QString::fromUtf16(name)))
            << QString::fromUtf16(name).toStdString();
    }

    // Back to Form4 and another chart: the list is made anew from it.
    f2->Command7->click();
    seq->form3()->Command4->click();
    EXPECT_EQ(f4->Combo1->currentText(), u"個人事業主（青色申告）");  // the choice stays
    f4->Combo1->setCurrentIndex(int(items.indexOf(u"事務所の科目表"_qs)));
    f4->Command2->click();
    seq->form3()->Command3->click();
    ASSERT_NE(seq->form2(), nullptr);
    EXPECT_EQ(seq->form2()->RowCount(), 2);

    // A chart file that no longer reads is named, and Form4 stays.
    seq->form2()->Command7->click();
    seq->form3()->Command4->click();
    {
        QFile own(folder + QStringLiteral("/office.tsv"));
        ASSERT_TRUE(own.open(QIODevice::WriteOnly | QIODevice::Truncate));
        own.write("科目表\t事務所の科目表\n");
    }
    prompts.expectOk(u"科目表を読み込めませんでした。\r\n"_qs + folder +
                         u"/office.tsv: 1行目: 見出しの行がありません。"_qs,
                     Icon::Error);
    f4->Command2->click();
    EXPECT_TRUE(prompts.allConsumed());
    EXPECT_TRUE(f4->isVisible());
    f4->Command3->click();
}
