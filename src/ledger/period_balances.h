#pragma once

#include <QDate>
#include <QString>
#include <cstdint>
#include <vector>

#include "book/book.h"
#include "book/currency.h"
#include "ledger/ledger_error.h"

enum class EntrySide : std::uint8_t { Debit = 0, Credit = 1 };

// The sign rule: the change of an account's balance when `amount` is posted on
// `side` of an account of top class `topClass`. Debit-natured classes (資産,
// 費用, 法人税等 and the stored text 税金) grow with debits, credit-natured ones
// (負債, 資本, 収益) with credits; any other text gives 0. Texts compare exactly.
// Throws CurrencyOverflow only for the negation of the most negative amount.
Currency SignedAmount(EntrySide side, const QString& topClass, Currency amount);
// The sign SignedAmount gives a positive amount on `side`: +1, -1 or 0, for a
// caller that works it out once per account instead of per posting.
int SideSign(EntrySide side, const QString& topClass);

struct PeriodBalanceRow {
    QString name, class1, class2, class3;
    Currency balance;
    std::int32_t entryCount = 0;  // posting sides applied, also those that signed to 0
};

// One row per account, in account-table order.
using PeriodBalanceTable = std::vector<PeriodBalanceRow>;

// Every account's opening balance plus the signed postings of the journal rows
// dated in [start, end] (both inclusive). A side naming an account that is not in
// the table is ignored; a name held by several accounts posts to the first.
// Rebuilds *table completely. Returns false, with *error set, when a journal row's
// date or an applied amount does not parse or a balance leaves the currency range;
// *table is then unspecified.
bool ComputePeriodBalances(const Book& book, const QDate& start, const QDate& end,
                           PeriodBalanceTable* table, LedgerError* error);

// The row of ComputePeriodBalances for account `account` (0-based, account-table
// order) alone: what the balance inquiry needs. Only the amounts posted to that
// account are read and summed, so another account's amounts, however large,
// cannot stop it; every row's date is still read, as for the whole table.
// Returns false with *error as ComputePeriodBalances does; *row is then
// unspecified.
bool ComputeAccountBalance(const Book& book, qsizetype account, const QDate& start,
                           const QDate& end, PeriodBalanceRow* row, LedgerError* error);
