// The 振替伝票 window over the main window: typed with the keyboard alone,
// refused while it does not balance, corrected and deleted as one voucher.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "gui/app/main_window_fixture.h"
#include "gui/journal/voucher_window.h"
#include "gui/widgets/journal_model.h"
#include "gui/widgets/journal_search_row.h"
#include "gui/widgets/tax_category_box.h"
#include "journal/voucher.h"

using Icon = Prompts::Icon;
using Buttons = Prompts::Buttons;
using Answer = Prompts::Answer;

namespace {

class VoucherWindowTest : public MainWindowTest {
  protected:
    VoucherWindowTest() {
        ctx.book = SampleBook();
        form.journalModel().ResetWith([this] {
            ctx.book.journal = {Row(u"2004/04/01"_qs, u"消耗品費"_qs, u"3,000"_qs, u"現金"_qs,
                                    u"文具"_qs, u"200404019"_qs)};
            ctx.book.journal.setVoucher(
                0, ctx.vouchers.registry.addRow(ctx.vouchers.registry.takeNumber()));
        });
        form.RefillAccountBoxes();
    }

    // Enter in the widget that has the keyboard, as the user presses it.
    static void Enter() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }
    // Types into the cell that has the keyboard: digits as keys, other text as
    // the input method commits it.
    static void Type(const QString& text) {
        QWidget* w = QApplication::focusWidget();
        bool ascii = true;
        for (QChar c : text) {
            ascii = ascii && c.unicode() < 0x80;
        }
        if (ascii) {
            QTest::keyClicks(w, text);
        } else {
            CommitText(w, text);
        }
    }
    // What the list shows of each row: 伝票番号, 借方, 借方金額, 貸方, 適用.
    QStringList ListRows() const {
        QStringList out;
        const QAbstractItemModel* m = form.ListView1->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList cells;
            for (int c : {int(JournalModel::VoucherNumber), int(JournalModel::DebitAccount),
                          int(JournalModel::DebitAmount), int(JournalModel::CreditAccount),
                          int(JournalModel::Description)}) {
                cells.push_back(m->index(r, c).data().toString());
            }
            out.push_back(cells.join(u'|'));
        }
        return out;
    }
    // Opens the window as the user does, and lets `drive` work it.
    void OpenWith(const std::function<void()>& open,
                  const std::function<void(VoucherWindow&)>& drive) {
        prompts.expectDialog([&](QDialog& d) {
            auto& w = dynamic_cast<VoucherWindow&>(d);
            EXPECT_TRUE(ShownActive(&w));
            drive(w);
            return w.result();
        });
        open();
        EXPECT_TRUE(prompts.allConsumed());
    }
};

TEST_F(VoucherWindowTest, OpenedFromTheShortcutTheMenuAndTheToolbar) {
    ShowActive();
    int opened = 0;
    auto count = [&](VoucherWindow& w) {
        EXPECT_EQ(w.NumberLabel->text(), u"（新規）");
        ++opened;
    };
    OpenWith([this] { QTest::keyClick(form.Text1, Qt::Key_J, Qt::ControlModifier); }, count);
    OpenWith([this] { form.furikaeAction->trigger(); }, count);
    OpenWith([this] { form.OnToolbarButton(u"振替伝票"_qs); }, count);
    EXPECT_EQ(opened, 3);
}

