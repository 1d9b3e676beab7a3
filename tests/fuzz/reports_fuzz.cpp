// Every report computation over odd books built from the fuzz bytes: accounts
// with any class texts and opening balances (up to the range's ends), rows with
// dates, names and amounts that may not parse or may overflow. Nothing may
// crash or wrap; a computation either succeeds or names what stopped it. The
// period balances are checked against a model in 128-bit integers.
#include <fuzzer/FuzzedDataProvider.h>

#include <QHash>
#include <algorithm>

#include "book/amount_text.h"
#include "book/date_text.h"
#include "fuzz_support.h"
#include "ledger/all_ledgers.h"
#include "ledger/balance_sheet.h"
#include "ledger/find_account.h"
#include "ledger/general_ledger.h"
#include "ledger/income_statement.h"
#include "ledger/journal_date_range.h"
#include "ledger/journal_listing.h"
#include "ledger/period_balances.h"

namespace {

const char16_t* const kNames[] = {u"現金",   u"普通預金", u"売上高", u"仕入高", u"資本金",
                                  u"買掛金", u"法人税等", u"",       u"A",      u"繰越利益"};
const char16_t* const kTops[] = {u"資産",     u"負債", u"資本", u"収益", u"費用",
                                 u"法人税等", u"税金", u"",     u"資産 "};
const char16_t* const kSeconds[] = {u"流動資産",   u"固定資産",   u"流動負債",
                                    u"資本金",     u"利益剰余金", u"売上高",
                                    u"営業外収益", u"売上原価",   u"販売費および一般管理費",
                                    u"特別損失",   u"法人税等",   u""};
const char16_t* const kThirds[] = {u"", u"有形固定資産", u"繰越利益", u"利益準備金", u"投資等"};

template <size_t N>
QString Pick(FuzzedDataProvider& in, const char16_t* const (&list)[N]) {
    return QString::fromUtf16(list[in.ConsumeIntegralInRange<size_t>(0, N - 1)]);
}

QString SomeText(FuzzedDataProvider& in, size_t maxBytes) {
    return QString::fromUtf8(in.ConsumeRandomLengthString(maxBytes));
}

QDate SomeDate(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0:
            return OpenStartDate();
        case 1:
            return OpenEndDate();
        default: {
            const QDate d = QDate(2024, 1, 1).addDays(in.ConsumeIntegralInRange(-800, 800));
            return d;
        }
    }
}

QString SomeDateText(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange(0, 7)) {
        case 0:
            return SomeText(in, 12);
        case 1:
            return u"2024/2/30"_qs;
        case 2:
            return FormatDate(QDate(in.ConsumeIntegralInRange(1, 9999), 1, 1));
        default:
            return FormatDate(SomeDate(in));
    }
}

Currency SomeAmount(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange(0, 5)) {
        case 0:
            return Currency::Max();
        case 1:
            return Currency::Min();
        case 2:
            return Currency::FromRaw(in.ConsumeIntegral<std::int64_t>());
        default:
            return Currency::FromRaw(in.ConsumeIntegralInRange<std::int64_t>(-1000000, 1000000) *
                                     Currency::kScale);
    }
}

QString SomeAmountText(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange(0, 4)) {
        case 0:
            return SomeText(in, 22);
        case 1:
            return FormatPlainDecimal(SomeAmount(in));
        default:
            return FormatAmount(SomeAmount(in));
    }
}

Book SomeBook(FuzzedDataProvider& in) {
    Book book;
    book.accounts.clear();
    const int accounts = in.ConsumeIntegralInRange(1, 12);
    for (int i = 0; i < accounts; ++i) {
        Account a;
        a.name = in.ConsumeBool() ? Pick(in, kNames) : SomeText(in, 8);
        a.class1 = Pick(in, kTops);
        a.class2 = Pick(in, kSeconds);
        a.class3 = Pick(in, kThirds);
        a.code = QString::number(in.ConsumeIntegralInRange(0, 9999));
        a.openingBalance = in.ConsumeBool() ? Currency() : SomeAmount(in);
        book.accounts.push_back(a);
    }
    const int rows = in.ConsumeIntegralInRange(0, 48);
    for (int n = 0; n < rows && in.remaining_bytes() > 0; ++n) {
        JournalEntry e;
        e.date = SomeDateText(in);
        auto name = [&] {
            return in.ConsumeBool() ? book.accounts[in.ConsumeIntegralInRange<size_t>(
                                                        0, book.accounts.size() - 1)]
                                          .name
                                    : Pick(in, kNames);
        };
        e.debitAccount = name();
        e.creditAccount = name();
        e.debitAmount = SomeAmountText(in);
        e.creditAmount = in.ConsumeBool() ? e.debitAmount : SomeAmountText(in);
        e.description = SomeText(in, 10);
        e.priorityKey = QString(e.date).remove(u'/') + QString::number(n % 7);
        book.insertEntry(e);
    }
    return book;
}

