// The account list editor: its list, the refusals, the balance question and
// what finishing writes.
#include <QTreeWidget>

#include "account_windows_fixture.h"
#include "book/amount_text.h"
#include "book/book_file.h"
#include "gui/accounts/account_change_window.h"
#include "gui/widgets/discard_question.h"
#include "gui/widgets/journal_model.h"

using Icon = Prompts::Icon;
using Buttons = Prompts::Buttons;
using Answer = Prompts::Answer;

TEST_F(AccountEditorTest, MenuFormLoadsTheTableWithoutThePlaceholder) {
    ctx.book.accounts.insert(ctx.book.accounts.begin() + 1, Account{});
    prompts.expectDialog([](QDialog& d) {
        auto& w = dynamic_cast<Form2&>(d);
        EXPECT_EQ(w.windowTitle(), u"勘定科目追加");
        EXPECT_FALSE(w.Command1->isHidden());
        EXPECT_TRUE(w.Command5->isHidden());
        EXPECT_TRUE(w.Command7->isHidden());
        // Code-text order: 111, 131, 511, 811, 9.
        EXPECT_EQ(w.RowCount(), 5);
        EXPECT_EQ(w.RowAt(0).name, u"現金");
        EXPECT_EQ(w.RowAt(0).balanceText, u"50,000");
        EXPECT_EQ(w.RowAt(4).code, u"9");
        w.Command2->click();
        return w.result();
    });
    form.kamokuAction->trigger();
    EXPECT_TRUE(prompts.allConsumed());
}

TEST_F(AccountEditorTest, AddsInCodeTextOrderAndClearsTheEntry) {
    ctx.book.resetAccounts();
    Form2 w(ctx, form, Form2::Kind::Menu, &form);
    w.Text1->setText(u"3000"_qs);
    Leave(w.Text1);  // every exit reformats the balance
    EXPECT_EQ(w.Text1->text(), u"3,000");
    Add(w, u"1"_qs, u"現金"_qs, 0, 0, u"100"_qs);
    Add(w, u"10"_qs, u"備品"_qs, 0, 1, u"200"_qs);  // 固定資産 lists third levels
    Add(w, u"2"_qs, u"買掛金"_qs, 1, 0, u"300"_qs);
    EXPECT_EQ(Column(w, 0), (QStringList{u"1"_qs, u"10"_qs, u"2"_qs}));
    EXPECT_EQ(Column(w, 4), (QStringList{QString(), u"有形固定資産"_qs, QString()}));
    EXPECT_EQ(w.Text3->text(), u"");
    EXPECT_EQ(w.Text4->text(), u"");
    EXPECT_EQ(w.Text1->text(), u"0");
    EXPECT_EQ(w.Combo1->currentText(), u"負債");  // the class boxes keep their choice
}

TEST_F(AccountEditorTest, AddRefusals) {
    struct Refusal {
        const char* why;
        QString code, name, balance;
        QString message;
    };
    const QString missing = u"未入力があります。すべて入力してください。"_qs;
    const QString digits = u"コードと金額は半角数字のみを使って入力してください。"_qs;
    const QString taken = u"同じコードならびに勘定科目名は利用できません"_qs;
    const Refusal refusals[] = {
        {"no code", u""_qs, u"小口現金"_qs, u"1"_qs, missing},
        {"no name", u"112"_qs, u""_qs, u"1"_qs, missing},
        {"no balance", u"112"_qs, u"小口現金"_qs, u""_qs, missing},
        {"letters in the code", u"11a"_qs, u"小口現金"_qs, u"1"_qs, digits},
        {"a sign in the code", u"-12"_qs, u"小口現金"_qs, u"1"_qs, digits},
        {"letters in the balance", u"112"_qs, u"小口現金"_qs, u"1x"_qs, digits},
        {"code taken", u"111"_qs, u"小口現金"_qs, u"1"_qs, taken},
        {"name taken", u"112"_qs, u"現金"_qs, u"1"_qs, taken},
        {"balance out of range", u"112"_qs, u"小口現金"_qs, u"99999999999999999"_qs,
         u"期首残高の金額が大きすぎます。"_qs},
    };
    for (const Refusal& r : refusals) {
        Form2 w(ctx, form, Form2::Kind::Menu, &form);
        prompts.expectOk(r.message);
        Add(w, r.code, r.name, 0, 0, r.balance);
        EXPECT_TRUE(prompts.allConsumed()) << r.why;
        EXPECT_EQ(w.RowCount(), 5) << r.why;
        EXPECT_EQ(w.Text3->text(), r.code) << r.why;  // the fields keep what was typed
        EXPECT_EQ(w.Text1->text(), r.balance) << r.why;
    }
}

