// 定型仕訳 through the main window: kept from the entry panel under a name,
// called up from the list, from 適用 by its name, renamed and deleted, and
// still there when the book is opened again.
#include <QDialog>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>

#include "book/book_file.h"
#include "gui/app/main_window_fixture.h"
#include "gui/book/book_commands.h"
#include "gui/journal/template_window.h"
#include "gui/journal/voucher_window.h"
#include "gui/widgets/description_completer.h"

namespace {
using Icon = Prompts::Icon;
using Buttons = Prompts::Buttons;
using Answer = Prompts::Answer;

class TemplateTest : public MainWindowTest {
  protected:
    TemplateTest() {
        bookPath = TempPath(u"book.trvo"_qs);
        EXPECT_EQ(WriteBookFile(SampleBook(), bookPath).status, BookWriteStatus::Ok);
        EXPECT_TRUE(LoadBook(form, bookPath));
        ctx.options.values = {1, 0, 0, 0, 0, 0, 1, 1, 1};
    }
    void Reopen() {
        prompts.expectMessage(u"編集中のファイルの内容が破棄されますがよろしいでしょうか？"_qs,
                              Icon::Question, Buttons::YesNo, Answer::No, Answer::Yes);
        ASSERT_TRUE(LoadBook(form, bookPath));
    }
    // Answers the name window with `name`.
    void NameIt(const QString& name) {
        prompts.expectDialog([name](QDialog& d) {
            auto& w = dynamic_cast<TemplateNameWindow&>(d);
            w.Text1->setText(name);
            w.Command1->click();
            return w.result();
        });
    }
    void Panel(const QString& debit, const QString& amount, const QString& credit,
               const QString& description) {
        form.Combo1->setEditText(debit);
        form.Text2->setText(amount);
        form.Combo2->setEditText(credit);
        form.Text4->setText(description);
    }
    QStringList Names() {
        QStringList names;
        for (const EntryTemplate& t : form.templates()) {
            names.push_back(t.name);
        }
        return names;
    }
    QString bookPath;
};

TEST_F(TemplateTest, KeptCalledUpRenamedAndDeletedAcrossOpens) {
    ShowActive();
    // The rent with its amount, the power bill without one.
    Panel(u"消耗品費"_qs, u"150,000"_qs, u"普通預金"_qs, u"事務所家賃"_qs);
    NameIt(u"家賃"_qs);
    form.teikeiTorokuAction->trigger();
    Panel(u"消耗品費"_qs, QString(), u"現金"_qs, u"〇〇電力"_qs);
    NameIt(u"電気代"_qs);
    form.teikeiTorokuAction->trigger();
    // A name already kept is replaced only when the user says so.
    NameIt(u"家賃"_qs);
    prompts.expectMessage(u"「家賃」という定型仕訳はすでにあります。置き換えてよろしいですか？"_qs,
                          Icon::Question, Buttons::YesNo, Answer::No, Answer::No);
    form.teikeiTorokuAction->trigger();
    EXPECT_EQ(Names(), (QStringList{u"家賃"_qs, u"電気代"_qs}));
    EXPECT_TRUE(prompts.allConsumed());

    // Written beside the book at once: a reopen has them.
    Panel(QString(), QString(), QString(), QString());
    Reopen();
    EXPECT_EQ(Names(), (QStringList{u"家賃"_qs, u"電気代"_qs}));
    EXPECT_EQ(form.templates()[1].lines.front().debitAmount, QString());

    // Called up from the list (Ctrl+T): the panel is filled, the date left.
    form.Text1->setText(u"2004/05/25"_qs);
    prompts.expectDialog([](QDialog& d) {
        auto& w = dynamic_cast<TemplateWindow&>(d);
        EXPECT_EQ(w.List1->count(), 2);
        EXPECT_EQ(w.List1->item(0)->text(), u"家賃　消耗品費／普通預金　150,000");
        w.List1->setCurrentRow(0);
        w.Command1->click();
        return w.result();
    });
    form.ListView1->setFocus();
    QTest::keyClick(form.ListView1, Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(form.Text1->text(), u"2004/05/25");
    EXPECT_EQ(form.Combo1->currentText(), u"消耗品費");
    EXPECT_EQ(form.Text2->text(), u"150,000");
    EXPECT_EQ(form.Text3->text(), u"150,000");
    EXPECT_EQ(form.Combo2->currentText(), u"普通預金");
    EXPECT_EQ(form.Text4->text(), u"事務所家賃");
    form.Command5->click();
    ASSERT_EQ(ctx.book.journal.size(), 1u);

    // By its name in 適用: the template comes first; its open amount takes the focus.
    form.Text4->setFocus();
    form.Text4->clear();
    CommitText(form.Text4, u"電気"_qs);
    QListView* list = form.DescriptionSuggestions->list();
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), u"定型：電気代　消耗品費／現金");
    QTest::keyClick(form.Text4, Qt::Key_Down);
    QTest::keyClick(form.Text4, Qt::Key_Return);
    EXPECT_EQ(form.Text4->text(), u"〇〇電力");
    EXPECT_EQ(form.Combo2->currentText(), u"現金");
    EXPECT_EQ(form.Text2->text(), QString());
    EXPECT_EQ(QApplication::focusWidget(), form.Text2);

