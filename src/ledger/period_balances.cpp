#include "ledger/period_balances.h"

#include <algorithm>

#include "ledger/journal_reading.h"

namespace {

// +1 debit-natured, -1 credit-natured, 0 neither.
int Nature(const QString& topClass) {
    static const QString debitNatured[] = {u"資産"_qs, u"費用"_qs, u"法人税等"_qs, u"税金"_qs};
    static const QString creditNatured[] = {u"負債"_qs, u"資本"_qs, u"収益"_qs};
    for (const QString& c : debitNatured) {
        if (topClass == c) {
            return 1;
        }
    }
    for (const QString& c : creditNatured) {
        if (topClass == c) {
            return -1;
        }
    }
    return 0;
}

Currency Signed(EntrySide side, int nature, Currency amount) {
    if (nature == 0) {
        return Currency();
    }
    const bool grows = (side == EntrySide::Debit) == (nature > 0);
    return grows ? amount : -amount;
}

void ResetTable(const Book& book, PeriodBalanceTable* table, std::vector<int>* natures) {
    table->clear();
    table->reserve(book.accounts.size());
    natures->clear();
    natures->reserve(book.accounts.size());
    for (const Account& a : book.accounts) {
        table->push_back(
            PeriodBalanceRow{a.name, a.class1, a.class2, a.class3, a.openingBalance, 0});
        natures->push_back(Nature(a.class1));
    }
}

// Adds one side of a row to table row `at`; false with *error on a balance
// leaving the range.
bool Apply(PeriodBalanceTable* table, const std::vector<int>& natures, int at, EntrySide side,
           Currency amount, LedgerError* error) {
    PeriodBalanceRow& row = (*table)[size_t(at)];
    try {
        row.balance += Signed(side, natures[size_t(at)], amount);
    } catch (const CurrencyOverflow&) {
        *error = LedgerError::Overflow(row.name);
        return false;
    }
    ++row.entryCount;
    return true;
}

}  // namespace

int SideSign(EntrySide side, const QString& topClass) {
    return int(SignedAmount(side, topClass, Currency::FromRaw(1)).raw());
}

Currency SignedAmount(EntrySide side, const QString& topClass, Currency amount) {
    return Signed(side, Nature(topClass), amount);
}

namespace ledger_detail {

bool ComputePeriodBalancesIndexed(const Book& book, const QDate& start, const QDate& end,
                                  PeriodBalanceTable* table, std::vector<RowPosting>* rows,
                                  LedgerError* error, DateKeySpan* span) {
    *error = LedgerError();
    std::vector<int> natures;
    ResetTable(book, table, &natures);
    const std::vector<int> accountOf = AccountsByNameId(book);
    const Journal& journal = book.journal;
    const std::vector<Journal::Row>& entries = journal.rows();
    if (rows) {
        rows->clear();
        rows->reserve(entries.size());
    }
    const int startKey = DateKeyOf(start);
    const int endKey = DateKeyOf(end);
    for (qsizetype i = 0; i < qsizetype(entries.size()); ++i) {
        const Journal::Row& row = entries[size_t(i)];
        int date = 0;
        if (!ReadRowDateKey(journal, i, &date, error)) {
            return false;
        }
        if (span) {
            span->earliest = std::min(span->earliest, date);
            span->latest = std::max(span->latest, date);
        }
        const bool inPeriod = startKey <= date && date <= endKey;
        if (!inPeriod && !rows) {
            continue;
        }
        const int debit = accountOf[row.debitAccount];
        const int credit = accountOf[row.creditAccount];
        if (rows) {
            rows->push_back(RowPosting{debit, credit, date});
        }
        if (!inPeriod) {
            continue;
        }
        Currency amount;
        if (debit >= 0 && (!ReadRowDebitAmount(journal, i, &amount, error) ||
                           !Apply(table, natures, debit, EntrySide::Debit, amount, error))) {
            return false;
        }
        if (credit >= 0 && (!ReadRowCreditAmount(journal, i, &amount, error) ||
                            !Apply(table, natures, credit, EntrySide::Credit, amount, error))) {
            return false;
        }
    }
    return true;
}

}  // namespace ledger_detail

bool ComputePeriodBalances(const Book& book, const QDate& start, const QDate& end,
                           PeriodBalanceTable* table, LedgerError* error) {
    return ledger_detail::ComputePeriodBalancesIndexed(book, start, end, table, nullptr, error);
}

bool ComputeAccountBalance(const Book& book, qsizetype account, const QDate& start,
                           const QDate& end, PeriodBalanceRow* row, LedgerError* error) {
    *error = LedgerError();
    const Account& a = book.accounts[size_t(account)];
    *row = PeriodBalanceRow{a.name, a.class1, a.class2, a.class3, a.openingBalance, 0};
    // A name borne by an earlier account posts there, not here.
    if (book.findAccount(a.name) != account) {
        return true;
    }
    const int nature = Nature(a.class1);
    const int startKey = ledger_detail::DateKeyOf(start);
    const int endKey = ledger_detail::DateKeyOf(end);
    const auto apply = [&](EntrySide side, Currency amount) {
        try {
            row->balance += Signed(side, nature, amount);
        } catch (const CurrencyOverflow&) {
            *error = LedgerError::Overflow(row->name);
            return false;
        }
        ++row->entryCount;
        return true;
    };
    const Journal& journal = book.journal;
    // Rows naming the account carry its name's id; none does when it has none.
    const std::optional<std::uint32_t> id = journal.accountId(a.name);
    for (qsizetype i = 0; i < qsizetype(journal.size()); ++i) {
        int date = 0;
        if (!ledger_detail::ReadRowDateKey(journal, i, &date, error)) {
            return false;
        }
        if (!id || date < startKey || date > endKey) {
            continue;
        }
        Currency amount;
        if (journal.debitAccountId(i) == *id &&
            (!ledger_detail::ReadRowDebitAmount(journal, i, &amount, error) ||
             !apply(EntrySide::Debit, amount))) {
            return false;
        }
        if (journal.creditAccountId(i) == *id &&
            (!ledger_detail::ReadRowCreditAmount(journal, i, &amount, error) ||
             !apply(EntrySide::Credit, amount))) {
            return false;
        }
    }
    return true;
}
