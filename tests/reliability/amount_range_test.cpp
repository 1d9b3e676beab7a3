// Amounts at the edges of the currency range never wrap: a balance or total
// that leaves it stops the computation with a message naming the account, and
// a figure exactly at the edge is still computed and shown.
#include <gtest/gtest.h>

#include <functional>

#include "book/amount_text.h"
#include "book/date_text.h"
#include "journal/entry_check.h"
#include "ledger/all_ledgers.h"
#include "ledger/balance_sheet.h"
#include "ledger/general_ledger.h"
#include "ledger/income_statement.h"
#include "ledger/period_balances.h"

namespace {

// An amount is rewritten with separators in whole units only if the result can still be read back.
// 922337203685477.4999 rounds down to ...477 and fits; with .5807 it would round up to ...478,
// past the largest value, so the typed text stays as it was.
TEST(AmountRange, ReformatNeverWritesAnUnreadableAmount) {
    // Found by fuzz_amount: rounding the largest amounts to whole units stepped
    // past the range, so the rewritten field held "922,337,203,685,478", a text
    // that the entry check accepts but no computation can read.
    struct Case {
        QString typed;
        QString shown;
    } cases[] = {
        {u"922337203685477.5807"_qs, u"922337203685477.5807"_qs},
        {u"-922337203685477.5808"_qs, u"-922337203685477.5808"_qs},
        {u"922337203685477.4999"_qs, u"922,337,203,685,477"_qs},
        {u"922337203685477"_qs, u"922,337,203,685,477"_qs},
        {u"-922,337,203,685,477.5"_qs, u"-922,337,203,685,477.5"_qs},
        {u"922337203685478"_qs, u"922337203685478"_qs},  // too large: left for the check
    };
    for (const Case& c : cases) {
        const QString shown = ReformatAmount(c.typed);
        EXPECT_EQ(shown, c.shown) << c.typed.toStdString();
        // Only a rewritten text has to be readable. A text left alone may be unreadable, as the
        // last case is, and is then for the entry check to refuse.
        if (shown != c.typed) {
            EXPECT_TRUE(ParseAmount(shown).has_value()) << shown.toStdString();
        }
    }
}

TEST(AmountRange, TheEntryCheckRefusesAmountsBeyondTheRange) {
    // Found reading the entry check: twenty digits fit the amount field and
    // passed as numeric, and the stored row then stopped every report of the
    // book with "金額が読み取れません".
    Book book;
    // Both accounts used by the entries exist, so the only messages that can appear are about the
    // amounts.
    book.accounts = {Account{u"現金"_qs, u"資産"_qs, u"流動資産"_qs, {}, u"100"_qs, {}},
                     Account{u"売上高"_qs, u"収益"_qs, u"売上高"_qs, {}, u"400"_qs, {}}};
    // The messages can add up. Equal amounts that are too large give one message; 1,000 against
    // twenty digits also gives the one about differing sides. With "abc" on one side, the message
    // about digits takes the place of the one about size, although the other side is too large.
    struct Case {
        QString debit;
        QString credit;
        QString messages;
    } cases[] = {
        {u"922,337,203,685,477"_qs, u"922,337,203,685,477"_qs, u""_qs},
        {u"-922,337,203,685,477"_qs, u"-922,337,203,685,477"_qs, u""_qs},
        {u"922,337,203,685,478"_qs, u"922,337,203,685,478"_qs, u"金額が大きすぎます。\r\n"_qs},
        {u"99999999999999999999"_qs, u"99999999999999999999"_qs, u"金額が大きすぎます。\r\n"_qs},
        {u"1,000"_qs, u"99999999999999999999"_qs,
         u"金額が大きすぎます。\r\n貸借の金額が異なります。\r\n"_qs},
        {u"abc"_qs, u"99999999999999999999"_qs,
         u"金額は半角数字で入力してください。\r\n貸借の金額が異なります。\r\n"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.debit.toStdString() + " / " + c.credit.toStdString());
        const EntryCheck check = ValidateEntry(
            book, {u"2024/04/01"_qs, u"現金"_qs, c.debit, u"売上高"_qs, c.credit, u"売上"_qs});
        EXPECT_EQ(check.messages, c.messages);
        // An entry is accepted exactly when no message was produced.
        EXPECT_EQ(check.ok, c.messages.isEmpty());
    }
}

// 900 trillion: two of them leave the range (about 922 trillion).
const QString kHuge = u"900,000,000,000,000"_qs;
// The same amount as kHuge in raw units of one ten-thousandth: 900,000,000,000,000 x 10,000 =
// 9,000,000,000,000,000,000.
const Currency kHugeValue = Currency::FromRaw(9'000'000'000'000'000'000);

struct Row {
    const char16_t* date;
    const char16_t* debit;
    const char16_t* credit;
    QString amount;
};

// Builds a book with a fixed set of eight accounts. Openings are matched by name, and a name that
// is not in defs is silently ignored, so a misspelt one leaves the balance unset. Each row posts
// one amount to both sides, which keeps the journal balanced and leaves the range as the only
// reason for a failure.
Book MakeRangeBook(const std::vector<std::pair<const char16_t*, Currency>>& openings,
                   const std::vector<Row>& rows) {
    struct Def {
        const char16_t* name;
        const char16_t* class1;
        const char16_t* class2;
        const char16_t* code;
    };
    static const Def defs[] = {
        {u"現金", u"資産", u"流動資産", u"100"},   {u"普通預金", u"資産", u"流動資産", u"110"},
        {u"買掛金", u"負債", u"流動負債", u"200"}, {u"資本金", u"資本", u"資本金", u"300"},
        {u"売上高", u"収益", u"売上高", u"400"},   {u"雑収入", u"収益", u"営業外収益", u"410"},
        {u"仕入高", u"費用", u"売上原価", u"500"}, {u"雑損失", u"費用", u"営業外費用", u"510"},
    };
    Book book;
    book.company.companyName = u"株式会社範囲"_qs;
    // Drops whatever accounts a new Book starts with, so that the list holds just the ones from
    // defs.
    book.accounts.clear();
    for (const Def& d : defs) {
        Account a;
        a.name = QString::fromUtf16(d.name);
        a.class1 = QString::fromUtf16(d.class1);
        a.class2 = QString::fromUtf16(d.class2);
        a.code = QString::fromUtf16(d.code);
        for (const auto& [name, value] : openings) {
            if (a.name == QString::fromUtf16(name)) {
                a.openingBalance = value;
            }
        }
        book.accounts.push_back(a);
    }
    for (const Row& r : rows) {
        JournalEntry e;
        e.date = QString::fromUtf16(r.date);
        e.debitAccount = QString::fromUtf16(r.debit);
        e.creditAccount = QString::fromUtf16(r.credit);
        e.debitAmount = r.amount;
        e.creditAmount = r.amount;
        // The index is used without a check, so the debit account of every row must be one of
        // defs.
        const qsizetype at = book.findAccount(e.debitAccount);
        // The key is the date without slashes followed by the code of the debit account:
        // 2024/04/01 and 現金 with code 100 give "20240401100". The fixed positions require dates
        // written as yyyy/mm/dd.
        e.priorityKey =
            e.date.left(4) + e.date.mid(5, 2) + e.date.mid(8, 2) + book.accounts[size_t(at)].code;
        book.insertEntry(e);
    }
    return book;
}

using Computation = std::function<bool(const Book&, LedgerError*)>;

// This and the next functions give each computation the same signature, so that one loop can run
// them all. The tables they fill are thrown away; only success and the error count.
bool Balances(const Book& book, LedgerError* error) {
    PeriodBalanceTable table;
    return ComputePeriodBalances(book, OpenStartDate(), OpenEndDate(), &table, error);
}

Computation Ledger(const QString& account) {
    // account is captured by value because the returned function is called after the parameter, a
    // reference, may be gone.
    return [account](const Book& book, LedgerError* error) {
        ReportRequest request;
        request.kind = ReportRequest::Ledger;
        request.target = account;
        request.periodKind = ReportRequest::All;
        request.startDate = OpenStartDate();
        request.endDate = OpenEndDate();
        ReportTable table;
        std::uint8_t result = 0;
        return BuildGeneralLedger(book, request, &table, &result, error);
    };
}

Computation AllLedgers(const QString& account) {
    return [account](const Book& book, LedgerError* error) {
        ReportRequest request;
        request.kind = ReportRequest::AllLedgers;
        request.target = u"全勘定科目"_qs;
        request.periodKind = ReportRequest::All;
        request.startDate = OpenStartDate();
        request.endDate = OpenEndDate();
        AllLedgersBatch batch(book, request);
        // The batch can already fail while it is constructed. Its error must then be copied out
        // here, since the caller sees only the error argument and Build() is never reached.
        if (!batch.ok()) {
            *error = batch.error();
            return false;
        }
        ReportTable table;
        std::uint8_t result = 0;
        // Build() picks the ledger by the position of the account in the book, not by its name.
        return batch.Build(int(book.findAccount(account)), &table, &result, error);
    };
}

bool IncomeStatement(const Book& book, LedgerError* error) {
    ReportTable table;
    return BuildIncomeStatement(book, ReportRequest::All, OpenStartDate(), OpenEndDate(), &table,
                                error);
}

bool BalanceSheet(const Book& book, LedgerError* error) {
    ReportTable table;
    return BuildBalanceSheet(
        book, ReportRequest::All, OpenStartDate(), OpenEndDate(), &table, [](const QString&) {},
        error);
}

TEST(AmountRange, EveryComputationReportsABalanceLeavingTheRange) {
    struct Case {
        const char* name;
        Book book;
        Computation compute;
        QString account;  // named in the message; empty = any name
    };
    // One raw unit more than fits: this opening balance plus 900 trillion is the largest value
    // plus 1. It catches a limit that is off by one, which the cases with twice 900 trillion would
    // miss.
    const Currency nearTop = Currency::Max() - kHugeValue + Currency::FromRaw(1);
    // Each case overflows at a different place. Crediting the expense 仕入高 twice takes it to -1,800
    // trillion. In the debit column case the balance runs 900, 0, 900 trillion and stays in range,
    // while the debits add up to 1,800. In the last two cases every single account holds 900
    // trillion and only the sum over accounts leaves the range.
    const Case cases[] = {
        {"debit side twice",
         MakeRangeBook({}, {{u"2024/04/01", u"現金", u"売上高", kHuge},
                            {u"2024/04/02", u"現金", u"資本金", kHuge}}),
         Balances, u"現金"_qs},
        {"opening balance near the top",
         MakeRangeBook({{u"普通預金", nearTop}}, {{u"2024/04/01", u"普通預金", u"売上高", kHuge}}),
         Balances, u"普通預金"_qs},
        {"below the bottom",
         MakeRangeBook({}, {{u"2024/04/01", u"現金", u"仕入高", kHuge},
                            {u"2024/04/02", u"普通預金", u"仕入高", kHuge}}),
         Balances, u"仕入高"_qs},
        {"ledger running balance",
         MakeRangeBook({}, {{u"2024/04/01", u"現金", u"売上高", kHuge},
                            {u"2024/05/01", u"現金", u"資本金", kHuge}}),
         Ledger(u"現金"_qs), u"現金"_qs},
        {"ledger debit column total with the balance in range",
         MakeRangeBook({}, {{u"2024/04/01", u"現金", u"売上高", kHuge},
                            {u"2024/04/02", u"仕入高", u"現金", kHuge},
                            {u"2024/04/03", u"現金", u"資本金", kHuge}}),
         Ledger(u"現金"_qs), u"現金"_qs},
        {"one ledger of the all-accounts batch",
         MakeRangeBook({}, {{u"2024/04/01", u"現金", u"売上高", kHuge},
                            {u"2024/05/01", u"現金", u"資本金", kHuge}}),
         AllLedgers(u"現金"_qs), u"現金"_qs},
        {"income statement section total",
         MakeRangeBook({}, {{u"2024/04/01", u"現金", u"売上高", kHuge},
                            {u"2024/04/02", u"普通預金", u"雑収入", kHuge}}),
         IncomeStatement, u""_qs},
        {"balance sheet group total",
         MakeRangeBook({}, {{u"2024/04/01", u"現金", u"売上高", kHuge},
                            {u"2024/04/02", u"普通預金", u"資本金", kHuge}}),
         BalanceSheet, u""_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LedgerError error;
        EXPECT_FALSE(c.compute(c.book, &error));
        // The kind separates leaving the range from other failures, such as an unreadable amount,
        // which would also return false.
        EXPECT_EQ(error.kind, LedgerError::Kind::Overflow);
        const QString message = error.message();
        EXPECT_TRUE(message.endsWith(u"の残高が計算できる範囲を超えました。"_qs))
            << message.toStdString();
        if (!c.account.isEmpty()) {
            EXPECT_EQ(error.account, c.account);
            EXPECT_TRUE(message.startsWith(u"「"_qs + c.account + u"」"_qs));
        } else {
            // Which account a sum over several accounts blames is left open, but the message must
            // still name one.
            EXPECT_FALSE(error.account.isEmpty());
        }
    }
}

TEST(AmountRange, TheEdgeItselfIsStillComputed) {
    // Exactly the largest and the smallest value: no overflow, exact figures.
    const Currency nearTop = Currency::Max() - kHugeValue;
    const Currency nearBottom = Currency::Min() + kHugeValue;
    const Book book = MakeRangeBook({{u"普通預金", nearTop}, {u"仕入高", nearBottom}},
                                    {{u"2024/04/01", u"普通預金", u"売上高", kHuge},
                                     {u"2024/04/02", u"現金", u"仕入高", kHuge}});
    PeriodBalanceTable table;
    LedgerError error;
    ASSERT_TRUE(ComputePeriodBalances(book, OpenStartDate(), OpenEndDate(), &table, &error))
        << error.message().toStdString();
    EXPECT_EQ(table[size_t(book.findAccount(u"普通預金"_qs))].balance, Currency::Max());
    EXPECT_EQ(table[size_t(book.findAccount(u"仕入高"_qs))].balance, Currency::Min());
    // Display rounds to whole units, so ...477.5807 is shown as ...478. That text is itself
    // outside the range and serves for reading only; it could not be entered again.
    EXPECT_EQ(FormatAmount(Currency::Max()), u"922,337,203,685,478"_qs);
    EXPECT_EQ(FormatAmount(Currency::Min()), u"-922,337,203,685,478"_qs);
    // The ledger keeps column totals besides the running balance, and these must not overflow
    // either when the balance ends on the edge.
    EXPECT_TRUE(Ledger(u"普通預金"_qs)(book, &error)) << error.message().toStdString();
}

}  // namespace
