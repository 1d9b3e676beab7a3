#pragma once

#include <QDate>
#include <cstdint>

#include "book/book.h"
#include "ledger/ledger_error.h"
#include "ledger/report_request.h"
#include "ledger/report_table.h"
#include "ledger/unclassified_accounts.h"

// 損益計算書 for [start, end]: eight sections (the second levels of 収益, 費用 and
// 法人税等) with their accounts and totals, and the profit subtotals 売上総利益 to
// 当期純利益 where they are not 0. Sets the caption "自…至…" for period kinds 0
// to 2. Accounts of those classes whose second level is none of the sections
// cannot be listed: the caption names them, and so does `leftOut`. Amounts are
// whole units unless a figure has a fraction (then all show its places).
// Appends to a table without columns and rows; false with *error when the
// journal cannot be read or a total leaves the currency range.
bool BuildIncomeStatement(const Book& book, PeriodKind periodKind, const QDate& start,
                          const QDate& end, ReportTable* table, LedgerError* error,
                          const LeftOutNotice& leftOut = {});