TEST_F(AccountEditorTest, BalanceQuestionNamesTheLargerSide) {
    struct Case {
        qint64 assets, liabilities, capital;
        QString question;
    };
    const QString note =
        u"（新規作成時は前期利益が反映されていないので繰越利益等を確認してください。）"_qs;
    const Case cases[] = {
        {500, 300, 100,
         u"借方（資産）が貸方（負債・資本）より100円多く貸借が一致していませんが、更新しますか？\r\n"_qs +
             note},
        {300, 500, 0,
         u"貸方（負債・資本）が借方（資産）より200円多く貸借が一致していませんが、更新しますか？\r\n "_qs +
             note},
    };
    for (const Case& c : cases) {
        ctx.book.accounts = {MakeAccount(u"現金", u"資産", u"流動資産", "111", c.assets),
                             MakeAccount(u"借入金", u"負債", u"固定負債", "311", c.liabilities),
                             MakeAccount(u"資本金", u"資本", u"資本金", "511", c.capital),
                             MakeAccount(u"売上高", u"収益", u"売上高", "811", 0)};
        const std::vector<Account> before = ctx.book.accounts;
        Form2 w(ctx, form, Form2::Kind::Menu, &form);
        w.RemoveRow(3);
        // No: the window stays with its list, the book is untouched.
        prompts.expectMessage(c.question, Icon::None, Buttons::YesNo, Answer::Yes, Answer::No);
        w.Command1->click();
        EXPECT_EQ(w.result(), 0);
        EXPECT_EQ(w.RowCount(), 3);
        EXPECT_EQ(ctx.book.accounts.size(), before.size());
        EXPECT_EQ(ctx.state.Henkou, 0);
        // Yes: the table becomes the list.
        prompts.expectMessage(c.question, Icon::None, Buttons::YesNo, Answer::Yes, Answer::Yes);
        w.Command1->click();
        EXPECT_EQ(w.result(), QDialog::Accepted);
        ASSERT_EQ(ctx.book.accounts.size(), 3u);
        EXPECT_EQ(ctx.book.accounts[1].name, u"借入金");
        EXPECT_EQ(ctx.book.accounts[1].openingBalance, Yen(c.liabilities));
        EXPECT_EQ(Items(form.Combo2), (QStringList{u"現金"_qs, u"借入金"_qs, u"資本金"_qs}));
        EXPECT_EQ(ctx.state.Henkou, 1);
        ctx.state.Henkou = 0;
    }
}

TEST_F(AccountEditorTest, FinishingWithAnEmptyListLeavesThePlaceholder) {
    Form2 w(ctx, form, Form2::Kind::Menu, &form);
    while (w.RowCount() > 0) {
        w.RemoveRow(0);
    }
    w.Command1->click();  // nothing on either side: no question
    ASSERT_EQ(ctx.book.accounts.size(), 1u);
    EXPECT_TRUE(ctx.book.accounts[0].isPlaceholder());
    EXPECT_EQ(ctx.book.accounts[0].openingBalance, Currency());
    for (QComboBox* box : {form.Combo1, form.Combo2, form.Combo3}) {
        EXPECT_EQ(Items(box), QStringList{QString()});
    }
    EXPECT_EQ(ctx.state.Henkou, 1);
}