    // Renamed and deleted in the list window; both stay so.
    prompts.expectDialog([this](QDialog& d) {
        auto& w = dynamic_cast<TemplateWindow&>(d);
        w.List1->setCurrentRow(1);
        NameIt(u"家賃"_qs);  // taken: refused
        prompts.expectOk(u"「家賃」という定型仕訳はすでにあります。"_qs);
        w.Command2->click();
        NameIt(u"電力"_qs);
        w.Command2->click();
        w.List1->setCurrentRow(0);
        prompts.expectMessage(u"定型仕訳「家賃」を削除してもよろしいですか？"_qs, Icon::Question,
                              Buttons::YesNo, Answer::No, Answer::Yes);
        w.Command3->click();
        EXPECT_EQ(w.List1->count(), 1);
        w.Command4->click();
        return w.result();
    });
    form.teikeiAction->trigger();
    EXPECT_EQ(Names(), (QStringList{u"電力"_qs}));
    Reopen();
    EXPECT_EQ(Names(), (QStringList{u"電力"_qs}));
    EXPECT_TRUE(prompts.allConsumed());
}

// Templates belong to their book: another book opened brings its own, and
// the first comes back with its own.
TEST_F(TemplateTest, AnotherBookBringsItsOwn) {
    Panel(u"消耗品費"_qs, u"150,000"_qs, u"普通預金"_qs, u"事務所家賃"_qs);
    NameIt(u"家賃"_qs);
    form.teikeiTorokuAction->trigger();
    const QString other = TempPath(u"other.trvo"_qs);
    ASSERT_EQ(WriteBookFile(SampleBook(), other).status, BookWriteStatus::Ok);
    prompts.expectMessage(u"編集中のファイルの内容が破棄されますがよろしいでしょうか？"_qs,
                          Icon::Question, Buttons::YesNo, Answer::No, Answer::Yes);
    ASSERT_TRUE(LoadBook(form, other));
    EXPECT_TRUE(form.templates().empty());
    Reopen();
    EXPECT_EQ(Names(), (QStringList{u"家賃"_qs}));
    EXPECT_TRUE(prompts.allConsumed());
}

}  // namespace

namespace {

// A voucher's lines kept as a template from the 振替伝票 window come back into
// a new voucher window when called up, amounts left open as they were.
TEST_F(TemplateTest, KeptFromTheVoucherWindowAndCalledUpAsAVoucher) {
    ShowActive();
    prompts.expectDialog([this](QDialog& d) {
        auto& w = dynamic_cast<VoucherWindow&>(d);
        w.line(0).debitAccount->setEditText(u"消耗品費"_qs);
        w.line(0).debitAmount->setText(u"200,000"_qs);
        w.line(0).creditAccount->setEditText(u"現金"_qs);
        w.line(0).creditAmount->setText(u"180,000"_qs);
        w.line(0).description->setText(u"給与"_qs);
        // A code where a name goes is kept as the account (131 is 普通預金).
        w.line(1).creditAccount->setEditText(u"131"_qs);
        w.line(1).description->setText(u"源泉"_qs);
        NameIt(u"給与"_qs);
        w.Command5->click();
        // Kept as a template, not registered: closing still asks.
        prompts.expectMessage(u"入力した内容は反映されません。閉じてよろしいですか？"_qs,
                              Icon::Question, Buttons::YesNo, Answer::No, Answer::Yes);
        w.Command4->click();
        return w.result();
    });
    form.furikaeAction->trigger();
    ASSERT_EQ(Names(), (QStringList{u"給与"_qs}));
    const EntryTemplate& kept = form.templates().front();
    ASSERT_EQ(kept.lines.size(), 2u);
    EXPECT_EQ(kept.lines[1].creditAccount, u"普通預金"_qs);
    EXPECT_TRUE(kept.lines[1].creditAmount.isEmpty());

    // Kept beside the book, and called up into a voucher of its lines, undated.
    Reopen();
    prompts.expectDialog([](QDialog& d) {
        auto& w = dynamic_cast<VoucherWindow&>(d);
        EXPECT_TRUE(w.Text1->text().isEmpty());
        EXPECT_EQ(w.line(0).debitAccount->currentText(), u"消耗品費");
        EXPECT_EQ(w.line(0).creditAmount->text(), u"180,000");
        EXPECT_EQ(w.line(1).creditAccount->currentText(), u"普通預金");
        EXPECT_EQ(w.line(1).description->text(), u"源泉");
        w.Command4->click();
        return w.result();
    });
    form.ApplyTemplate(0);
    EXPECT_TRUE(prompts.allConsumed());
}

}  // namespace
