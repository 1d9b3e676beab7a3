#include "gui/reports/report_request_builder.h"

#include "book/date_text.h"
#include "ledger/find_account.h"
#include "ledger/report_catalogue.h"
#include "ledger/report_period_check.h"

namespace {

ReportRequestDraft Refused(const QString& message, bool error = false) {
    return ReportRequestDraft{std::nullopt, message, error};
}

QString NoDateMessage() {
    return QStringLiteral("適切な日付を入力してください。");
}

}  // namespace

ReportRequestDraft BuildReportRequest(const Book& book, const ReportChoices& choices) {
    using Period = ReportChoices::Period;
    ReportRequest request;
    request.periodKind = choices.period == Period::UpToDate ? PeriodKind::UpToDate
                         : choices.period == Period::Range  ? PeriodKind::Range
                                                            : PeriodKind::All;
    switch (choices.period) {
        case Period::All:
            request.startDate = OpenStartDate();
            request.endDate = OpenEndDate();
            break;
        case Period::Range: {
            const std::optional<QDate> start = ParseDateText(choices.fromText);
            const std::optional<QDate> end = ParseDateText(choices.toText);
            if (!start || !end) {
                return Refused(NoDateMessage());
            }
            request.startDate = *start;
            request.endDate = *end;
            break;
        }
        case Period::UpToDate: {
            const std::optional<QDate> end = ParseDateText(choices.toText);
            if (!end) {
                return Refused(NoDateMessage());
            }
            request.startDate = OpenStartDate();
            request.endDate = *end;
            break;
        }
        case Period::None:
            return Refused(QStringLiteral("期間を設定してください。"));
    }
    if (const QString problem = ReportPeriodProblem(request); !problem.isEmpty()) {
        return Refused(problem);
    }

    if (const std::optional<ReportKind> named = ReportKindNamed(choices.target)) {
        request.kind = *named;
    } else if (FindAccount(book, choices.target) == -1) {
        return Refused(QStringLiteral("「") + choices.target +
                           QStringLiteral("」は登録勘定科目ではありません。"),
                       true);
    } else {
        request.kind = ReportKind::Ledger;
    }
    request.target = choices.target;
    request.carryForward = choices.carryForward ? 1 : 0;
    request.printIdle = choices.printIdle ? 1 : 0;
    return ReportRequestDraft{request, QString(), false};
}
