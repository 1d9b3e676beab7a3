#include "ledger/general_ledger.h"

#include <gtest/gtest.h>

#include "book/date_text.h"
#include "ledger/all_ledgers.h"
#include "ledger/ledger_test_support.h"

namespace {

using ledger_test::BookBuilder;
using ledger_test::Rows;
using Lines = std::vector<std::string>;

ReportRequest Request(const QString& target, std::uint8_t periodKind = ReportRequest::All,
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
        {"debit-natured account gone negative",
         0,
         u"資産",
         {{u"2004/04/10", false, u"300"}, {u"2004/05/05", true, u"100"}},
         {"2004/04/10|消耗品|||300|-300", "2004/04/30||次月繰越|-300||", "|||300|300|",
          "2004/05/01||前月繰越||-300|300", "2004/05/05|売上||100||-200", "||次期繰越|-200||",
          "|||300|300|"}},
        {"equal final sums: only the period total",
         0,
         u"資産",
         {{u"2004/04/10", true, u"100"}, {u"2004/04/20", false, u"100"}},
         {"2004/04/10|売上||100||100", "2004/04/20|消耗品|||100|0", "|||100|100|"}},
        {"empty top class: placed as credit-natured, balance stays 0",
         500,
         u"",
         {{u"2004/04/10", true, u"100"}},
         {"||期首繰越||500|0", "2004/04/10|売上||100||0", "||次期繰越||0|", "|||100|100|"}},
        {"税金 grows with debits but is placed as credit-natured",
         500,
         u"税金",
         {{u"2004/04/10", true, u"100"}},
         {"||期首繰越||500|-500", "2004/04/10|売上||100||-400", "||次期繰越||-400|",
          "|||100|100|"}},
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

    b.book.journal.edit(0, [&](JournalEntry& e) { e.date = u"2004/02/30"_qs; });  // a row of another account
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
    EXPECT_EQ(amounts, (Lines{"1,000", "12", "5", "7", "0", "0", "1", "100", "-1,000"}));
}

// The batch must give every account exactly the table and result of its own run.
TEST(AllLedgersBatch, MatchesOneLedgerPerAccount) {
    BookBuilder b = Accounts(1000);
    b.account(u"借入金"_qs, u"負債"_qs, u"流動負債"_qs, QString(), 300)
        .account(u"現金"_qs, u"資産"_qs, u"流動資産"_qs, QString(), 5)  // duplicate name
        .account(u"休眠"_qs, u"資産"_qs, u"流動資産"_qs);
    b.entry(u"2004/03/10"_qs, u"現金"_qs, u"10"_qs, u"借入金"_qs)
        .entry(u"2004/04/01"_qs, u"現金"_qs, u"500"_qs, u"売上"_qs)
        .entry(u"2004/04/20"_qs, u"消耗品"_qs, u"1,200"_qs, u"現金"_qs)
        .entry(u"2004/05/03"_qs, u"現金"_qs, u"20"_qs, u"現金"_qs)
        .entry(u"2004/06/30"_qs, u"借入金"_qs, u"50"_qs, u"不明"_qs)
        .entry(u"2005/04/30"_qs, u"消耗品"_qs, u"30"_qs, u"借入金"_qs);
    const std::vector<ReportRequest> requests = {
        Request(QString(), ReportRequest::All, 1),
        Request(QString(), ReportRequest::Range, 1, QDate(2004, 4, 1), QDate(2004, 12, 31)),
        Request(QString(), ReportRequest::UpToDate, 0, OpenStartDate(), QDate(2004, 4, 30)),
    };
    for (ReportRequest request : requests) {
        request.printIdle = 0;
        AllLedgersBatch batch(b.book, request);
        ASSERT_TRUE(batch.ok());
        ASSERT_EQ(batch.accountCount(), 6);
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
