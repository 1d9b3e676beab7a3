#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "book/book.h"
#include "book/currency.h"
#include "ledger/ledger_error.h"

// 期首残高の更新: a book made by carrying a year over takes its old book's
// closing balances again, after the old book changed (a late adjustment).
// The figures are those of the carry-over itself (PlanCarryOver), so that an
// update gives what a carry-over made today would give.
struct OpeningBalanceChange {
    QString account;  // this book's account
    Currency before;  // its opening balance now
    Currency after;   // the one the old book carries over
};

struct OpeningBalanceUpdate {
    std::vector<OpeningBalanceChange> changes;  // in this book's account order
    // Accounts of the old book that carry a balance and that this book has
    // no account for (by name, then by code): "name\tamount" texts.
    QStringList unplaced;
};

// Compares the carry-over of `old` with `current`'s opening balances. False,
// with *error set, when the old book's journal cannot be read or a balance
// leaves the range.
bool PlanOpeningBalanceUpdate(const Book& old, const Book& current, OpeningBalanceUpdate* update,
                              LedgerError* error);

// Sets the changed opening balances; nothing else of the book changes.
void ApplyOpeningBalanceUpdate(const OpeningBalanceUpdate& update, Book* book);

// What the update changes, for the user to see before it is applied: one line
// per account "科目: 現在 → 更新後 (差額)", then the accounts it cannot place.
// Lines joined by "\n"; "期首残高は前期の帳簿と一致しています。" when nothing changes.
QString OpeningBalanceUpdateSummary(const OpeningBalanceUpdate& update);