// キャンセル, Esc and the close box ask before the additions are thrown
// away (Esc presses meant for the input method closed the window); No keeps
// the window and the list.
TEST_F(AccountEditorTest, CancelAfterAdditionsAsksThenChangesNothing) {
    const QStringList boxes = Items(form.Combo1);
    {
        Form2 w(ctx, form, Form2::Kind::Menu, &form);
        ASSERT_TRUE(ShownActive(&w));
        QTest::keyClick(&w, Qt::Key_Escape);  // nothing added yet: closes at once
        EXPECT_FALSE(w.isVisible());
        EXPECT_TRUE(prompts.allConsumed());
    }
    Form2 w(ctx, form, Form2::Kind::Menu, &form);
    ASSERT_TRUE(ShownActive(&w));
    Add(w, u"112"_qs, u"小口現金"_qs, 0, 0, u"10"_qs);
    Add(w, u"121"_qs, u"当座預金"_qs, 0, 0, u"20"_qs);
    for (int i = 0; i < 4; ++i) {
        prompts.expectMessage(DiscardEditsQuestion(), Icon::Question, Buttons::YesNo, Answer::No,
                              Answer::No);
        QTest::keyClick(w.Text4, Qt::Key_Escape);
    }
    EXPECT_TRUE(prompts.allConsumed());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.RowCount(), 7);
    prompts.expectMessage(DiscardEditsQuestion(), Icon::Question, Buttons::YesNo, Answer::No,
                          Answer::No);
    w.close();
    EXPECT_TRUE(w.isVisible());
    prompts.expectMessage(DiscardEditsQuestion(), Icon::Question, Buttons::YesNo, Answer::No,
                          Answer::Yes);
    w.Command2->click();
    EXPECT_TRUE(prompts.allConsumed());
    EXPECT_EQ(w.result(), QDialog::Rejected);
    EXPECT_EQ(ctx.book.accounts.size(), 5u);
    EXPECT_EQ(Items(form.Combo1), boxes);
    EXPECT_EQ(ctx.state.Henkou, 0);
}

TEST_F(AccountEditorTest, DeleteAsksAndRefusesAccountsTheJournalUses) {
    ctx.book.journal.push_back(Row(u"2004/04/01"_qs, u"消耗品費"_qs, u"3,000"_qs, u"現金"_qs,
                                   u"コピー用紙"_qs, u"200404019"_qs));
    Form2 w(ctx, form, Form2::Kind::Menu, &form);
    w.ListView1->setCurrentItem(w.ListView1->topLevelItem(0));  // 現金
    prompts.expectMessage(u"現金を削除してもよろしいでしょうか"_qs, Icon::None, Buttons::YesNo,
                          Answer::Yes, Answer::Yes);
    prompts.expectOk(u"現金は仕訳で使用されているので削除できません"_qs, Icon::Error);
    w.Command6->click();
    EXPECT_EQ(w.RowCount(), 5);

    w.ListView1->setCurrentItem(w.ListView1->topLevelItem(1));  // 普通預金
    prompts.expectMessage(u"普通預金を削除してもよろしいでしょうか"_qs, Icon::None, Buttons::YesNo,
                          Answer::Yes, Answer::No);
    w.Command6->click();
    EXPECT_EQ(w.RowCount(), 5);
    prompts.expectMessage(u"普通預金を削除してもよろしいでしょうか"_qs, Icon::None, Buttons::YesNo,
                          Answer::Yes, Answer::Yes);
    w.Command6->click();
    EXPECT_EQ(Column(w, 1), (QStringList{u"現金"_qs, u"資本金"_qs, u"売上高"_qs, u"消耗品費"_qs}));

    while (w.RowCount() > 0) {
        w.RemoveRow(0);
    }
    prompts.expectOk(u"リストから削除したいアイテムを選択してください。"_qs);
    w.Command6->click();
    prompts.expectOk(u"リストから変更したいアイテムを選択してください。"_qs);
    w.Command3->click();
    EXPECT_EQ(ctx.book.accounts.size(), 5u);  // all of it on the list only
}

