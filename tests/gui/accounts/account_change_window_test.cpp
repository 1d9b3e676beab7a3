// The account change window over the editor's list.
#include <QApplication>
#include <QTreeWidget>

#include "account_windows_fixture.h"
#include "book/book_file.h"
#include "companion/tax_records.h"
#include "gui/accounts/account_change_window.h"
#include "gui/accounts/class_check.h"
#include "gui/book/book_commands.h"
#include "gui/widgets/journal_model.h"
#include "ledger/find_account.h"
#include "ledger/tax_report_inputs.h"

namespace {
using Icon = Prompts::Icon;
using Buttons = Prompts::Buttons;
using Answer = Prompts::Answer;
}  // namespace

// Goes through the editor's own button, so the selection decides which row the window shows. The
// balance box is open for 資産 and 資本 and closed for 税金 and 消耗品費, whose opening balance is 0.
TEST_F(AccountEditorTest, ChangeWindowOpensOnTheSelectedRow) {
    ctx.book.accounts[3].class1 = u"税金"_qs;  // an old book's name for the tax class
    Form2 editor(ctx, form, Form2::Kind::Menu, &form);
    struct Case {
        QString name;
        QString balance;
        bool enabled;
    };
    const Case cases[] = {{u"現金"_qs, u"50,000"_qs, true},
                          {u"資本金"_qs, u"200,000"_qs, true},
                          {u"売上高"_qs, u"0"_qs, false},
                          {u"消耗品費"_qs, u"0"_qs, false}};
    for (const Case& c : cases) {
        editor.ListView1->setCurrentItem(editor.ListView1->topLevelItem(RowNamed(editor, c.name)));
        // Queued before the click, because the dialog opens and closes within it. The cast to a
        // reference throws if any other dialog turns up.
        prompts.expectDialog([&](QDialog& d) {
            auto& w = dynamic_cast<Form8&>(d);
            EXPECT_EQ(w.windowTitle(), u"勘定科目変更");
            // The position counts from 1, RowNamed() from 0.
            EXPECT_EQ(w.position(), RowNamed(editor, c.name) + 1);
            EXPECT_EQ(w.Text4->text(), c.name);
            EXPECT_EQ(w.Text1->text(), c.balance);
            EXPECT_EQ(w.Text1->isEnabled(), c.enabled);
            // The table's lists, the row's own classes chosen.
            const AccountListRow row = editor.RowAt(RowNamed(editor, c.name));
            EXPECT_EQ(w.Combo1->currentText(), row.class1);
            EXPECT_EQ(w.Combo2->currentText(), row.class2);
            EXPECT_GE(w.Combo1->count(), 6);
            w.Command2->click();
            return w.result();
        });
        editor.Command3->click();
    }
    EXPECT_TRUE(prompts.allConsumed());
}

TEST_F(AccountEditorTest, ChangeAtOnceWritesTheRowBackUnchanged) {
    // The box shows whole units only. A row rebuilt from its text would come back as 1500000000
    // and lose the fraction without a word.
    ctx.book.accounts[1].openingBalance = Currency::FromRaw(1500000005);  // 150,000.0005
    Form2 editor(ctx, form, Form2::Kind::Menu, &form);
    const int at = RowNamed(editor, u"普通預金"_qs);
    const AccountListRow before = editor.RowAt(at);
    Form8 w(ctx, editor, at, &editor);
    w.Command1->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    // The changed row replaces the old one, so the count of five stays.
    ASSERT_EQ(editor.RowCount(), 5);
    const AccountListRow after = editor.RowAt(at);
    EXPECT_EQ(after.code, before.code);
    EXPECT_EQ(after.name, before.name);
    EXPECT_EQ(after.class2, before.class2);
    EXPECT_EQ(after.balanceText, before.balanceText);
    EXPECT_EQ(after.balance(), Currency::FromRaw(1500000005));
}

