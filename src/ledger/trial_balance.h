#pragma once

#include <QDate>
#include <QString>
#include <cstdint>
#include <functional>

#include "book/book.h"
#include "ledger/ledger_error.h"
#include "ledger/report_request.h"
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
// "分類外" (with 所属1／所属2) so that the totals still cover every posting,
// their balances summed by nature apart. The 合計 row holds the
// debit and credit totals, the two 残高計 rows the debit-natured and the
// credit-natured balances; when either pair differs (only a damaged book does
// that) the caption says so and `notice` is told.
//
// Accounts without postings in the period and with a zero balance are left out
// unless `printIdle` (which lists every named account, as the ledger does).
// Sets the caption "自…至…": 任意の期間 as given; an open start is the start of
// the fiscal year (決算期) of the first entry, and すべて runs over the fiscal
// years of the entries (the year of today for a book without any).
// Appends to a table without columns and rows; false with *error when the
// journal cannot be read or a total leaves the currency range.
bool BuildTrialBalance(const Book& book, PeriodKind periodKind, const QDate& start,
                       const QDate& end, bool printIdle, ReportTable* table,
                       const TrialBalanceNotice& notice, LedgerError* error);

// The two check messages, as shown to the user. The second names the likely
// cause: opening balances whose sides differ, or, when those agree, an entry.
enum class TrialBalanceCause { OpeningBalances, DamagedEntry };
QString TrialBalanceTotalsMismatch();
QString TrialBalanceBalancesMismatch(TrialBalanceCause cause = TrialBalanceCause::OpeningBalances);
