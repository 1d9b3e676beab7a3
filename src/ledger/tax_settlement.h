#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "book/currency.h"
#include "ledger/tax_return.h"

// How the book holds consumption tax (a book setting).
enum class TaxAccounting : std::uint8_t {
    Inclusive,  // 税込経理: amounts include tax, nothing is split
    Exclusive,  // 税抜経理: taxable lines hold the net amount, the tax sits in 仮受/仮払消費税
};

struct TaxSettlementLine {
    QString account;
    Currency debit;
    Currency credit;
};

// The year's tax the settlement books: ⑨ + ⑳ when payable, −(⑧ + ⑲) when
// refunded. Interim payments are not taken off: they are booked on the debit
// side of 未払消費税等 when paid, so that after this entry the account holds
// what is left to pay.
Currency TaxForTheYear(const TaxReturnFigures& figures);

// The lines of the year-end voucher, for the user to confirm:
//   税込経理: 租税公課 / 未払消費税等 for a payable tax, 未収消費税等 / 雑収入 for a refund;
//   税抜経理: 仮受消費税 (its balance) / 仮払消費税 (its balance) and 未払消費税等
//   (or 未収消費税等 on the debit side), what is left over to 雑収入, or from 雑損失.
// Balances are in the accounts' own direction (both normally positive). Lines
// of zero are left out; the debit and credit totals are equal.
std::vector<TaxSettlementLine> TaxSettlementLines(TaxAccounting accounting,
                                                  const TaxReturnFigures& figures,
                                                  Currency provisionalReceived,
                                                  Currency provisionalPaid);