// Opening and finishing the editor must not round an opening balance the book
// holds with a fraction to the whole units the list shows.
TEST_F(AccountEditorTest, FinishingKeepsStoredFractions) {
    ctx.book.accounts[0].openingBalance = Currency::FromRaw(500005000);  // 50,000.5
    ctx.book.accounts[2].openingBalance = Currency::FromRaw(500005000) + Yen(150000);
    Form2 w(ctx, form, Form2::Kind::Menu, &form);
    EXPECT_EQ(w.RowAt(0).balanceText, u"50,001");
    w.Command1->click();
    EXPECT_EQ(ctx.book.accounts[0].openingBalance, Currency::FromRaw(500005000));
}

// Account names are the journal's keys: through 追加 and through 変更 a name
// with blanks at either end, made of blanks or borne by another account is
// refused, and what is accepted comes back the same from the book file.
TEST_F(AccountEditorTest, AccountNamesAreKeysThroughAddChangeSaveAndLoad) {
    const QString missing = u"未入力があります。すべて入力してください。"_qs;
    const QString blanks = u"勘定科目名の先頭と末尾に空白は使えません。"_qs;
    struct Case {
        const char* why;
        QString name;
        QString addMessage, changeMessage;  // empty: accepted
    };
    const Case cases[] = {
        {"trailing half-width blank", u"現金 "_qs, blanks, blanks},
        {"trailing full-width blank", u"現金　"_qs, blanks, blanks},
        {"leading full-width blank", u"　小口現金"_qs, blanks, blanks},
        {"leading half-width blank", u" 小口現金"_qs, blanks, blanks},
        {"half-width blanks only", u"   "_qs, missing, missing},
        {"full-width blank only", u"　"_qs, missing, missing},
        {"another account's name", u"資本金"_qs, u"同じコードならびに勘定科目名は利用できません"_qs,
         u"同じ勘定科目名は利用できません"_qs},
        {"a blank inside", u"小口 現金"_qs, {}, {}},
        {"full-width blank inside", u"定期　預金"_qs, {}, {}},
    };
    QString changed = u"普通預金"_qs;  // the row 変更 is tried on
    int code = 120;
    for (const Case& c : cases) {
        for (const bool viaChange : {false, true}) {
            const std::string why = std::string(c.why) + (viaChange ? " (変更)" : " (追加)");
            const QString message = viaChange ? c.changeMessage : c.addMessage;
            // An accepted name stays taken: 変更 tries a name of its own.
            const QString name = viaChange && message.isEmpty() ? c.name + u"2"_qs : c.name;
            Form2 editor(ctx, form, Form2::Kind::Menu, &form);
            if (!message.isEmpty()) {
                prompts.expectOk(message);
            }
            if (viaChange) {
                Form8 w(ctx, editor, RowNamed(editor, changed), &editor);
                w.Text4->setText(name);
                w.Command1->click();
                EXPECT_EQ(w.result() == QDialog::Accepted, message.isEmpty()) << why;
                if (message.isEmpty()) {
                    changed = name;
                }
            } else {
                Add(editor, QString::number(++code), name, 0, 0, u"0"_qs);
            }
            EXPECT_TRUE(prompts.allConsumed()) << why;
            if (message.isEmpty()) {
                EXPECT_TRUE(Column(editor, 1).contains(name)) << why;
                editor.Command1->click();
                ASSERT_EQ(editor.result(), QDialog::Accepted) << why;
            }
            EXPECT_EQ(Column(editor, 1).count(u"現金"_qs), 1) << why;
        }
    }
    const QString path = TempPath(u"names.trvo"_qs);
    ASSERT_EQ(WriteBookFile(ctx.book, path).status, BookWriteStatus::Ok);
    const BookReadResult read = ReadBookFile(path);
    ASSERT_EQ(read.status, BookReadStatus::Ok);
    QStringList before, after;
    for (const Account& a : ctx.book.accounts) {
        before.push_back(a.name);
    }
    for (const Account& a : read.book.accounts) {
        after.push_back(a.name);
    }
    EXPECT_EQ(after, before);
    EXPECT_EQ(after.removeDuplicates(), 0);
    EXPECT_TRUE(after.contains(u"小口 現金"_qs));
    EXPECT_TRUE(after.contains(u"定期　預金"_qs));
    EXPECT_TRUE(after.contains(u"定期　預金2"_qs));  // the last change of 普通預金
}