// The period balances worked out independently: 128-bit sums, the first
// account of a name, dates read before anything else of a row.
struct Expected {
    LedgerError::Kind kind = LedgerError::Kind::None;
    int row = 0;
    QString account;
    std::vector<fuzz::Wide> balances;
    std::vector<int> counts;
};

Expected Model(const Book& book, const QDate& start, const QDate& end) {
    Expected x;
    QHash<QString, int> first;
    for (size_t i = 0; i < book.accounts.size(); ++i) {
        first.insert(book.accounts[i].name, int(i));  // later ones overwrite...
    }
    for (size_t i = book.accounts.size(); i-- > 0;) {
        first.insert(book.accounts[i].name, int(i));  // ...so insert backwards
    }
    for (const Account& a : book.accounts) {
        x.balances.push_back(a.openingBalance.raw());
        x.counts.push_back(0);
    }
    auto nature = [](const QString& top) {
        if (top == u"資産" || top == u"費用" || top == u"法人税等" || top == u"税金") {
            return 1;
        }
        if (top == u"負債" || top == u"資本" || top == u"収益") {
            return -1;
        }
        return 0;
    };
    for (size_t n = 0; n < book.journal.size(); ++n) {
        const JournalEntry& e = book.journal[n];
        const std::optional<QDate> date = ParseDateText(e.date);
        if (!date) {
            x.kind = LedgerError::Kind::BadDate;
            x.row = int(n) + 1;
            return x;
        }
        if (*date < start || *date > end) {
            continue;
        }
        for (int side = 0; side < 2; ++side) {
            const QString& name = side == 0 ? e.debitAccount : e.creditAccount;
            const auto it = first.constFind(name);
            if (it == first.cend()) {
                continue;
            }
            const std::optional<Currency> amount =
                ParseAmount(side == 0 ? e.debitAmount : e.creditAmount);
            if (!amount) {
                x.kind = LedgerError::Kind::BadAmount;
                x.row = int(n) + 1;
                return x;
            }
            const int k = nature(book.accounts[size_t(*it)].class1);
            const int sign = k == 0 ? 0 : ((side == 0) == (k > 0) ? 1 : -1);
            const fuzz::Wide change = sign * fuzz::Wide(amount->raw());
            fuzz::Wide& b = x.balances[size_t(*it)];
            // The signed amount is a currency value itself, so the smallest
            // amount cannot be turned round even where the sum would fit.
            const bool unsignable = sign < 0 && *amount == Currency::Min();
            if (unsignable || b + change > INT64_MAX || b + change < INT64_MIN) {
                x.kind = LedgerError::Kind::Overflow;
                x.account = book.accounts[size_t(*it)].name;
                return x;
            }
            b += change;
            ++x.counts[size_t(*it)];
        }
    }
    return x;
}

void CheckResult(bool ok, const LedgerError& error) {
    FUZZ_CHECK(ok == !error);
    if (!ok) {
        FUZZ_CHECK(!error.message().isEmpty());
    }
}

void CheckTable(const ReportTable& table) {
    for (int r = 0; r < table.rowCount(); ++r) {
        FUZZ_CHECK(table.row(r).size() <= table.columnCount());
    }
}

// Every amount of the book in whole units: the ledger shows whole units, so only
// then do its shown figures add up exactly.
bool WholeUnitsOnly(const Book& book) {
    const auto whole = [](Currency c) { return c.raw() % Currency::kScale == 0; };
    for (const Account& a : book.accounts) {
        if (!whole(a.openingBalance)) {
            return false;
        }
    }
    for (const JournalEntry& e : book.journal) {
        for (const QString& text : {e.debitAmount, e.creditAmount}) {
            const std::optional<Currency> amount = ParseAmount(text);
            if (amount && !whole(*amount)) {
                return false;
            }
        }
    }
    return true;
}

