// A voucher's rows against the same postings entered one by one: every figure
// of the book (balances, ledgers, trial balance, statements) is the same, and
// each account's balance is what the voucher's own lines give it.
#include "journal/voucher_posting.h"

#include <gtest/gtest.h>
#include <map>

#include "book/amount_text.h"
#include "book/app_state.h"
#include "book/date_text.h"
#include "journal/entry_check.h"
#include "journal/entry_insert.h"
#include "ledger/balance_sheet.h"
#include "ledger/general_ledger.h"
#include "ledger/income_statement.h"
#include "ledger/ledger_test_support.h"
#include "ledger/period_balances.h"
#include "ledger/trial_balance.h"

namespace {

using ledger_test::BookBuilder;
using ledger_test::Rows;

Book Chart() {
    BookBuilder b;
    b.account(u"現金"_qs, u"資産"_qs, u"流動資産"_qs, QString(), 50000, u"111"_qs)
        .account(u"普通預金"_qs, u"資産"_qs, u"流動資産"_qs, QString(), 500000, u"112"_qs)
        .account(u"売掛金"_qs, u"資産"_qs, u"流動資産"_qs, QString(), 100000, u"113"_qs)
        .account(u"預り金"_qs, u"負債"_qs, u"流動負債"_qs, QString(), 0, u"215"_qs)
        .account(u"資本金"_qs, u"資本"_qs, u"資本金"_qs, QString(), 650000, u"511"_qs)
        .account(u"売上高"_qs, u"収益"_qs, u"売上高"_qs, QString(), 0, u"811"_qs)
        .account(u"仕入高"_qs, u"費用"_qs, u"売上原価"_qs, QString(), 0, u"711"_qs)
        .account(u"給料手当"_qs, u"費用"_qs, u"販売費及び一般管理費"_qs, QString(), 0, u"741"_qs)
        .account(u"法定福利費"_qs, u"費用"_qs, u"販売費及び一般管理費"_qs, QString(), 0, u"742"_qs)
        .account(u"支払手数料"_qs, u"費用"_qs, u"販売費及び一般管理費"_qs, QString(), 0, u"760"_qs);
    b.book.company = CompanyInfo{u"テスト商店"_qs, u"3月期末"_qs, u"2025年度"_qs};
    // Entries around the voucher's day, before and after it in the journal.
    b.entry(u"2025/04/01"_qs, u"売掛金"_qs, u"100,000"_qs, u"売上高"_qs, u"掛売上"_qs)
        .entry(u"2025/04/10"_qs, u"現金"_qs, u"3,000"_qs, u"売上高"_qs, u"現金売上"_qs)
        .entry(u"2025/04/30"_qs, u"仕入高"_qs, u"20,000"_qs, u"現金"_qs, u"仕入"_qs);
    return b.book;
}

VoucherLine Line(const char16_t* debit, const char16_t* debitAmount, const char16_t* credit,
                 const char16_t* creditAmount, const char16_t* description) {
    return VoucherLine{QString::fromUtf16(debit), QString::fromUtf16(debitAmount),
                       QString::fromUtf16(credit), QString::fromUtf16(creditAmount),
                       QString::fromUtf16(description)};
}

struct Case {
    const char* what;
    std::vector<VoucherLine> lines;
};

// Every figure a report can show of `book`, as text.
std::vector<std::string> Figures(const Book& book) {
    std::vector<std::string> out;
    LedgerError error;
    const QDate start = OpenStartDate();
    const QDate end = OpenEndDate();
    auto add = [&out](const char* title, const ReportTable& table) {
        out.push_back(title);
        for (const std::string& row : Rows(table)) {
            out.push_back(row);
        }
    };
    ReportTable trial;
    EXPECT_TRUE(BuildTrialBalance(book, PeriodKind::All, start, end, false, &trial, {}, &error));
    add("trial", trial);
    ReportTable pl;
    EXPECT_TRUE(BuildIncomeStatement(book, PeriodKind::All, start, end, &pl, &error));
    add("pl", pl);
    ReportTable bs;
    EXPECT_TRUE(BuildBalanceSheet(book, PeriodKind::All, start, end, &bs, {}, &error));
    add("bs", bs);
    for (const Account& a : book.accounts) {
        ReportRequest request;
        request.kind = ReportRequest::Ledger;
        request.target = a.name;
        request.periodKind = PeriodKind::All;
        request.startDate = start;
        request.endDate = end;
        ReportTable ledger;
        std::uint8_t result = 0;
        EXPECT_TRUE(BuildGeneralLedger(book, request, &ledger, &result, &error));
        add("ledger", ledger);
    }
    return out;
}

TEST(PostVoucher, GivesTheFiguresOfTheSamePostingsEnteredOneByOne) {
    const Case cases[] = {
        {"1x1", {Line(u"普通預金", u"1,000", u"売掛金", u"1,000", u"入金")}},
        {"1 debit, n credits",
         {Line(u"給料手当", u"300,000", u"預り金", u"30,000", u"4月分給与"),
          Line(u"", u"", u"預り金", u"15,000", u"社会保険料"),
          Line(u"", u"", u"普通預金", u"255,000", u"振込")}},
        {"m debits, 1 credit",
         {Line(u"普通預金", u"99,560", u"売掛金", u"100,000", u"A社 入金"),
          Line(u"支払手数料", u"440", u"", u"", u"振込手数料")}},
        {"m x n, unequal counts, split across counterparts",
         {Line(u"給料手当", u"200", u"普通預金", u"150", u"a"),
          Line(u"法定福利費", u"100", u"預り金", u"120", u"b"),
          Line(u"", u"", u"売掛金", u"30", u"c")}},
        {"m x n, equal counts",
         {Line(u"給料手当", u"10", u"普通預金", u"10", u"a"),
          Line(u"仕入高", u"20", u"現金", u"20", u"b")}},
        {"amounts with decimals",
         {Line(u"仕入高", u"1000.5", u"普通預金", u"600.25", u"x"),
          Line(u"", u"", u"現金", u"400.25", u"y")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Voucher voucher{u"2025/4/10"_qs, c.lines};
        Book posted = Chart();
        VoucherRegistry registry;
        const VoucherCheck check = ValidateVoucher(posted, voucher);
        ASSERT_TRUE(check.ok) << check.messages.toStdString();
        const VoucherPosting posting =
            PostVoucher(posted, registry, 0, voucher, check, DirectEdits(posted));
        ASSERT_GT(posting.rowCount, 0);

        // The same postings typed into the entry panel one after another.
        Book single = Chart();
        AppState state;
        for (qsizetype i = posting.firstRow; i < posting.firstRow + posting.rowCount; ++i) {
            const JournalEntry row = posted.journal.entry(i);
            const EntryTexts texts{voucher.date,      row.debitAccount, row.debitAmount,
                                   row.creditAccount, row.creditAmount, row.description};
            const EntryCheck entry = ValidateEntry(single, texts);
            ASSERT_TRUE(entry.ok) << entry.messages.toStdString();
            ASSERT_GE(InsertEntryRow(single, state, 0, texts, entry), 0);
        }
        const std::vector<std::string> figures = Figures(posted);
        EXPECT_GT(figures.size(), 40u);  // every report has its rows
        EXPECT_EQ(figures, Figures(single));

        // And each account ends where the voucher's own lines put it.
        std::map<QString, Currency> moved;
        for (const VoucherLine& l : voucher.lines) {
            if (!l.debitAccount.isEmpty()) {
                moved[l.debitAccount] += *ParseAmount(l.debitAmount);
            }
            if (!l.creditAccount.isEmpty()) {
                moved[l.creditAccount] -= *ParseAmount(l.creditAmount);
            }
        }
        PeriodBalanceTable before;
        PeriodBalanceTable after;
        LedgerError error;
        ASSERT_TRUE(
            ComputePeriodBalances(Chart(), OpenStartDate(), OpenEndDate(), &before, &error));
        ASSERT_TRUE(ComputePeriodBalances(posted, OpenStartDate(), OpenEndDate(), &after, &error));
        for (size_t i = 0; i < after.size(); ++i) {
            const Account& a = posted.accounts[i];
            const Currency expected =
                before[i].balance + SignedAmount(EntrySide::Debit, a.class1, moved[a.name]);
            EXPECT_EQ(after[i].balance, expected) << a.name.toStdString();
        }
    }
}

TEST(PostVoucher, TheLedgerNamesEachRowsRealCounterpart) {
    Book book = Chart();
    VoucherRegistry registry;
    const Voucher voucher{u"2025/04/10"_qs,
                          {Line(u"普通預金", u"99,560", u"売掛金", u"100,000", u"A社 入金"),
                           Line(u"支払手数料", u"440", u"", u"", u"振込手数料")}};
    PostVoucher(book, registry, 0, voucher, ValidateVoucher(book, voucher), DirectEdits(book));
    ReportRequest request;
    request.kind = ReportRequest::Ledger;
    request.target = u"売掛金"_qs;
    request.periodKind = PeriodKind::All;
    request.startDate = OpenStartDate();
    request.endDate = OpenEndDate();
    ReportTable ledger;
    std::uint8_t result = 0;
    LedgerError error;
    ASSERT_TRUE(BuildGeneralLedger(book, request, &ledger, &result, &error));
    // 売掛金 was settled by the deposit and the fee: two rows, each with the
    // account it was really paired with, never a 諸口.
    std::vector<QString> counterparts;
    for (int r = 0; r < ledger.rowCount(); ++r) {
        if (ledger.cell(r, 2) == u"A社 入金" || ledger.cell(r, 2) == u"振込手数料") {
            counterparts.push_back(ledger.cell(r, 1));
        }
    }
    EXPECT_EQ(counterparts, (std::vector<QString>{u"普通預金"_qs, u"支払手数料"_qs}));
}

}  // namespace
