#include "ledger/general_ledger.h"

#include <gtest/gtest.h>

#include "book/amount_text.h"
#include "book/date_text.h"
#include "ledger/all_ledgers.h"
#include "ledger/ledger_test_support.h"

namespace {

using ledger_test::BookBuilder;
using ledger_test::Rows;
using Lines = std::vector<std::string>;

ReportRequest Request(const QString& target, PeriodKind periodKind = ReportRequest::All,
                      std::uint8_t carryForward = 0, QDate start = OpenStartDate(),
                      QDate end = OpenEndDate()) {
    ReportRequest r;
    r.target = target;
    r.periodKind = periodKind;
    r.startDate = start;
    r.endDate = end;
    r.carryForward = carryForward;
    return r;
}

struct Ledger {
    ReportTable table;
    std::uint8_t result = 9;
    bool ok = false;
    LedgerError error;
};

Ledger RunLedger(const Book& book, const ReportRequest& request) {
    Ledger l;
    l.ok = BuildGeneralLedger(book, request, &l.table, &l.result, &l.error);
    return l;
}

BookBuilder Accounts(std::int64_t cashOpening = 0, const QString& cashClass = u"資産"_qs) {
    BookBuilder b;
    b.account(u"現金"_qs, cashClass, u"流動資産"_qs, QString(), cashOpening)
        .account(u"売上"_qs, u"収益"_qs, u"売上高"_qs)
        .account(u"消耗品"_qs, u"費用"_qs, u"販売費および一般管理費"_qs);
    return b;
}

TEST(GeneralLedger, WorkedExample) {
    BookBuilder b = Accounts(1000);
    b.entry(u"2008/04/10"_qs, u"現金"_qs, u"500"_qs, u"売上"_qs, u"売上代金"_qs)
        .entry(u"2008/04/20"_qs, u"消耗品"_qs, u"200"_qs, u"現金"_qs, u"文具"_qs)
        .entry(u"2008/05/03"_qs, u"現金"_qs, u"100"_qs, u"売上"_qs);
    const Ledger l = RunLedger(b.book, Request(u"現金"_qs, ReportRequest::All, 1));
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(l.result, 1);
    EXPECT_EQ(ledger_test::Headers(l.table),
              (Lines{"日付", "相手科目", "適用", "借方", "貸方", "残高"}));
    EXPECT_EQ(l.table.columns()[1].align, ReportTable::Align::Center);
    EXPECT_EQ(l.table.columns()[5].align, ReportTable::Align::Right);
    EXPECT_EQ(Rows(l.table), (Lines{
                                 "||期首繰越|1,000||1,000",
                                 "2008/04/10|売上|売上代金|500||1,500",
                                 "2008/04/20|消耗品|文具||200|1,300",
                                 "2008/04/30||次月繰越||1,300|",
                                 "|||1,500|1,500|",
                                 "2008/05/01||前月繰越|1,300||1,300",
                                 "2008/05/03|売上||100||1,400",
                                 "||次期繰越||1,400|",
                                 "|||1,400|1,400|",
                             }));
}

TEST(GeneralLedger, MonthChangesCompareYearAndMonth) {
    struct Case {
        const char16_t* first;
        const char16_t* second;
        const char* closeDate;  // "" when no change of month is expected
        const char* openDate;
    };
    const Case cases[] = {
        {u"2004/11/10", u"2004/12/05", "2004/11/30", "2004/12/01"},
        {u"2004/12/10", u"2005/01/05", "2004/12/31", "2005/01/01"},
        {u"2004/04/10", u"2004/06/05", "2004/04/30", "2004/06/01"},  // May has no rows
        {u"2004/02/10", u"2004/03/01", "2004/02/29", "2004/03/01"},
        {u"2004/04/10", u"2005/04/05", "2004/04/30", "2005/04/01"},  // twelve months apart
        {u"2004/04/01", u"2004/04/30", "", ""},
    };
    for (const Case& c : cases) {
        BookBuilder b = Accounts();
        b.entry(QString::fromUtf16(c.first), u"現金"_qs, u"100"_qs, u"売上"_qs)
            .entry(QString::fromUtf16(c.second), u"現金"_qs, u"100"_qs, u"売上"_qs);
        const Ledger l = RunLedger(b.book, Request(u"現金"_qs));
        ASSERT_TRUE(l.ok);
        const std::string first = QString::fromUtf16(c.first).toStdString();
        const std::string second = QString::fromUtf16(c.second).toStdString();
        if (std::string(c.closeDate).empty()) {
            EXPECT_EQ(Rows(l.table),
                      (Lines{first + "|売上||100||100", second + "|売上||100||200"}));
            continue;
        }
        EXPECT_EQ(Rows(l.table), (Lines{
                                     first + "|売上||100||100",
                                     std::string(c.closeDate) + "||次月繰越||100|",
                                     "|||100|100|",
                                     std::string(c.openDate) + "||前月繰越|100||100",
                                     second + "|売上||100||200",
                                 }))
            << first << " -> " << second;
    }
}

TEST(GeneralLedger, CarryForwardRowsByShapeOfTheSums) {
    struct Case {
        const char* what;
        std::int64_t opening;
        const char16_t* cashClass;
        std::vector<std::tuple<const char16_t*, bool, const char16_t*>>
            rows;  // date, cash debit?, amount
        Lines expected;
    };
    const std::vector<Case> cases = {
        {"equal month sums: zero on the opposite, then on the natural side",
         0,
         u"資産",
         {{u"2004/04/10", true, u"100"},
          {u"2004/04/20", false, u"100"},
          {u"2004/05/05", true, u"50"}},
         {"2004/04/10|売上||100||100", "2004/04/20|消耗品|||100|0", "2004/04/30||次月繰越||0|",
          "|||100|100|", "2004/05/01||前月繰越|0||0", "2004/05/05|売上||50||50", "||次期繰越||50|",
          "|||50|50|"}},
        {"debit-natured account gone negative: carried amounts are positive, 残高 keeps the sign",
         0,
         u"資産",
         {{u"2004/04/10", false, u"300"}, {u"2004/05/05", true, u"100"}},
         {"2004/04/10|消耗品|||300|-300", "2004/04/30||次月繰越|300||", "|||300|300|",
          "2004/05/01||前月繰越||300|-300", "2004/05/05|売上||100||-200", "||次期繰越|200||",
          "|||300|300|"}},
        {"equal final sums: only the period total",
         0,
         u"資産",
         {{u"2004/04/10", true, u"100"}, {u"2004/04/20", false, u"100"}},
         {"2004/04/10|売上||100||100", "2004/04/20|消耗品|||100|0", "|||100|100|"}},
        {"empty top class: placed as credit-natured, the balance stays the opening one",
         500,
         u"",
         {{u"2004/04/10", true, u"100"}},
         {"||期首繰越||500|500", "2004/04/10|売上||100||500", "||次期繰越|400||", "|||500|500|"}},
        {"税金 grows with debits and is placed as debit-natured",
         500,
         u"税金",
         {{u"2004/04/10", true, u"100"}},
         {"||期首繰越|500||500", "2004/04/10|売上||100||600", "||次期繰越||600|", "|||600|600|"}},
        {"idle account: nothing at all", 0, u"資産", {}, {}},
    };
    for (const Case& c : cases) {
        BookBuilder b = Accounts(c.opening, QString::fromUtf16(c.cashClass));
        for (const auto& [date, cashDebit, amount] : c.rows) {
            if (cashDebit) {
                b.entry(QString::fromUtf16(date), u"現金"_qs, QString::fromUtf16(amount),
                        u"売上"_qs);
            } else {
                b.entry(QString::fromUtf16(date), u"消耗品"_qs, QString::fromUtf16(amount),
                        u"現金"_qs);
            }
        }
        const Ledger l = RunLedger(b.book, Request(u"現金"_qs, ReportRequest::All, 1));
        ASSERT_TRUE(l.ok) << c.what;
        EXPECT_EQ(Rows(l.table), c.expected) << c.what;
    }
}

TEST(GeneralLedger, OpeningLineAndResultByPeriodKind) {
    BookBuilder b = Accounts(0);
    b.account(u"預金"_qs, u"資産"_qs, u"流動資産"_qs, QString(), 800)
        .entry(u"2004/03/01"_qs, u"現金"_qs, u"100"_qs, u"売上"_qs)
        .entry(u"2004/03/02"_qs, u"消耗品"_qs, u"100"_qs, u"現金"_qs)
        .entry(u"2004/04/05"_qs, u"預金"_qs, u"1,234"_qs, u"売上"_qs);
    const QDate april(2004, 4, 1);
    const QDate end(2004, 4, 30);

    // Rows before the period that net to zero still bring a 繰越 of 0.
    Ledger l = RunLedger(b.book, Request(u"現金"_qs, ReportRequest::Range, 1, april, end));
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(Rows(l.table), (Lines{"||繰越|0||0"}));
    EXPECT_EQ(l.result, 0);

    l = RunLedger(b.book, Request(u"預金"_qs, ReportRequest::Range, 0, april, end));
    EXPECT_EQ(Rows(l.table), (Lines{"||繰越|800||800", "2004/04/05|売上||1,234||2,034"}));
    EXPECT_EQ(l.result, 1);

    l = RunLedger(b.book, Request(u"預金"_qs, ReportRequest::UpToDate, 0, OpenStartDate(),
                                  QDate(2004, 4, 4)));
    EXPECT_EQ(Rows(l.table), (Lines{"||期首繰越|800||800"}));
    EXPECT_EQ(l.result, 1);  // a balance brought forward

    // No opening balance, no rows in the period: headers only; printIdle decides.
    ReportRequest idle =
        Request(u"消耗品"_qs, ReportRequest::UpToDate, 1, OpenStartDate(), QDate(2004, 2, 1));
    l = RunLedger(b.book, idle);
    EXPECT_EQ(l.table.rowCount(), 0);
    EXPECT_EQ(l.table.columnCount(), 6);
    EXPECT_EQ(l.result, 0);
    idle.printIdle = 1;
    EXPECT_EQ(RunLedger(b.book, idle).result, 1);
}

TEST(GeneralLedger, SameAccountOnBothSidesAndDamagedRows) {
    BookBuilder b = Accounts(0);
    b.entry(u"2004/04/10"_qs, u"現金"_qs, u"70"_qs, u"現金"_qs, u"振替"_qs);
    Ledger l = RunLedger(b.book, Request(u"現金"_qs));
    EXPECT_EQ(Rows(l.table), (Lines{"2004/04/10|現金|振替|70||70", "2004/04/10|現金|振替||70|0"}));

    b.entry(u"2004/04/11"_qs, u"消耗品"_qs, u"1O0"_qs, u"売上"_qs);  // letter O
    l = RunLedger(b.book, Request(u"消耗品"_qs));
    EXPECT_FALSE(l.ok);
    EXPECT_EQ(l.error.message(), u"仕訳帳の2行目の金額「1O0」が読み取れません。"_qs);

    b.book.journal.edit(
        0, [&](JournalEntry& e) { e.date = u"2004/02/30"_qs; });  // a row of another account
    l = RunLedger(b.book, Request(u"売上"_qs));
    EXPECT_FALSE(l.ok);
    EXPECT_EQ(l.error.message(), u"仕訳帳の1行目の日付「2004/02/30」が読み取れません。"_qs);
}

TEST(GeneralLedger, PostingAmountsShowTheirValueFormatted) {
    const char16_t* texts[] = {u"1000", u"12.4", u"+5",    u" 7 ",   u"-0",
                               u"0",    u"001",  u"1,0,0", u"-1,000"};
    BookBuilder b = Accounts();
    for (const char16_t* t : texts) {
        b.entry(u"2004/04/10"_qs, u"現金"_qs, QString::fromUtf16(t), u"売上"_qs);
    }
    const Ledger l = RunLedger(b.book, Request(u"現金"_qs));
    ASSERT_TRUE(l.ok);
    Lines amounts;
    for (int i = 0; i < l.table.rowCount(); ++i) {
        amounts.push_back(l.table.cell(i, 3).toStdString());
    }
    // 12.4 has a fraction: every amount of the ledger shows its place, so that
    // the column adds up as it reads (rounded, 12 would not).
    EXPECT_EQ(amounts,
              (Lines{"1,000.0", "12.4", "5.0", "7.0", "0.0", "0.0", "1.0", "100.0", "-1,000.0"}));
    // Whole amounts only: "#,##0".
    b.book.journal.edit(1, [](JournalEntry& e) { e.debitAmount = e.creditAmount = u"12"_qs; });
    const Ledger whole = RunLedger(b.book, Request(u"現金"_qs));
    ASSERT_TRUE(whole.ok);
    EXPECT_EQ(whole.table.cell(1, 3).toStdString(), "12");
    EXPECT_EQ(whole.table.cell(0, 3).toStdString(), "1,000");
}

// The two things a reader checks a ledger by: every total line is the sum of
// its columns since the previous total line, and the last 残高 is the balance
// the inquiry and the statements give for the end of the period.
void ExpectFootsAndEndsOnTheBalance(const Book& book, const ReportRequest& request,
                                    const std::string& what) {
    SCOPED_TRACE(what);
    const Ledger l = RunLedger(book, request);
    ASSERT_TRUE(l.ok) << l.error.message().toStdString();
    const auto amount = [&](int r, int c) {
        const QString text = l.table.cell(r, c);
        return text.isEmpty() ? Currency() : *ParseAmount(text);
    };
    Currency debit, credit;
    QString last;
    for (int r = 0; r < l.table.rowCount(); ++r) {
        const bool total = l.table.cell(r, 0).isEmpty() && l.table.cell(r, 1).isEmpty() &&
                           l.table.cell(r, 2).isEmpty();
        if (total) {
            EXPECT_EQ(amount(r, 3), debit) << "借方 of the total in row " << r;
            EXPECT_EQ(amount(r, 4), credit) << "貸方 of the total in row " << r;
            debit = credit = Currency();
            continue;
        }
        debit += amount(r, 3);
        credit += amount(r, 4);
        if (!l.table.cell(r, 5).isEmpty()) {
            last = l.table.cell(r, 5);
        }
    }
    const qsizetype account = book.findAccount(request.target);
    PeriodBalanceRow alone;
    LedgerError error;
    ASSERT_TRUE(
        ComputeAccountBalance(book, account, OpenStartDate(), request.endDate, &alone, &error));
    PeriodBalanceTable all;
    ASSERT_TRUE(ComputePeriodBalances(book, OpenStartDate(), request.endDate, &all, &error));
    EXPECT_EQ(alone.balance, all[size_t(account)].balance);
    EXPECT_EQ(last.isEmpty() ? u"0"_qs : last, FormatAmount(alone.balance));
}

// 減価償却累計額 kept as a 資産 account with a negative balance: the columns
// carry positive amounts, 残高 keeps the sign.
TEST(GeneralLedger, ContraAccountOverTwoMonths) {
    BookBuilder b;
    b.account(u"減価償却累計額"_qs, u"資産"_qs, u"固定資産"_qs, QString(), -1200)
        .account(u"減価償却費"_qs, u"費用"_qs, u"販売費および一般管理費"_qs)
        .account(u"備品"_qs, u"資産"_qs, u"固定資産"_qs, QString(), 5000)
        .entry(u"2004/04/30"_qs, u"減価償却費"_qs, u"100"_qs, u"減価償却累計額"_qs)
        .entry(u"2004/05/20"_qs, u"減価償却累計額"_qs, u"50"_qs, u"備品"_qs, u"売却"_qs)
        .entry(u"2004/05/31"_qs, u"減価償却費"_qs, u"100"_qs, u"減価償却累計額"_qs);
    const QString name = u"減価償却累計額"_qs;
    const Ledger l = RunLedger(b.book, Request(name, ReportRequest::All, 1));
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(Rows(l.table), (Lines{
                                 "||期首繰越||1,200|-1,200",
                                 "2004/04/30|減価償却費|||100|-1,300",
                                 "2004/04/30||次月繰越|1,300||",
                                 "|||1,300|1,300|",
                                 "2004/05/01||前月繰越||1,300|-1,300",
                                 "2004/05/20|備品|売却|50||-1,250",
                                 "2004/05/31|減価償却費|||100|-1,350",
                                 "||次期繰越|1,350||",
                                 "|||1,400|1,400|",
                             }));
    const QDate may(2004, 5, 1);
    const Ledger fromMay =
        RunLedger(b.book, Request(name, ReportRequest::Range, 1, may, QDate(2004, 5, 31)));
    EXPECT_EQ(Rows(fromMay.table).front(), "||繰越||1,300|-1,300");
    for (const ReportRequest& r :
         {Request(name, ReportRequest::All, 1), Request(name, ReportRequest::All, 0),
          Request(name, ReportRequest::Range, 1, may, QDate(2004, 5, 31)),
          Request(name, ReportRequest::UpToDate, 1, OpenStartDate(), QDate(2004, 5, 25))}) {
        ExpectFootsAndEndsOnTheBalance(b.book, r, "contra account");
    }
}

// Every class the sign rule knows (and one it does not), from an opening on
// either side or none, through months that stay on the natural side, cross
// zero, or close even: each ledger foots and ends on the account's balance.
TEST(GeneralLedger, FootsOnEitherSideOfZero) {
    const char16_t* classes[] = {u"資産", u"費用", u"法人税等", u"税金",
                                 u"負債", u"資本", u"収益",     u""};
    const std::int64_t openings[] = {0, 1000, -1000};
    // Postings of the account: date, on the debit side?, amount.
    using Posting = std::tuple<const char16_t*, bool, const char16_t*>;
    const std::vector<std::vector<Posting>> patterns = {
        {{u"2004/04/10", true, u"300"},
         {u"2004/04/20", false, u"1,500"},
         {u"2004/05/03", true, u"200"},
         {u"2004/06/30", false, u"50"}},
        {{u"2004/04/10", false, u"2,500"},
         {u"2004/05/10", true, u"4,000"},
         {u"2004/05/11", false, u"100"},
         {u"2004/06/01", true, u"10"}},
        {{u"2004/04/10", true, u"400"},
         {u"2004/04/11", false, u"400"},
         {u"2004/05/01", false, u"700"}},
    };
    const std::vector<ReportRequest> requests = {
        Request(u"科目"_qs, ReportRequest::All, 1),
        Request(u"科目"_qs, ReportRequest::All, 0),
        Request(u"科目"_qs, ReportRequest::Range, 1, QDate(2004, 5, 1), QDate(2004, 6, 30)),
        Request(u"科目"_qs, ReportRequest::UpToDate, 1, OpenStartDate(), QDate(2004, 5, 10)),
    };
    for (const char16_t* cls : classes) {
        for (std::int64_t opening : openings) {
            for (size_t p = 0; p < patterns.size(); ++p) {
                BookBuilder b;
                b.account(u"科目"_qs, QString::fromUtf16(cls), QString(), QString(), opening)
                    .account(u"相手"_qs, u"資産"_qs, u"流動資産"_qs);
                for (const auto& [date, debit, amount] : patterns[p]) {
                    b.entry(QString::fromUtf16(date), debit ? u"科目"_qs : u"相手"_qs,
                            QString::fromUtf16(amount), debit ? u"相手"_qs : u"科目"_qs);
                }
                for (size_t r = 0; r < requests.size(); ++r) {
                    ExpectFootsAndEndsOnTheBalance(b.book, requests[r],
                                                   QString::fromUtf16(cls).toStdString() +
                                                       " opening " + std::to_string(opening) +
                                                       " pattern " + std::to_string(p) +
                                                       " request " + std::to_string(r));
                }
            }
        }
    }
}

// The batch must give every account exactly the table and result of its own run.
TEST(AllLedgersBatch, MatchesOneLedgerPerAccount) {
    BookBuilder b = Accounts(1000);
    b.account(u"借入金"_qs, u"負債"_qs, u"流動負債"_qs, QString(), 300)
        .account(u"現金"_qs, u"資産"_qs, u"流動資産"_qs, QString(), 5)  // duplicate name
        .account(u"休眠"_qs, u"資産"_qs, u"流動資産"_qs)
        .account(u"貸倒引当金"_qs, u"資産"_qs, u"流動資産"_qs, QString(), -40);  // contra
    b.entry(u"2004/03/10"_qs, u"現金"_qs, u"10"_qs, u"借入金"_qs)
        .entry(u"2004/04/01"_qs, u"現金"_qs, u"500"_qs, u"売上"_qs)
        .entry(u"2004/04/20"_qs, u"消耗品"_qs, u"1,200"_qs, u"現金"_qs)
        .entry(u"2004/05/03"_qs, u"現金"_qs, u"20"_qs, u"現金"_qs)
        .entry(u"2004/06/30"_qs, u"借入金"_qs, u"50"_qs, u"不明"_qs)
        .entry(u"2005/04/30"_qs, u"消耗品"_qs, u"30"_qs, u"借入金"_qs)
        .entry(u"2005/05/10"_qs, u"消耗品"_qs, u"60"_qs, u"貸倒引当金"_qs)
        .entry(u"2005/06/01"_qs, u"貸倒引当金"_qs, u"15"_qs, u"現金"_qs);
    const std::vector<ReportRequest> requests = {
        Request(QString(), ReportRequest::All, 1),
        Request(QString(), ReportRequest::Range, 1, QDate(2004, 4, 1), QDate(2004, 12, 31)),
        Request(QString(), ReportRequest::UpToDate, 0, OpenStartDate(), QDate(2004, 4, 30)),
    };
    for (ReportRequest request : requests) {
        request.printIdle = 0;
        AllLedgersBatch batch(b.book, request);
        ASSERT_TRUE(batch.ok());
        ASSERT_EQ(batch.accountCount(), 7);
        for (int i = 0; i < batch.accountCount(); ++i) {
            ReportRequest one = request;
            one.target = b.book.accounts[size_t(i)].name;
            const Ledger expected = RunLedger(b.book, one);
            Ledger got;
            got.ok = batch.Build(i, &got.table, &got.result, &got.error);
            ASSERT_TRUE(got.ok);
            EXPECT_EQ(Rows(got.table), Rows(expected.table)) << i;
            EXPECT_EQ(got.result, expected.result) << i;
            EXPECT_EQ(got.table.columnCount(), 6);
        }
    }

    b.book.journal.edit(2, [&](JournalEntry& e) { e.creditAmount = u"x"_qs; });
    AllLedgersBatch damaged(b.book, requests[1]);  // the row is inside the period
    ReportTable table;
    std::uint8_t result = 0;
    LedgerError error;
    EXPECT_FALSE(damaged.Build(0, &table, &result, &error));
    EXPECT_EQ(error.message(), RunLedger(b.book,
                                         [&] {
                                             ReportRequest r = requests[1];
                                             r.target = u"現金"_qs;
                                             return r;
                                         }())
                                   .error.message());
}

}  // namespace
