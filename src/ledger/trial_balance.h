#pragma once

#include <QDate>
#include <QString>
#include <cstdint>
#include <functional>

#include "book/book.h"
#include "ledger/ledger_error.h"
#include "ledger/report_table.h"

// How a failed check reaches the user: a message box in the windows, stderr in
// torivo-report. Called once per failed check, after the rows are written.
using TrialBalanceNotice = std::function<void(const QString& message)>;

// 合計残高試算表 for [start, end]: per account, in table order and grouped by
// 所属1 and 所属2 in class-table order, the balance brought forward (opening
// balance and everything before `start`), the debit and credit totals of the
// period and the balance at `end`. Balances are signed by the account's nature,
// so one against its nature shows negative. Subtotal rows close every 所属2 and
// 所属1 group; accounts whose class is not in the class table come last under
// "分類外" so that the totals still cover every posting. The 合計 row holds the
// debit and credit totals, the two 残高計 rows the debit-natured and the
// credit-natured balances; when either pair differs (only a damaged book does
// that) the caption says so and `notice` is told.
//
// Accounts without postings in the period and with a zero balance are left out
// unless `printIdle`. Sets the caption "自…至…" as the income statement does.
// Appends to a table without columns and rows; false with *error when the
// journal cannot be read or a total leaves the currency range.
bool BuildTrialBalance(const Book& book, std::uint8_t periodKind, const QDate& start,
                       const QDate& end, bool printIdle, ReportTable* table,
                       const TrialBalanceNotice& notice, LedgerError* error);

// The two check messages, as shown to the user.
QString TrialBalanceTotalsMismatch();
QString TrialBalanceBalancesMismatch();
