#pragma once

#include <QDate>
#include <QString>

#include "ledger/report_request.h"

// The one check of a report's period, for every report and every way to ask
// for one (the report window, torivo-report): a period cannot start after it
// ends, and no date lies before 1900/01/01, the open start that the book's
// dates count from. Empty when the period can be; else the message for the
// user, naming the dates.
QString ReportPeriodProblem(PeriodKind periodKind, const QDate& start, const QDate& end);
QString ReportPeriodProblem(const ReportRequest& request);