TEST_F(VoucherWindowTest, TypedWithTheKeyboardAloneAndRegisteredAsOneVoucher) {
    OpenWith([this] { form.furikaeAction->trigger(); },
             [&](VoucherWindow& w) {
                 EXPECT_EQ(QApplication::focusWidget(), w.Text1);
                 // Tab from the date goes to the first cell too, never to the
                 // 決算整理 box a conversion's Space would tick; that box
                 // comes after the last line.
                 QTest::keyClick(w.Text1, Qt::Key_Tab);
                 EXPECT_EQ(QApplication::focusWidget(), w.line(0).debitAccount);
                 w.line(w.lineCount() - 1).taxCategory->setFocus();
                 QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                 EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(w.Check1));
                 w.Text1->setFocus();
                 Type(u"2004/04/10"_qs);
                 Enter();
                 EXPECT_EQ(QApplication::focusWidget(), w.line(0).debitAccount);
                 Type(u"普通預金"_qs);
                 Enter();
                 Type(u"99560"_qs);
                 Enter();
                 // Leaving the amount reformats it; the totals follow every key.
                 EXPECT_EQ(w.line(0).debitAmount->text(), u"99,560");
                 EXPECT_EQ(w.DebitTotal->text(), u"99,560");
                 Type(u"売上高"_qs);
                 Enter();
                 Type(u"100000"_qs);
                 Enter();
                 EXPECT_EQ(w.Difference->text(), u"440");
                 Type(u"A社 入金"_qs);
                 Enter();
                 // The second line: a debit side only.
                 EXPECT_EQ(QApplication::focusWidget(), w.line(1).debitAccount);
                 Type(u"消耗品費"_qs);
                 Enter();
                 Type(u"440"_qs);
                 Enter();
                 Enter();
                 Enter();
                 // Reaching the empty 適用 brings the line above's, ready to be typed over.
                 EXPECT_EQ(QApplication::focusWidget(), w.line(1).description);
                 EXPECT_EQ(w.line(1).description->text(), u"A社 入金");
                 EXPECT_EQ(w.line(1).description->selectedText(), u"A社 入金");
                 Type(u"振込手数料"_qs);
                 EXPECT_EQ(w.Difference->text(), u"0");
                 QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
                 // Registered; the window waits for the next voucher, the date kept.
                 EXPECT_EQ(w.Text1->text(), u"2004/04/10");
                 EXPECT_TRUE(w.line(0).debitAccount->currentText().isEmpty());
                 EXPECT_EQ(w.DebitTotal->text(), u"0");
                 QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
             });
    EXPECT_EQ(ListRows(), (QStringList{u"1|消耗品費|3,000|現金|文具"_qs,
                                       u"2|普通預金|99,560|売上高|A社 入金"_qs,
                                       u"2|消耗品費|440|売上高|振込手数料"_qs}));
    EXPECT_EQ(ctx.state.Henkou, 1);
    // Marked as one: the voucher's two rows share a tint and a tip, the single row has neither.
    const QAbstractItemModel* m = form.ListView1->model();
    EXPECT_FALSE(m->index(0, 0).data(Qt::BackgroundRole).isValid());
    EXPECT_TRUE(m->index(1, 0).data(Qt::BackgroundRole).isValid());
    EXPECT_EQ(m->index(2, JournalModel::VoucherNumber).data(Qt::ToolTipRole).toString(),
              u"振替伝票 2");
}

TEST_F(VoucherWindowTest, AccountCodesTypedInTheCellsNameTheirAccounts) {
    OpenWith([this] { form.furikaeAction->trigger(); },
             [&](VoucherWindow& w) {
                 Type(u"2004/04/11"_qs);
                 Enter();
                 // 131 is 普通預金's code: Enter takes the account it names.
                 Type(u"131"_qs);
                 Enter();
                 EXPECT_EQ(w.line(0).debitAccount->currentText(), u"普通預金");
                 Type(u"5000"_qs);
                 Enter();
                 // Left by Tab, a code is named too.
                 Type(u"811"_qs);
                 QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                 EXPECT_EQ(w.line(0).creditAccount->currentText(), u"売上高");
                 Type(u"5000"_qs);
                 Enter();
                 Type(u"店頭売上"_qs);
                 // A code typed last and never left is taken at 登録: 111 is 現金.
                 w.line(1).debitAccount->setFocus();
                 Type(u"111"_qs);
                 w.line(1).debitAmount->setText(u"100"_qs);
                 w.line(1).creditAccount->setEditText(u"811"_qs);
                 w.line(1).creditAmount->setText(u"100"_qs);
                 w.line(1).description->setText(u"現金売上"_qs);
                 w.OnRegister();
             });
    EXPECT_EQ(ListRows(),
              (QStringList{u"1|消耗品費|3,000|現金|文具"_qs, u"2|普通預金|5,000|売上高|店頭売上"_qs,
                           u"2|現金|100|売上高|現金売上"_qs}));
}

TEST_F(VoucherWindowTest, RefusedWhileItDoesNotBalanceOrALineLacksItsParts) {
    OpenWith(
        [this] { form.furikaeAction->trigger(); },
        [&](VoucherWindow& w) {
            Voucher v{u"2004/04/10"_qs,
                      {{u"普通預金"_qs, u"1,000"_qs, u"売上高"_qs, u"900"_qs, u"a"_qs},
                       {u"消耗品費"_qs, QString(), QString(), QString(), u"b"_qs}}};
            w.SetVoucher(v);
            prompts.expectOk(u"2行目: 借方の金額を入力してください。\r\n"_qs);
            w.Command1->click();
            w.line(1).debitAmount->setText(u"50"_qs);
            EXPECT_EQ(w.Difference->text(), u"150");
            prompts.expectOk(TotalsDifferMessage(*Currency::FromUnits(150)) + u"\r\n"_qs);
            w.Command1->click();
            // What was typed is not dropped without asking; No keeps it.
            const QString question = u"入力した内容は反映されません。閉じてよろしいですか？"_qs;
            prompts.expectMessage(question, Icon::Question, Buttons::YesNo, Answer::No, Answer::No);
            QTest::keyClick(w.line(0).description, Qt::Key_Escape);
            EXPECT_TRUE(w.isVisible());
            prompts.expectMessage(question, Icon::Question, Buttons::YesNo, Answer::No,
                                  Answer::Yes);
            w.Command4->click();
            EXPECT_FALSE(w.isVisible());
        });
    EXPECT_EQ(ctx.book.journal.size(), 1u);
    EXPECT_EQ(ctx.state.Henkou, 0);
}