// Renaming an account that journal rows use renames those rows when the
// editor finishes, after a question naming how many rows change.
TEST_F(AccountEditorTest, RenameCarriesTheJournalRowsAlong) {
    ctx.book.journal = {
        Row(u"2004/04/01"_qs, u"消耗品費"_qs, u"3,000"_qs, u"現金"_qs, u"用紙"_qs, u"200404019"_qs),
        Row(u"2004/04/02"_qs, u"現金"_qs, u"9,000"_qs, u"売上高"_qs, u"売上"_qs, u"20040402111"_qs),
        Row(u"2004/04/03"_qs, u"普通預金"_qs, u"1,000"_qs, u"資本金"_qs, u"増資"_qs,
            u"20040403131"_qs),
    };
    form.journalModel().ResetWith([] {});
    auto rename = [&](Form2& editor, const QString& from, const QString& to) {
        Form8 w(ctx, editor, RowNamed(editor, from), &editor);
        w.Text4->setText(to);
        w.Command1->click();
        return w.result() == QDialog::Accepted;
    };
    auto question = [](const QString& from, int rows, const QString& to) {
        return u"「"_qs + from + u"」を使っている仕訳"_qs + QString::number(rows) +
               u"件の勘定科目名も「"_qs + to + u"」に変更します。よろしいですか？"_qs;
    };
    auto journalNames = [&] {
        QStringList names;
        for (const JournalEntry& e : ctx.book.journal) {
            names << e.debitAccount << e.creditAccount;
        }
        return names;
    };
    const QStringList original = journalNames();
    {
        // No to the question: the window stays, the list and the journal keep the name.
        Form2 editor(ctx, form, Form2::Kind::Menu, &form);
        prompts.expectMessage(question(u"現金"_qs, 2, u"手許現金"_qs), Icon::Question,
                              Buttons::YesNo, Answer::Yes, Answer::No);
        EXPECT_FALSE(rename(editor, u"現金"_qs, u"手許現金"_qs));
        EXPECT_GE(RowNamed(editor, u"現金"_qs), 0);
        // Yes, then キャンセル of the editor: the journal is untouched.
        prompts.expectMessage(question(u"現金"_qs, 2, u"手許現金"_qs), Icon::Question,
                              Buttons::YesNo, Answer::Yes, Answer::Yes);
        EXPECT_TRUE(rename(editor, u"現金"_qs, u"手許現金"_qs));
        prompts.expectMessage(DiscardEditsQuestion(), Icon::Question, Buttons::YesNo, Answer::No,
                              Answer::Yes);
        editor.Command2->click();
        EXPECT_EQ(journalNames(), original);
        EXPECT_EQ(ctx.book.accounts[0].name, u"現金");
    }
    {
        // Two renames of one account, one of another, and a delete of the
        // renamed account, which the journal still uses.
        Form2 editor(ctx, form, Form2::Kind::Menu, &form);
        prompts.expectMessage(question(u"現金"_qs, 2, u"手許現金"_qs), Icon::Question,
                              Buttons::YesNo, Answer::Yes, Answer::Yes);
        EXPECT_TRUE(rename(editor, u"現金"_qs, u"手許現金"_qs));
        prompts.expectMessage(question(u"手許現金"_qs, 2, u"小口現金"_qs), Icon::Question,
                              Buttons::YesNo, Answer::Yes, Answer::Yes);
        EXPECT_TRUE(rename(editor, u"手許現金"_qs, u"小口現金"_qs));
        prompts.expectMessage(question(u"普通預金"_qs, 1, u"当座預金"_qs), Icon::Question,
                              Buttons::YesNo, Answer::Yes, Answer::Yes);
        EXPECT_TRUE(rename(editor, u"普通預金"_qs, u"当座預金"_qs));
        editor.ListView1->setCurrentItem(
            editor.ListView1->topLevelItem(RowNamed(editor, u"小口現金"_qs)));
        prompts.expectMessage(u"小口現金を削除してもよろしいでしょうか"_qs, Icon::None,
                              Buttons::YesNo, Answer::Yes, Answer::Yes);
        prompts.expectOk(u"小口現金は仕訳で使用されているので削除できません"_qs, Icon::Error);
        editor.Command6->click();
        EXPECT_TRUE(prompts.allConsumed());
        EXPECT_EQ(journalNames(), original);  // nothing before the editor finishes
        editor.Command1->click();
        ASSERT_EQ(editor.result(), QDialog::Accepted);
    }
    EXPECT_EQ(journalNames(), (QStringList{u"消耗品費"_qs, u"小口現金"_qs, u"小口現金"_qs,
                                           u"売上高"_qs, u"当座預金"_qs, u"資本金"_qs}));
    EXPECT_EQ(form.journalModel().index(1, JournalModel::DebitAccount).data().toString(),
              u"小口現金");
}

