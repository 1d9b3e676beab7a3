#include "ledger/report_request.h"

void ReportRequest::rememberAsLast(ReportRequest* last) const {
    if (kind == AllLedgers) {
        return;
    }
    last->kind = kind;
    last->outputMode = outputMode;
    last->target = target;
    last->periodKind = periodKind;
    last->startDate = startDate;
    last->endDate = endDate;
    last->extras = extras;
}