// Every total line of a ledger is the sum of its columns since the previous
// one. Returns the last 残高 shown, "0" when there is none.
QString CheckFootsAndLastBalance(const ReportTable& table) {
    const auto amount = [&](int r, int c) -> fuzz::Wide {
        const QString& text = table.cell(r, c);
        if (text.isEmpty()) {
            return 0;
        }
        const std::optional<Currency> value = ParseAmount(text);
        FUZZ_CHECK(value.has_value());
        return value ? value->raw() : 0;
    };
    fuzz::Wide debit = 0;
    fuzz::Wide credit = 0;
    QString last = u"0"_qs;
    for (int r = 0; r < table.rowCount(); ++r) {
        if (table.cell(r, 0).isEmpty() && table.cell(r, 1).isEmpty() &&
            table.cell(r, 2).isEmpty()) {
            FUZZ_CHECK(amount(r, 3) == debit && amount(r, 4) == credit);
            debit = credit = 0;
            continue;
        }
        debit += amount(r, 3);
        credit += amount(r, 4);
        if (!table.cell(r, 5).isEmpty()) {
            last = table.cell(r, 5);
        }
    }
    return last;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const Book book = SomeBook(in);
    QDate start = SomeDate(in);
    QDate end = SomeDate(in);

    PeriodBalanceTable balances;
    LedgerError error;
    const bool ok = ComputePeriodBalances(book, start, end, &balances, &error);
    CheckResult(ok, error);
    const Expected x = Model(book, start, end);
    FUZZ_CHECK(error.kind == x.kind);
    if (ok) {
        FUZZ_CHECK(balances.size() == book.accounts.size());
        for (size_t i = 0; i < balances.size(); ++i) {
            FUZZ_CHECK(balances[i].balance.raw() == x.balances[i]);
            FUZZ_CHECK(balances[i].entryCount == x.counts[i]);
        }
    } else if (x.kind == LedgerError::Kind::Overflow) {
        FUZZ_CHECK(error.account == x.account);
    } else {
        FUZZ_CHECK(error.journalRow == x.row);
    }

    ReportTable listing;
    CheckResult(BuildJournalListing(book, start, end, &listing, &error), error);
    CheckTable(listing);

    ReportRequest request;
    request.periodKind = PeriodKind(in.ConsumeIntegralInRange(0, 2));
    request.startDate = start;
    request.endDate = end;
    request.carryForward = in.ConsumeBool() ? 1 : 0;
    request.printIdle = in.ConsumeBool() ? 1 : 0;
    request.kind = ReportRequest::Ledger;
    request.target =
        book.accounts[in.ConsumeIntegralInRange<size_t>(0, book.accounts.size() - 1)].name;
    std::uint8_t result = 0;
    ReportTable ledger;
    const bool ledgerOk = BuildGeneralLedger(book, request, &ledger, &result, &error);
    CheckResult(ledgerOk, error);
    CheckTable(ledger);

    // The ledger ends on the balance the period balances give its account:
    // brought forward (or the opening balance) plus the period's postings.
    const int target = FindAccount(book, request.target);
    if (ledgerOk && WholeUnitsOnly(book)) {
        const QString last = CheckFootsAndLastBalance(ledger);
        const Expected before = Model(book, OpenStartDate(), start.addDays(-1));
        if (x.kind == LedgerError::Kind::None && before.kind == LedgerError::Kind::None) {
            const size_t t = size_t(target);
            const fuzz::Wide opening = book.accounts[t].openingBalance.raw();
            const fuzz::Wide balance =
                (request.periodKind == ReportRequest::Range ? before.balances[t] : opening) +
                x.balances[t] - opening;
            if (balance >= INT64_MIN && balance <= INT64_MAX) {
                FUZZ_CHECK(last == FormatAmount(Currency::FromRaw(std::int64_t(balance))));
            }
        }
    }

    // The inquiry of one account gives its row of the whole table, and stops
    // on an unreadable date as the whole table does.
    PeriodBalanceRow alone;
    LedgerError aloneError;
    const bool aloneOk = ComputeAccountBalance(book, target, start, end, &alone, &aloneError);
    CheckResult(aloneOk, aloneError);
    if (x.kind == LedgerError::Kind::None) {
        FUZZ_CHECK(aloneOk && alone.balance.raw() == x.balances[size_t(target)] &&
                   alone.entryCount == x.counts[size_t(target)]);
    } else if (x.kind == LedgerError::Kind::BadDate) {
        FUZZ_CHECK(!aloneOk && aloneError.kind == LedgerError::Kind::BadDate &&
                   aloneError.journalRow == x.row);
    }

    // The batch gives every account the table the single ledger gives.
    request.kind = ReportRequest::AllLedgers;
    AllLedgersBatch batch(book, request);
    if (batch.ok()) {
        for (int i = 0; i < batch.accountCount(); ++i) {
            ReportTable one;
            std::uint8_t oneResult = 0;
            LedgerError oneError;
            const bool oneOk = batch.Build(i, &one, &oneResult, &oneError);
            CheckResult(oneOk, oneError);
            CheckTable(one);
            if (book.accounts[size_t(i)].name == request.target &&
                FindAccount(book, request.target) == i && oneOk && ledgerOk) {
                FUZZ_CHECK(oneResult == result && one.rowCount() == ledger.rowCount());
                for (int r = 0; r < one.rowCount(); ++r) {
                    FUZZ_CHECK(one.row(r) == ledger.row(r));
                }
            }
        }
    } else {
        FUZZ_CHECK(!batch.error().message().isEmpty());
    }

    const PeriodKind kind = request.periodKind;
    ReportTable pl;
    CheckResult(BuildIncomeStatement(book, kind, start, end, &pl, &error), error);
    CheckTable(pl);
    ReportTable bs;
    CheckResult(BuildBalanceSheet(
                    book, kind, start, end, &bs, [](const QString&) {}, &error),
                error);
    CheckTable(bs);
    (void)JournalDateRange(book);
    return 0;
}
