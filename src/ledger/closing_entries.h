#pragma once

#include <QString>

#include "book/book.h"
#include "ledger/report_request.h"

// Entries marked 決算整理 (year-end adjustments) shown apart or left out.

// Whether any row of `book` is marked.
bool HasClosingEntries(const Book& book);

// A copy of `book` whose marked rows post nothing (their dates stay): the
// statements and the trial balance of the business alone, over the same
// periods.
Book WithoutClosingEntries(const Book& book);

// Whether `kind` can be made without the marked entries (the trial balance,
// the income statement and the balance sheet).
bool LeavesOutClosingEntries(ReportKind kind);

// What a caption says of a report made without them.
QString WithoutClosingNote();
