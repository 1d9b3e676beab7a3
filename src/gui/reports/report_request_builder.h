#pragma once

#include <QString>
#include <optional>

#include "book/book.h"
#include "ledger/report_request.h"

// The report window's choices as 実行 reads them, turned into a request. The
// window adds the output mode, which may ask the user first.
struct ReportChoices {
    enum class Period { None, All, Range, UpToDate };
    Period period = Period::None;  // the selected option of 期間設定
    QString fromText;              // Text2
    QString toText;                // Text1
    QString target;                // Combo4's text
    bool carryForward = false;     // Check1
    bool printIdle = false;        // Check2
};

// A request, or why there is none: the message for the user, shown with the
// error icon when `refusalIsError`.
struct ReportRequestDraft {
    std::optional<ReportRequest> request;
    QString refusal;
    bool refusalIsError = false;
};

// The period (its dates read in the enabled boxes, then checked as for every
// report), then the kind by Combo4's text alone: a report's name picks that
// report, any other text must be an account's name. The output mode is left
// at its zero value.
ReportRequestDraft BuildReportRequest(const Book& book, const ReportChoices& choices);
