#pragma once

#include <QDate>
#include <utility>

#include "book/book.h"
#include "ledger/report_request.h"

// The period a return is worked out for. A return is made for a fiscal
// period, so a report run over すべて takes the fiscal year of the book's last
// entry (the year being closed), and 期首から任意の日まで the fiscal year's
// first day up to the day given. A range typed in (a shortened or a first
// period) is taken as it is.
std::pair<QDate, QDate> TaxReturnPeriod(const Book& book, PeriodKind kind, const QDate& start,
                                        const QDate& end);

// The fiscal year of the book's last entry (of today when it has none).
std::pair<QDate, QDate> LastEntryFiscalYear(const Book& book);