// Code 700 sorts between 511 and 811, so 現金 moves from the first place to the third, index 2.
TEST_F(AccountEditorTest, ChangedRowTakesItsPlaceInCodeOrder) {
    Form2 editor(ctx, form, Form2::Kind::Menu, &form);
    editor.ListView1->setCurrentItem(editor.ListView1->topLevelItem(0));
    Form8 w(ctx, editor, RowNamed(editor, u"現金"_qs), &editor);
    w.Text3->setText(u"700"_qs);
    w.Text4->setText(u"手許現金"_qs);
    w.Text1->setText(u"60000"_qs);
    // Leaving the box is what turns 60000 into 60,000. Command1 then has to read the text with its
    // comma.
    Leave(w.Text1);
    EXPECT_EQ(w.Text1->text(), u"60,000");
    w.Command1->click();
    EXPECT_EQ(Column(editor, 1), (QStringList{u"普通預金"_qs, u"資本金"_qs, u"手許現金"_qs,
                                              u"売上高"_qs, u"消耗品費"_qs}));
    EXPECT_EQ(editor.RowAt(2).balance(), Currency::FromRaw(60000 * Currency::kScale));
    // The selection follows the changed row to its new place.
    EXPECT_EQ(editor.SelectedRow(), 2);
    EXPECT_EQ(editor.ListView1->currentItem(), editor.ListView1->topLevelItem(2));
    EXPECT_EQ(ctx.book.accounts[0].name, u"現金");  // the book waits for the editor
}

// Three ways to be refused, each with a new window over the same editor. A change that got through
// in spite of the message would show in the editor's row.
TEST_F(AccountEditorTest, ChangeRefusals) {
    Form2 editor(ctx, form, Form2::Kind::Menu, &form);
    const int at = RowNamed(editor, u"現金"_qs);
    const QString digits = u"コードは半角数字のみを使って入力してください。"_qs;
    struct Refusal {
        QString code, name, balance, message;
    };
    // The second case has a good code and a bad balance. The one message, which speaks of the
    // code, serves both.
    const Refusal refusals[] = {
        {u"11a"_qs, u"現金"_qs, u"50,000"_qs, digits},
        {u"111"_qs, u"現金"_qs, u"5x"_qs, digits},
        {u""_qs, u"現金"_qs, u"50,000"_qs, u"未入力があります。すべて入力してください。"_qs},
    };
    for (const Refusal& r : refusals) {
        Form8 w(ctx, editor, at, &editor);
        w.Text3->setText(r.code);
        w.Text4->setText(r.name);
        w.Text1->setText(r.balance);
        // The message must be awaited before the click that brings it up.
        prompts.expectOk(r.message);
        w.Command1->click();
        EXPECT_NE(w.result(), QDialog::Accepted) << r.message.toStdString();
        EXPECT_EQ(editor.RowAt(at).name, u"現金");
    }
}

// The code of another row is accepted, its name is not: the journal finds
// accounts by name.
TEST_F(AccountEditorTest, ChangeAcceptsTheCodeButNotTheNameOfAnotherRow) {
    Form2 editor(ctx, form, Form2::Kind::Menu, &form);
    const QString otherCode = editor.RowAt(RowNamed(editor, u"普通預金"_qs)).code;
    {
        // The refused window goes out of scope before the next one opens, so the second attempt
        // starts from the row as the editor holds it, with the old name.
        Form8 w(ctx, editor, RowNamed(editor, u"現金"_qs), &editor);
        w.Text4->setText(u"普通預金"_qs);
        prompts.expectOk(u"同じ勘定科目名は利用できません"_qs);
        w.Command1->click();
        EXPECT_NE(w.result(), QDialog::Accepted);
    }
    Form8 w(ctx, editor, RowNamed(editor, u"現金"_qs), &editor);
    w.Text3->setText(otherCode);
    w.Command1->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    // Two rows now share the code. Adding an account is stricter: there a code in use is refused.
    EXPECT_EQ(Column(editor, 0).count(otherCode), 2);
    EXPECT_EQ(Column(editor, 1).count(u"普通預金"_qs), 1);
    EXPECT_TRUE(prompts.allConsumed());
}

