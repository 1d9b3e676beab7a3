#include "ledger/trial_balance.h"

#include <gtest/gtest.h>

#include "book/date_text.h"
#include "ledger/fiscal_year.h"
#include "ledger/journal_date_range.h"
#include "ledger/ledger_test_support.h"
#include "ledger/report_request.h"

namespace {

using ledger_test::BookBuilder;
using ledger_test::Rows;
using Lines = std::vector<std::string>;

// Opening balances that balance: 現金 1,000 + 預金 500 = 借入金 300 + 資本金 1,200.
BookBuilder SmallBook() {
    BookBuilder b;
    b.account(u"現金"_qs, u"資産"_qs, u"流動資産"_qs, QString(), 1000)
        .account(u"預金"_qs, u"資産"_qs, u"流動資産"_qs, QString(), 500)
        .account(u"車両"_qs, u"資産"_qs, u"固定資産"_qs, u"有形固定資産"_qs)
        .account(u"借入金"_qs, u"負債"_qs, u"流動負債"_qs, QString(), 300)
        .account(u"資本金"_qs, u"資本"_qs, u"資本金"_qs, QString(), 1200)
        .account(u"売上"_qs, u"収益"_qs, u"売上高"_qs)
        .account(u"給料"_qs, u"費用"_qs, u"販売費および一般管理費"_qs)
        .account(u"休眠"_qs, u"費用"_qs, u"販売費および一般管理費"_qs);
    b.entry(u"2024/03/31"_qs, u"現金"_qs, u"200"_qs, u"売上"_qs)     // before: brought forward
        .entry(u"2024/04/01"_qs, u"預金"_qs, u"700"_qs, u"売上"_qs)  // first day
        .entry(u"2024/04/10"_qs, u"給料"_qs, u"150"_qs, u"現金"_qs)
        .entry(u"2024/04/20"_qs, u"借入金"_qs, u"400"_qs, u"預金"_qs)   // 借入金 against nature
        .entry(u"2024/04/30"_qs, u"車両"_qs, u"1,000"_qs, u"現金"_qs)   // 現金 goes negative
        .entry(u"2024/05/01"_qs, u"現金"_qs, u"9,999"_qs, u"売上"_qs);  // after: not counted
    return b;
}

TEST(TrialBalance, SmallBookByHand) {
    const BookBuilder b = SmallBook();
    ReportTable table;
    LedgerError error;
    QStringList notices;
    ASSERT_TRUE(BuildTrialBalance(
        b.book, ReportRequest::Range, QDate(2024, 4, 1), QDate(2024, 4, 30), false, &table,
        [&](const QString& m) { notices << m; }, &error));
    EXPECT_TRUE(notices.isEmpty());
    EXPECT_EQ(table.caption(), u"自2024/04/01至2024/04/30"_qs);
    EXPECT_EQ(ledger_test::Headers(table),
              (Lines{"区分", "勘定科目", "前期繰越", "借方合計", "貸方合計", "残高"}));
    // 休眠 has neither postings nor a balance: left out.
    EXPECT_EQ(Rows(table), (Lines{
                               "資産|||||",
                               "流動資産|現金|1,200|0|1,150|50",
                               "|預金|500|700|400|800",
                               "流動資産計||1,700|700|1,550|850",
                               "固定資産|車両|0|1,000|0|1,000",
                               "固定資産計||0|1,000|0|1,000",
                               "資産合計||1,700|1,700|1,550|1,850",
                               "負債|||||",
                               "流動負債|借入金|300|400|0|-100",
                               "流動負債計||300|400|0|-100",
                               "負債合計||300|400|0|-100",
                               "資本|||||",
                               "資本金|資本金|1,200|0|0|1,200",
                               "資本金計||1,200|0|0|1,200",
                               "資本合計||1,200|0|0|1,200",
                               "収益|||||",
                               "売上高|売上|200|0|700|900",
                               "売上高計||200|0|700|900",
                               "収益合計||200|0|700|900",
                               "費用|||||",
                               "販売費および一般管理費|給料|0|150|0|150",
                               "販売費および一般管理費計||0|150|0|150",
                               "費用合計||0|150|0|150",
                               "合計|||2,250|2,250|",
                               "借方残高計|資産・費用・法人税等|1,700|||2,000",
                               "貸方残高計|負債・資本・収益|1,700|||2,000",
                           }));

    // With the idle option the account without anything is listed with zeros.
    ReportTable idle;
    ASSERT_TRUE(BuildTrialBalance(b.book, ReportRequest::Range, QDate(2024, 4, 1),
                                  QDate(2024, 4, 30), true, &idle, {}, &error));
    EXPECT_EQ(idle.rowCount(), table.rowCount() + 1);
    EXPECT_EQ(idle.row(21).join(u'|').toStdString(), "|休眠|0|0|0|0");
}

TEST(TrialBalance, ChecksFailOnDamagedBooks) {
    struct Case {
        const char* name;
        void (*damage)(Book&);
        QString captionEnd;
        QString notice;
    };
    const Case cases[] = {
        // A side naming an account the table does not hold posts nowhere.
        {"unknown account",
         [](Book& book) {
             book.journal.edit(2, [](JournalEntry& e) { e.creditAccount = u"消えた科目"_qs; });
         },
         u"　※借方合計と貸方合計が不一致・残高の貸借が不一致"_qs, TrialBalanceTotalsMismatch()},
        // Opening balances whose two sides differ.
        {"opening balances",
         [](Book& book) { book.accounts[0].openingBalance = ledger_test::Units(1001); },
         u"　※残高の貸借が不一致"_qs,
         TrialBalanceBalancesMismatch(TrialBalanceCause::OpeningBalances)},
        // Openings in agreement, an entry to an account the sign rule does not
        // know: the balances differ and the message points at the entries.
        {"account of no nature",
         [](Book& book) {
             Account odd = book.accounts[0];
             odd.name = u"謎"_qs;
             odd.class1 = u"不明"_qs;
             odd.openingBalance = Currency();
             book.accounts.push_back(odd);
             book.journal.edit(2, [](JournalEntry& e) { e.debitAccount = u"謎"_qs; });
         },
         u"　※残高の貸借が不一致"_qs,
         TrialBalanceBalancesMismatch(TrialBalanceCause::DamagedEntry)},
        // Debit and credit amounts of one row that differ.
        {"unequal amounts",
         [](Book& book) {
             book.journal.edit(1, [](JournalEntry& e) { e.creditAmount = u"70"_qs; });
         },
         u"　※借方合計と貸方合計が不一致・残高の貸借が不一致"_qs, TrialBalanceTotalsMismatch()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BookBuilder b = SmallBook();
        c.damage(b.book);
        ReportTable table;
        LedgerError error;
        QStringList notices;
        ASSERT_TRUE(BuildTrialBalance(
            b.book, ReportRequest::Range, QDate(2024, 4, 1), QDate(2024, 4, 30), false, &table,
            [&](const QString& m) { notices << m; }, &error));
        EXPECT_EQ(table.caption(), u"自2024/04/01至2024/04/30"_qs + c.captionEnd);
        ASSERT_FALSE(notices.isEmpty());
        EXPECT_EQ(notices.front(), c.notice);
    }
    EXPECT_NE(TrialBalanceBalancesMismatch(TrialBalanceCause::OpeningBalances),
              TrialBalanceBalancesMismatch(TrialBalanceCause::DamagedEntry));
}

// Accounts whose class the table does not hold: under 分類外 with both class
// levels, their balances summed by nature apart; an account with a name and no
// code is listed by 未使用科目を印刷 as the ledger lists it.
TEST(TrialBalance, OutsideTheClassTableAndCodelessAccounts) {
    BookBuilder b;
    b.account(u"現金"_qs, u"資産"_qs, u"流動資産"_qs, QString(), 1000)
        .account(u"資本金"_qs, u"資本"_qs, u"資本金"_qs, QString(), 1000)
        .account(u"法人税"_qs, u"税金"_qs, u"法人税等"_qs)  // a legacy class
        .account(u"前受"_qs, u"収益"_qs, u"流動資産"_qs)    // a pair not in the table
        .account(u"番号なし"_qs, u"費用"_qs, u"販売費および一般管理費"_qs);
    b.book.accounts[4].code.clear();
    b.entry(u"2024/04/01"_qs, u"法人税"_qs, u"300"_qs, u"現金"_qs)
        .entry(u"2024/04/02"_qs, u"現金"_qs, u"500"_qs, u"前受"_qs);
    ReportTable table;
    LedgerError error;
    QStringList notices;
    ASSERT_TRUE(BuildTrialBalance(
        b.book, ReportRequest::Range, QDate(2024, 4, 1), QDate(2024, 4, 30), true, &table,
        [&](const QString& m) { notices << m; }, &error));
    EXPECT_TRUE(notices.isEmpty());
    const Lines rows = Rows(table);
    const auto has = [&rows](const std::string& line) {
        return std::find(rows.begin(), rows.end(), line) != rows.end();
    };
    EXPECT_TRUE(has("販売費および一般管理費|番号なし|0|0|0|0"));
    EXPECT_TRUE(has("分類外|||||"));
    EXPECT_TRUE(has("税金／法人税等|法人税|0|300|0|300"));
    EXPECT_TRUE(has("収益／流動資産|前受|0|0|500|500"));
    EXPECT_TRUE(has("分類外合計|||300|500|"));
    EXPECT_TRUE(has("分類外借方残高計|資産・費用・法人税等|0|||300"));
    EXPECT_TRUE(has("分類外貸方残高計|負債・資本・収益|0|||500"));
    EXPECT_FALSE(has("分類外その他残高計|貸借の性質なし|0|||0"));
}

// The caption of the open periods: the fiscal year of the 決算期, not the first
// and last entry; a book without entries still shows a year.
TEST(TrialBalance, OpenPeriodsAreCaptionedByTheFiscalYear) {
    struct Case {
        const char* name;
        QString closingPeriod;
        bool entries;
        PeriodKind kind;
        QDate end;
        QString caption;
    };
    const QDate today = QDate::currentDate();
    const auto year = [](const QString& closing, const QDate& d) {
        const auto [first, last] = FiscalYearOf(ClosingPeriodOrDecember(closing), d);
        return FromToCaption(first, last);
    };
    const Case cases[] = {
        {"all", u"3月期末"_qs, true, ReportRequest::All, OpenEndDate(),
         u"自2023/04/01至2024/03/31"_qs},
        {"all, 12月", u"12月期末"_qs, true, ReportRequest::All, OpenEndDate(),
         u"自2024/01/01至2024/12/31"_qs},
        {"up to a date", u"3月期末"_qs, true, ReportRequest::UpToDate, QDate(2024, 3, 31),
         u"自2023/04/01至2024/03/31"_qs},
        {"no entries, all", u"3月期末"_qs, false, ReportRequest::All, OpenEndDate(),
         year(u"3月期末"_qs, today)},
        {"no entries, up to a date", u"3月期末"_qs, false, ReportRequest::UpToDate,
         QDate(2024, 6, 30), u"自2024/04/01至2024/06/30"_qs},
        {"unread 決算期", u"第5期"_qs, true, ReportRequest::All, OpenEndDate(),
         u"自2024/01/01至2024/12/31　※決算期「第5期」から決算月を読み取れないため12月期末として作成しました"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BookBuilder b = SmallBook();
        b.book.company.closingPeriod = c.closingPeriod;
        b.book.journal.clear();
        if (c.entries) {
            b.entry(u"2024/03/31"_qs, u"現金"_qs, u"200"_qs, u"売上"_qs);
        }
        ReportTable table;
        LedgerError error;
        ASSERT_TRUE(
            BuildTrialBalance(b.book, c.kind, OpenStartDate(), c.end, false, &table, {}, &error));
        // Today's year is read before and after the build: a run across
        // midnight at a year's end may caption either.
        const bool todaysYear = c.caption == year(c.closingPeriod, today);
        const QString yearAfter = year(c.closingPeriod, QDate::currentDate());
        EXPECT_TRUE(table.caption() == c.caption || (todaysYear && table.caption() == yearAfter))
            << table.caption().toStdString() << " instead of " << c.caption.toStdString();
    }
}

TEST(TrialBalance, UnreadableAmountIsAnError) {
    BookBuilder b = SmallBook();
    b.book.journal.edit(3, [](JournalEntry& e) { e.debitAmount = u"四百"_qs; });
    ReportTable table;
    LedgerError error;
    EXPECT_FALSE(BuildTrialBalance(b.book, ReportRequest::All, QDate(1900, 1, 1),
                                   QDate(9999, 12, 31), false, &table, {}, &error));
    EXPECT_EQ(error.kind, LedgerError::Kind::BadAmount);
    EXPECT_EQ(error.journalRow, 4);
}

}  // namespace
