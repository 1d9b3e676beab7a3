// The account change window over the editor's list.
#include <QTreeWidget>

#include "account_windows_fixture.h"
#include "gui/accounts/account_change_window.h"

namespace {
// Row index of a name in the editor's list.
int RowNamed(const Form2& w, const QString& name) {
    for (int i = 0; i < w.RowCount(); ++i) {
        if (w.RowAt(i).name == name) {
            return i;
        }
    }
    return -1;
}
}  // namespace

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
        prompts.expectDialog([&](QDialog& d) {
            auto& w = dynamic_cast<Form8&>(d);
            EXPECT_EQ(w.windowTitle(), u"勘定科目変更");
            EXPECT_EQ(w.position(), RowNamed(editor, c.name) + 1);
            EXPECT_EQ(w.Text4->text(), c.name);
            EXPECT_EQ(w.Text1->text(), c.balance);
            EXPECT_EQ(w.Text1->isEnabled(), c.enabled);
            EXPECT_EQ(w.Combo1->count(), 1);
            EXPECT_EQ(w.Combo2->count(), 1);
            w.Command2->click();
            return w.result();
        });
        editor.Command3->click();
    }
    EXPECT_TRUE(prompts.allConsumed());
}

TEST_F(AccountEditorTest, ChangeAtOnceWritesTheRowBackUnchanged) {
    ctx.book.accounts[1].openingBalance = Currency::FromRaw(1500000005);  // 150,000.0005
    Form2 editor(ctx, form, Form2::Kind::Menu, &form);
    const int at = RowNamed(editor, u"普通預金"_qs);
    const AccountListRow before = editor.RowAt(at);
    Form8 w(ctx, editor, at, &editor);
    w.Command1->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    ASSERT_EQ(editor.RowCount(), 5);
    const AccountListRow after = editor.RowAt(at);
    EXPECT_EQ(after.code, before.code);
    EXPECT_EQ(after.name, before.name);
    EXPECT_EQ(after.class2, before.class2);
    EXPECT_EQ(after.balanceText, before.balanceText);
    EXPECT_EQ(after.balance(), Currency::FromRaw(1500000005));
}

TEST_F(AccountEditorTest, ChangedRowTakesItsPlaceInCodeOrder) {
    Form2 editor(ctx, form, Form2::Kind::Menu, &form);
    Form8 w(ctx, editor, RowNamed(editor, u"現金"_qs), &editor);
    w.Text3->setText(u"700"_qs);
    w.Text4->setText(u"手許現金"_qs);
    w.Text1->setText(u"60000"_qs);
    Leave(w.Text1);
    EXPECT_EQ(w.Text1->text(), u"60,000");
    w.Command1->click();
    EXPECT_EQ(Column(editor, 1), (QStringList{u"普通預金"_qs, u"資本金"_qs, u"手許現金"_qs,
                                              u"売上高"_qs, u"消耗品費"_qs}));
    EXPECT_EQ(editor.RowAt(2).balance(), Currency::FromRaw(60000 * Currency::kScale));
    EXPECT_EQ(ctx.book.accounts[0].name, u"現金");  // the book waits for the editor
}

TEST_F(AccountEditorTest, ChangeRefusals) {
    Form2 editor(ctx, form, Form2::Kind::Menu, &form);
    const int at = RowNamed(editor, u"現金"_qs);
    const QString digits = u"コードは半角数字のみを使って入力してください。"_qs;
    struct Refusal {
        QString code, name, balance, message;
    };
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
        prompts.expectOk(r.message);
        w.Command1->click();
        EXPECT_NE(w.result(), QDialog::Accepted) << r.message.toStdString();
        EXPECT_EQ(editor.RowAt(at).name, u"現金");
    }
}

TEST_F(AccountEditorTest, ChangeAcceptsTheCodeOrNameOfAnotherRow) {
    Form2 editor(ctx, form, Form2::Kind::Menu, &form);
    const QString otherCode = editor.RowAt(RowNamed(editor, u"普通預金"_qs)).code;
    Form8 w(ctx, editor, RowNamed(editor, u"現金"_qs), &editor);
    w.Text3->setText(otherCode);
    w.Text4->setText(u"普通預金"_qs);
    w.Command1->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    int named = 0;
    for (int i = 0; i < editor.RowCount(); ++i) {
        named += editor.RowAt(i).name == u"普通預金" ? 1 : 0;
    }
    EXPECT_EQ(named, 2);
}

// Until the user enters the top-class box, the second level is looked up by
// the position of the box's one item, which stands for the first top class.
TEST_F(AccountEditorTest, ChangeWindowLooksClassesUpByPosition) {
    ctx.book.accounts.push_back(Account{u"借入金"_qs, u"負債"_qs, u"固定負債"_qs, QString(),
                                        u"311"_qs, Currency::FromRaw(0)});
    Form2 editor(ctx, form, Form2::Kind::Menu, &form);
    Form8 w(ctx, editor, RowNamed(editor, u"借入金"_qs), &editor);
    w.Text1->setText(u"700"_qs);
    Enter(w.Combo2);
    EXPECT_EQ(Items(w.Combo2), (QStringList{u"流動資産"_qs, u"固定資産"_qs, u"繰延資産"_qs}));
    EXPECT_EQ(w.Combo1->currentText(), u"負債");
    EXPECT_TRUE(w.Text1->isEnabled());  // "負債" still shows in the top box
    EXPECT_EQ(w.Text1->text(), u"700");
    // Entering the top box lists all six, starts at 資産 and closes the balance.
    Enter(w.Combo1);
    EXPECT_EQ(w.Combo1->count(), 6);
    EXPECT_EQ(w.Combo1->currentText(), u"資産");
    EXPECT_EQ(w.Combo2->count(), 0);
    EXPECT_EQ(w.Text1->text(), u"0");
    EXPECT_FALSE(w.Text1->isEnabled());
    w.Combo1->setCurrentIndex(1);
    Leave(w.Combo1);
    EXPECT_EQ(Items(w.Combo2), (QStringList{u"流動負債"_qs, u"固定負債"_qs}));
    EXPECT_TRUE(w.Text1->isEnabled());
}