// The boxes list the table's classes of the row from the start: the second
// level of a 負債 account lists 負債's, tabbing through the top class changes
// nothing, and a real change of it follows the table.
TEST_F(AccountEditorTest, ChangeWindowListsFollowTheRowsClasses) {
    ctx.book.accounts.push_back(Account{u"借入金"_qs, u"負債"_qs, u"固定負債"_qs, QString(),
                                        u"311"_qs, Currency::FromRaw(0)});
    Form2 editor(ctx, form, Form2::Kind::Menu, &form);
    Form8 w(ctx, editor, RowNamed(editor, u"借入金"_qs), &editor);
    // Tab keys and focus need an active window; without this the focus checks below would mean
    // nothing.
    ASSERT_TRUE(ShownActive(&w));
    EXPECT_EQ(w.Combo1->currentText(), u"負債");
    EXPECT_EQ(Items(w.Combo2), (QStringList{u"流動負債"_qs, u"固定負債"_qs}));
    EXPECT_EQ(w.Combo2->currentText(), u"固定負債");
    // A marker: choosing a class without opening balances resets the box to 0, so 700 staying
    // shows that no such change took place.
    w.Text1->setText(u"700"_qs);
    w.Text4->setFocus(Qt::TabFocusReason);
    // Three tabs from the name box pass the top class and end on Combo3. Each step leaves a box,
    // which is where a careless handler would refill the lists.
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(QApplication::focusWidget(), w.Combo3);
    EXPECT_EQ(w.Combo1->currentText(), u"負債");
    EXPECT_EQ(w.Combo2->currentText(), u"固定負債");
    EXPECT_EQ(w.Text1->text(), u"700");
    EXPECT_TRUE(w.Text1->isEnabled());

    // A new top class puts Combo2 on its first entry. 資本 carries an opening balance, so the 700
    // stays.
    w.Combo1->setCurrentIndex(2);  // 資本
    EXPECT_EQ(w.Combo2->currentText(), u"資本金");
    EXPECT_EQ(w.Text1->text(), u"700");
    // 収益 carries none: the amount is set to 0 and the box closed.
    w.Combo1->setCurrentIndex(3);  // 収益
    EXPECT_EQ(Items(w.Combo2), (QStringList{u"売上高"_qs, u"営業外収益"_qs, u"特別利益"_qs}));
    EXPECT_EQ(w.Text1->text(), u"0");
    EXPECT_FALSE(w.Text1->isEnabled());
    w.Command1->click();
    const AccountListRow changed = editor.RowAt(RowNamed(editor, u"借入金"_qs));
    EXPECT_EQ(changed.class1, u"収益");
    // Combo2 was not touched after the top class changed, so its first entry is what gets written.
    EXPECT_EQ(changed.class2, u"売上高");
}

// A class the table does not hold (an older book's 税金) shows as the row has
// it and must be replaced by one of the table's before the change is taken.
// An account of an older program (税金) or a damaged book (収益／流動資産):
// renamed with its classes left as they are; classes chosen anew must be a
// row of the table; 編集完了 names what the statements cannot place and asks.
TEST_F(AccountEditorTest, AccountsOutsideTheClassTableCanBeRenamedAndFixed) {
    ctx.book.accounts[3].class1 = u"税金"_qs;  // 売上高
    ctx.book.accounts[1].class1 = u"収益"_qs;  // 普通預金
    ctx.book.accounts[1].class2 = u"流動資産"_qs;
    Form2 editor(ctx, form, Form2::Kind::Menu, &form);
    {
        Form8 w(ctx, editor, RowNamed(editor, u"売上高"_qs), &editor);
        EXPECT_EQ(w.Combo1->currentText(), u"税金");
        EXPECT_EQ(w.Combo2->currentText(), u"売上高");
        w.Text4->setText(u"旧売上高"_qs);
        w.Command1->click();
        EXPECT_EQ(w.result(), QDialog::Accepted);
        const AccountListRow row = editor.RowAt(RowNamed(editor, u"旧売上高"_qs));
        EXPECT_EQ(row.class1, u"税金");
        EXPECT_EQ(row.class2, u"売上高");
    }
    {
        Form8 w(ctx, editor, RowNamed(editor, u"普通預金"_qs), &editor);
        w.Combo2->setCurrentIndex(-1);  // chosen anew, and left empty
        prompts.expectOk(u"未入力があります。すべて入力してください。"_qs);
        w.Command1->click();
        EXPECT_NE(w.result(), QDialog::Accepted);
        w.Combo1->setCurrentIndex(0);  // 資産
        w.Combo2->setCurrentIndex(0);  // 流動資産
        EXPECT_TRUE(w.Text1->isEnabled());
        w.Text1->setText(u"150,000"_qs);
        w.Command1->click();
        EXPECT_EQ(w.result(), QDialog::Accepted);
        EXPECT_EQ(editor.RowAt(RowNamed(editor, u"普通預金"_qs)).class1, u"資産");
    }
    const QString question = OutsideTheClassTableQuestion({u"旧売上高（税金／売上高）"_qs});
    prompts.expectMessage(question, Icon::Question, Buttons::YesNo, Answer::No, Answer::No);
    editor.Command1->click();
    EXPECT_NE(editor.result(), QDialog::Accepted);
    EXPECT_EQ(ctx.book.accounts[3].name, u"売上高");
    prompts.expectMessage(question, Icon::Question, Buttons::YesNo, Answer::No, Answer::Yes);
    editor.Command1->click();
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    EXPECT_TRUE(prompts.allConsumed());
    EXPECT_EQ(AccountsOutsideTheClassTable(ctx.book.accounts),
              QStringList{u"旧売上高（税金／売上高）"_qs});
}

