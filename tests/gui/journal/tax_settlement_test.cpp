// 消費税の決算仕訳 from the 仕訳 menu: the year's tax worked out by the book's
// method, the accounts it needs added after asking, and the 振替伝票 window
// opened with the entry for the user to confirm with 登録.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "gui/app/main_window_fixture.h"
#include "gui/journal/voucher_window.h"
#include "gui/widgets/journal_model.h"
#include "journal/voucher.h"
#include "ledger/find_account.h"

using Icon = Prompts::Icon;
using Buttons = Prompts::Buttons;
using Answer = Prompts::Answer;

namespace {

class TaxSettlementTest : public MainWindowTest {
  protected:
    // SampleBook's shop (3月期末) in 2024/04–2025/03: sales of 110,000 (売上高
    // 課税売上10%) and purchases of 55,000 (消耗品費 課税仕入10%); with
    // 税抜経理, 10,500 and 5,000 entered by hand in the provisional accounts.
    void UseBook(TaxAccounting accounting) {
        ctx.book = SampleBook();
        ctx.book.accounts.push_back(MakeAccount(u"仮払消費税", u"資産", u"流動資産", "147", 0));
        ctx.book.accounts.push_back(MakeAccount(u"仮受消費税", u"負債", u"流動負債", "219", 0));
        form.journalModel().ResetWith([this, accounting] {
            ctx.book.journal = {
                Row(u"2024/04/10"_qs, u"現金"_qs, u"110,000"_qs, u"売上高"_qs, u"売上"_qs,
                    u"20240410111"_qs),
                Row(u"2024/05/10"_qs, u"消耗品費"_qs, u"55,000"_qs, u"現金"_qs, u"備品"_qs,
                    u"202405109"_qs),
            };
            if (accounting == TaxAccounting::Exclusive) {
                ctx.book.journal.push_back(Row(u"2024/04/10"_qs, u"現金"_qs, u"10,500"_qs,
                                               u"仮受消費税"_qs, u"消費税"_qs, u"20240410111"_qs));
                ctx.book.journal.push_back(Row(u"2024/05/10"_qs, u"仮払消費税"_qs, u"5,000"_qs,
                                               u"現金"_qs, u"消費税"_qs, u"202405109"_qs));
            }
        });
        ctx.tax.clear();
        ctx.tax.accounting = accounting;
        form.RefillAccountBoxes();
    }
    static QStringList Cells(const VoucherWindow& w) {
        QStringList out;
        for (int i = 0; i < w.lineCount(); ++i) {
            const VoucherWindow::LineCells& l = w.line(i);
            const QString line = l.debitAccount->currentText() + u' ' + l.debitAmount->text() +
                                 u'|' + l.creditAccount->currentText() + u' ' +
                                 l.creditAmount->text() + u'|' + l.description->text();
            if (line != u" | |"_qs) {
                out.append(line);
            }
        }
        return out;
    }
    QStringList JournalRows() const {
        QStringList out;
        for (size_t i = 0; i < ctx.book.journal.size(); ++i) {
            const JournalEntry e = ctx.book.journal.entry(i);
            out.append(e.date + u'|' + e.debitAccount + u'|' + e.debitAmount + u'|' +
                       e.creditAccount);
        }
        return out;
    }
};

// Worked by hand: ① 100,000, ② 7,800, ④ 55,000 × 7.8/110 = 3,900, ⑨ 3,900,
// ⑳ 3,900 × 22/78 = 1,100: 5,000 for the year.
TEST_F(TaxSettlementTest, TheVoucherIsOfferedForEitherAccountingAndPostedOnlyByRegistering) {
    struct Case {
        TaxAccounting accounting;
        QString question;
        QStringList cells;
        QStringList posted;  // the rows 登録 adds
    };
    const Case cases[] = {
        {TaxAccounting::Inclusive,
         u"この仕訳に使う次の勘定科目がないため、追加します。\r\n\r\n"
         u"租税公課（費用・販売費および一般管理費、コード 6320）\r\n"
         u"未払消費税等（負債・流動負債、コード 2220）\r\n\r\n"
         u"追加して仕訳を作りますか？"_qs,
         {u"租税公課 5,000|未払消費税等 5,000|消費税等の確定"_qs},
         {u"2025/03/31|租税公課|5,000|未払消費税等"_qs}},
        // 10,500 − 5,000 − 5,000: 500 to 雑収入.
        {TaxAccounting::Exclusive,
         u"この仕訳に使う次の勘定科目がないため、追加します。\r\n\r\n"
         u"未払消費税等（負債・流動負債、コード 2220）\r\n"
         u"雑収入（収益・営業外収益、コード 4590）\r\n\r\n"
         u"追加して仕訳を作りますか？"_qs,
         {u"仮受消費税 10,500|仮払消費税 5,000|消費税等の確定"_qs,
          u" |未払消費税等 5,000|消費税等の確定"_qs, u" |雑収入 500|消費税等の確定"_qs},
         {u"2025/03/31|仮受消費税|5,000|仮払消費税"_qs,
          u"2025/03/31|仮受消費税|5,000|未払消費税等"_qs, u"2025/03/31|仮受消費税|500|雑収入"_qs}},
    };
    ShowActive();
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.accounting));
        UseBook(c.accounting);
        const QStringList before = JournalRows();
        // Declined: nothing added, no window.
        prompts.expectMessage(c.question, Icon::Question, Buttons::YesNo, Answer::Yes, Answer::No);
        form.shouhizeiKessanAction->trigger();
        EXPECT_EQ(FindAccount(ctx.book, u"未払消費税等"_qs), -1);

        prompts.expectMessage(c.question, Icon::Question, Buttons::YesNo, Answer::Yes, Answer::Yes)
            .expectDialog([&](QDialog& d) {
                auto& w = dynamic_cast<VoucherWindow&>(d);
                EXPECT_EQ(w.voucherId(), 0);
                EXPECT_EQ(w.Text1->text(), u"2025/03/31"_qs);
                EXPECT_EQ(Cells(w), c.cells);
                EXPECT_TRUE(w.windowTitle().contains(u"消費税の決算仕訳"_qs));
                w.Command1->click();
                // Left open for the next voucher, it no longer names the tax.
                EXPECT_EQ(w.windowTitle(), u"振替伝票"_qs);
                return w.result();
            });
        form.shouhizeiKessanAction->trigger();
        EXPECT_TRUE(prompts.allConsumed());
        QStringList expected = before;
        for (const QString& row : c.posted) {
            expected.append(row);
        }
        QStringList now = JournalRows();
        std::sort(expected.begin(), expected.end());
        std::sort(now.begin(), now.end());
        EXPECT_EQ(now, expected);
        // Offered again once booked: asked first, since the tax would count twice.
        prompts.expectMessage(
            u"2025/03/31に「消費税等の確定」の仕訳がすでにあります。もう一度作ると税額が二重に"
            u"計上されます。\r\n\r\nそれでも作りますか？"_qs,
            Icon::Question, Buttons::YesNo, Answer::No, Answer::No);
        form.shouhizeiKessanAction->trigger();
        EXPECT_TRUE(prompts.allConsumed());
        // 元に戻す takes the voucher back, then the accounts.
        form.modosuAction->trigger();
        EXPECT_EQ(JournalRows(), before);
        EXPECT_NE(FindAccount(ctx.book, u"未払消費税等"_qs), -1);
        form.modosuAction->trigger();
        EXPECT_EQ(FindAccount(ctx.book, u"未払消費税等"_qs), -1);
    }
}

// A period the chosen method does not allow: told, nothing opened or added.
TEST_F(TaxSettlementTest, AMethodThePeriodDoesNotAllowIsRefusedWithTheReason) {
    UseBook(TaxAccounting::Inclusive);
    ctx.tax.method = TaxMethod::ThreeTenths;
    prompts.expectOk(
        u"消費税の決算仕訳を作れませんでした。\r\n3割特例は、個人事業者だけが使えます。"_qs,
        Icon::Error);
    form.shouhizeiKessanAction->trigger();
    EXPECT_TRUE(prompts.allConsumed());
    EXPECT_EQ(ctx.book.accounts.size(), 7u);
}

}  // namespace
