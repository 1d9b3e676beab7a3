#pragma once

#include <QDate>
#include <QString>
#include <cstdint>
#include <functional>
#include <utility>

#include "book/book.h"
#include "ledger/report_request.h"

// The earliest and the latest journal date. Starts from (9999/12/31, 1899/12/30),
// which is what an empty journal gives; rows whose date does not parse are passed
// over (the computations that call this have read every date before).
std::pair<QDate, QDate> JournalDateRange(const Book& book);

// "自yyyy/mm/dd至yyyy/mm/dd", the period line of the statements and sheets.
QString FromToCaption(const QDate& from, const QDate& to);

// The period line of a statement over `periodKind` (a ReportRequest period):
// the journal's first date stands in for the open start and, for すべて, its
// last date for the open end. `journalRange` is asked only when it is needed.
// Empty for a kind that is none of the three.
QString PeriodCaption(PeriodKind periodKind, const QDate& start, const QDate& end,
                      const std::function<std::pair<QDate, QDate>()>& journalRange);