// Journal rows that name an account the table lacks (a deleted or damaged
// one) start counting for an account only when the user agrees: adding it
// or renaming another to that name asks first.
TEST_F(AccountEditorTest, ANameOrphanedRowsCarryIsTakenOnlyAfterAsking) {
    ctx.book.journal = {
        Row(u"2004/04/01"_qs, u"旅費交通費"_qs, u"150"_qs, u"現金"_qs, u"電車"_qs, u"200404019"_qs),
        Row(u"2004/04/02"_qs, u"消耗品費"_qs, u"80"_qs, u"旅費交通費"_qs, u"戻し"_qs,
            u"200404029"_qs),
    };
    form.journalModel().ResetWith([] {});
    Form2 editor(ctx, form, Form2::Kind::Menu, &form);
    const QString question = OrphanRowsQuestion(u"旅費交通費"_qs, 2);
    prompts.expectMessage(question, Icon::Question, Buttons::YesNo, Answer::No, Answer::No);
    Add(editor, u"931"_qs, u"旅費交通費"_qs, 4, 1, u"0"_qs);
    EXPECT_EQ(RowNamed(editor, u"旅費交通費"_qs), -1);

    // Renaming 消耗品費 to it: its own row goes along, and the two orphans
    // would join; No keeps the old name.
    prompts.expectMessage(
        u"「消耗品費」を使っている仕訳1件の勘定科目名も「旅費交通費」に変更します。よろしいですか？"_qs,
        Icon::Question, Buttons::YesNo, Answer::Yes, Answer::Yes);
    prompts.expectMessage(question, Icon::Question, Buttons::YesNo, Answer::No, Answer::No);
    {
        Form8 w(ctx, editor, RowNamed(editor, u"消耗品費"_qs), &editor);
        w.Text4->setText(u"旅費交通費"_qs);
        w.Command1->click();
        EXPECT_NE(w.result(), QDialog::Accepted);
    }
    EXPECT_GE(RowNamed(editor, u"消耗品費"_qs), 0);

    prompts.expectMessage(question, Icon::Question, Buttons::YesNo, Answer::No, Answer::Yes);
    Add(editor, u"931"_qs, u"旅費交通費"_qs, 4, 1, u"0"_qs);
    EXPECT_GE(RowNamed(editor, u"旅費交通費"_qs), 0);
    EXPECT_TRUE(prompts.allConsumed());
}

// A book whose accounts the statements cannot place says so as it opens.
TEST_F(AccountEditorTest, OpeningABookNamesAccountsOutsideTheClassTable) {
    Book b = SampleBook();
    b.accounts[1].class1 = u"収益"_qs;  // 普通預金 under 収益／流動資産
    b.accounts[1].class2 = u"流動資産"_qs;
    const QString path = TempPath(u"damaged.trvo"_qs);
    ASSERT_EQ(WriteBookFile(b, path).status, BookWriteStatus::Ok);
    ctx.book = Book{};
    ctx.state.Henkou = 0;
    prompts.expectOk(OutsideTheClassTableNotice({u"普通預金（収益／流動資産）"_qs}),
                     Icon::Information);
    ASSERT_TRUE(LoadBook(form, path));
    EXPECT_TRUE(prompts.allConsumed());
    EXPECT_TRUE(OutsideTheClassTableNotice({u"普通預金（収益／流動資産）"_qs})
                    .contains(u"普通預金（収益／流動資産）"));
}