TEST_F(VoucherWindowTest, CorrectedAndDeletedAsAUnitFromAnyOfItsRows) {
    OpenWith(
        [this] { form.furikaeAction->trigger(); },
        [&](VoucherWindow& w) {
            w.SetVoucher({u"2004/04/10"_qs,
                          {{u"普通預金"_qs, u"99,560"_qs, u"売上高"_qs, u"100,000"_qs, u"入金"_qs},
                           {u"消耗品費"_qs, u"440"_qs, QString(), QString(), u"手数料"_qs}}});
            w.Command1->click();
            w.Command4->click();
        });
    ASSERT_EQ(ListRows().size(), 3);
    // 選択項目編集 on the voucher's second row opens the voucher with its lines.
    form.ListView1->selectRow(2);
    OpenWith([this] { form.Command6->click(); },
             [&](VoucherWindow& w) {
                 EXPECT_EQ(w.NumberLabel->text(), u"2");
                 EXPECT_EQ(w.line(1).debitAmount->text(), u"440");
                 EXPECT_EQ(w.line(1).creditAccount->currentText(), QString());
                 // A long name shown from its start, not scrolled to its end.
                 EXPECT_EQ(w.line(0).debitAccount->lineEdit()->cursorPosition(), 0);
                 w.line(0).debitAmount->setText(u"99,340"_qs);
                 w.line(1).debitAmount->setText(u"660"_qs);
                 w.Command1->click();
             });
    EXPECT_EQ(ListRows(),
              (QStringList{u"1|消耗品費|3,000|現金|文具"_qs, u"2|普通預金|99,340|売上高|入金"_qs,
                           u"2|消耗品費|660|売上高|手数料"_qs}));
    // Deleting asks once and takes every row; a No keeps them.
    form.ListView1->selectRow(1);
    const QString question =
        u"この振替伝票（伝票番号 2）の行をすべて削除してもよろしいでしょうか"_qs;
    OpenWith([this] { form.Command6->click(); },
             [&](VoucherWindow& w) {
                 prompts.expectMessage(question, Icon::Question, Buttons::YesNo, Answer::Yes,
                                       Answer::No);
                 w.Command2->click();
                 EXPECT_EQ(ctx.book.journal.size(), 3u);
                 prompts.expectMessage(question, Icon::Question, Buttons::YesNo, Answer::Yes,
                                       Answer::Yes);
                 w.Command2->click();
             });
    EXPECT_EQ(ListRows(), (QStringList{u"1|消耗品費|3,000|現金|文具"_qs}));
    // The next voucher never takes the deleted one's number.
    EXPECT_EQ(ctx.vouchers.registry.takeNumber(), 3);
}

TEST_F(VoucherWindowTest, ARowOfItsOwnIsCorrectedInTheCorrectionWindow) {
    form.ListView1->selectRow(0);
    prompts.expectDialog([](QDialog& d) {
        EXPECT_EQ(d.objectName(), u"Form7");
        return int(QDialog::Rejected);
    });
    form.Command6->click();
    EXPECT_TRUE(prompts.allConsumed());
}

TEST_F(VoucherWindowTest, TheSearchRowFindsAVoucherByItsNumber) {
    OpenWith(
        [this] { form.furikaeAction->trigger(); },
        [&](VoucherWindow& w) {
            w.SetVoucher({u"2004/04/10"_qs,
                          {{u"普通預金"_qs, u"99,560"_qs, u"売上高"_qs, u"100,000"_qs, u"入金"_qs},
                           {u"消耗品費"_qs, u"440"_qs, QString(), QString(), u"手数料"_qs}}});
            w.Command1->click();
            w.Command4->click();
        });
    QLineEdit* box = form.SearchRow->SearchVoucher;
    // Typed as the number fields take it: full-width digits read as half-width.
    box->setText(u"２"_qs);
    EXPECT_EQ(ListRows(), (QStringList{u"2|普通預金|99,560|売上高|入金"_qs,
                                       u"2|消耗品費|440|売上高|手数料"_qs}));
    box->setText(u"1"_qs);
    EXPECT_EQ(ListRows(), (QStringList{u"1|消耗品費|3,000|現金|文具"_qs}));
    // A number no voucher has finds nothing; an empty box finds all.
    box->setText(u"9"_qs);
    EXPECT_TRUE(ListRows().isEmpty());
    box->clear();
    EXPECT_EQ(ListRows().size(), 3);
}

}  // namespace
