#pragma once

#include <QDate>
#include <QString>
#include <cstdint>
#include <functional>

#include "book/book.h"
#include "book/currency.h"
#include "ledger/ledger_error.h"
#include "ledger/period_balances.h"
#include "ledger/report_request.h"
#include "ledger/report_table.h"
#include "ledger/unclassified_accounts.h"

// How a warning reaches the user: the windows show a message box, torivo-report
// writes to stderr. Called at most once per run, before any row is written.
using ProfitNotice = std::function<void(const QString& message)>;

// The profit from the income-statement classes, 収益 − 費用 − 法人税等, compared
// with the one from the balance-sheet classes, 資産 − 負債 − 資本, over a table
// just built by ComputePeriodBalances. When they differ `notice` gets the
// mismatch message. False with *error when a sum leaves the currency range.
bool CheckProfit(const PeriodBalanceTable& balances, const ProfitNotice& notice, Currency* profit,
                 LedgerError* error);

// 貸借対照表 as of `end`: 資産, 負債 and 資本 along the second and third levels
// of the class table, with the profit up to `end` under 利益剰余金 in place of
// the 繰越利益 heading. The sheet is the position at `end` whatever the
// period's `start`: every posting up to `end` counts. Sets the caption "…現在"
// for period kinds 0 to 2. Accounts of 資産, 負債 or 資本 whose class row is not
// in the class table cannot be placed: the caption names them, and so does
// `leftOut`. Amounts are whole units unless a figure has a fraction (then all
// show its places). Appends to a table without columns and rows; false with
// *error when the journal cannot be read or a total leaves the currency range.
bool BuildBalanceSheet(const Book& book, PeriodKind periodKind, const QDate& start,
                       const QDate& end, ReportTable* table, const ProfitNotice& notice,
                       LedgerError* error, const LeftOutNotice& leftOut = {});