// An account's default 税区分 edited in Form8: the list shows it, the rows
// without a record of their own are classed by it once the editor finishes,
// a rename in the same change keeps it, and 元に戻す takes it back with the
// table. A stored code this program does not know is shown and kept.
TEST_F(AccountEditorTest, TheDefaultTaxCategoryIsEditedShownAndUndone) {
    form.journalModel().ResetWith([this] {
        ctx.book.journal = {Row(u"2024/04/01"_qs, u"消耗品費"_qs, u"3,300"_qs, u"現金"_qs,
                                u"文具"_qs, u"202404019"_qs),
                            Row(u"2024/04/02"_qs, u"現金"_qs, u"11,000"_qs, u"売上高"_qs,
                                u"売上"_qs, u"202404021111"_qs)};
    });
    ctx.tax.accounts.push_back({u"売上高"_qs, u"811"_qs, u"Z9"_qs, 0});  // a newer program's
    const auto classes = [this] {
        TaxReportInputs inputs = TaxReportInputsOf(ctx.book, ctx.tax);
        inputs.refusal.clear();  // the unknown code is left out, not guessed
        const TaxRowClassifier classify = TaxInputsClassifier(ctx.book, inputs);
        QStringList out;
        for (qsizetype i = 0; i < qsizetype(ctx.book.journal.size()); ++i) {
            out.append(TaxCategoryCode(classify(i).category));
        }
        return out;
    };
    EXPECT_EQ(classes()[0], u"P10"_qs);

    Form2 editor(ctx, form, Form2::Kind::Menu, &form);
    const auto taxCell = [&editor](const QString& name) {
        return editor.ListView1->topLevelItem(RowNamed(editor, name))->text(6);
    };
    EXPECT_EQ(editor.ListView1->headerItem()->text(6), u"税区分"_qs);
    EXPECT_EQ(taxCell(u"消耗品費"_qs), u"課税仕入10%（既定）"_qs);
    EXPECT_EQ(taxCell(u"売上高"_qs), u"Z9"_qs);

    // 売上高 renamed: its unknown code goes with it, untouched.
    prompts.expectMessage(
        u"「売上高」を使っている仕訳1件の勘定科目名も「売上」に変更します。よろしいですか？"_qs,
        Icon::Question, Buttons::YesNo, Answer::Yes, Answer::Yes);
    {
        Form8 w(ctx, editor, RowNamed(editor, u"売上高"_qs), &editor);
        EXPECT_EQ(w.Combo4->currentText(), u"Z9"_qs);
        w.Text4->setText(u"売上"_qs);
        w.Command1->click();
    }
    {
        Form8 w(ctx, editor, RowNamed(editor, u"消耗品費"_qs), &editor);
        EXPECT_EQ(w.Combo4->currentText(), u"（既定）"_qs);
        w.Combo4->setCurrentIndex(w.Combo4->findText(u"非課税仕入"_qs));
        w.Command1->click();
    }
    EXPECT_EQ(taxCell(u"消耗品費"_qs), u"非課税仕入"_qs);
    EXPECT_EQ(classes()[0], u"P10"_qs);  // nothing reaches the book before the editor finishes
    editor.Command1->click();
    EXPECT_TRUE(prompts.allConsumed());
    EXPECT_EQ(classes()[0], u"PNT"_qs);
    const std::vector<const AccountTaxRecord*> found = AccountRecordsOf(ctx.book, ctx.tax);
    const int sales = FindAccount(ctx.book, u"売上"_qs);
    ASSERT_GE(sales, 0);
    ASSERT_NE(found[size_t(sales)], nullptr);
    EXPECT_EQ(found[size_t(sales)]->category, u"Z9"_qs);

    form.modosuAction->trigger();
    EXPECT_EQ(FindAccount(ctx.book, u"売上"_qs), -1);
    EXPECT_EQ(classes()[0], u"P10"_qs);
    form.yarinaoshiAction->trigger();
    EXPECT_EQ(classes()[0], u"PNT"_qs);
    // Back to the preset: the record goes.
    Form2 again(ctx, form, Form2::Kind::Menu, &form);
    {
        Form8 w(ctx, again, RowNamed(again, u"消耗品費"_qs), &again);
        EXPECT_EQ(w.Combo4->currentText(), u"非課税仕入"_qs);
        w.Combo4->setCurrentIndex(0);
        w.Command1->click();
    }
    again.Command1->click();
    EXPECT_EQ(classes()[0], u"P10"_qs);
    EXPECT_EQ(ctx.tax.accounts.size(), 1u);
}