// The 残高 column is sized to what the list has room for: wide enough for the
// ordinary balances, loaded or added, every digit of them in sight; a rare
// giant (a 15-digit 期首残高) is shortened with "…" and shows whole in its
// tooltip instead of pushing the other balances' digits out of view.
TEST_F(AccountEditorTest, BalanceColumnFitsTheListAndShortensTheRareGiant) {
    ctx.book.accounts[0].openingBalance = Yen(900000000000000);
    ctx.book.accounts[1].openingBalance = Yen(3462000);
    Form2 w(ctx, form, Form2::Kind::Menu, &form);
    ASSERT_TRUE(ShownActive(&w));
    QTreeWidget* list = w.ListView1;
    const QFontMetrics metrics = list->fontMetrics();
    auto wholeInSight = [&](int row) {
        const QModelIndex cell = list->model()->index(row, 5);
        const QRect rect = list->visualRect(cell);
        return list->viewport()->rect().contains(rect) &&
               rect.width() > metrics.horizontalAdvance(cell.data().toString());
    };
    const int bank = RowNamed(w, u"普通預金"_qs);
    EXPECT_EQ(w.RowAt(bank).balanceText, u"3,462,000");
    EXPECT_TRUE(wholeInSight(bank));
    const int cash = RowNamed(w, u"現金"_qs);
    EXPECT_FALSE(wholeInSight(cash));
    EXPECT_EQ(list->topLevelItem(cash)->toolTip(5), u"900,000,000,000,000");
    EXPECT_EQ(w.RowAt(cash).balanceText, u"900,000,000,000,000");  // kept whole

    Add(w, u"112"_qs, u"小口現金"_qs, 0, 0, u"-80,000,000"_qs);
    ASSERT_EQ(w.RowCount(), 6);
    EXPECT_TRUE(wholeInSight(RowNamed(w, u"小口現金"_qs)));
    EXPECT_TRUE(wholeInSight(RowNamed(w, u"普通預金"_qs)));
}
