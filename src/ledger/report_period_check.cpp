#include "ledger/report_period_check.h"

#include "book/date_text.h"

QString ReportPeriodProblem(PeriodKind periodKind, const QDate& start, const QDate& end) {
    if (periodKind == PeriodKind::All) {
        return {};  // 1900/01/01 to 9999/12/31, whatever the dates say
    }
    // 期首から任意の日まで has the open start; only its end is the user's.
    const bool startChosen = periodKind == PeriodKind::Range;
    if ((startChosen && !start.isValid()) || !end.isValid()) {
        return QStringLiteral("期間の日付が正しくありません。");
    }
    const QDate first = OpenStartDate();
    for (const QDate& date : {startChosen ? start : end, end}) {
        if (date < first) {
            return QStringLiteral("%1より前の日付（%2）は指定できません。")
                .arg(FormatDate(first), FormatDate(date));
        }
    }
    if (startChosen && start > end) {
        return QStringLiteral("期間の開始日（%1）が終了日（%2）より後になっています。")
            .arg(FormatDate(start), FormatDate(end));
    }
    return {};
}

QString ReportPeriodProblem(const ReportRequest& request) {
    return ReportPeriodProblem(request.periodKind, request.startDate, request.endDate);
}
