#include "ledger/journal_date_range.h"
#include <algorithm>

#include "book/date_text.h"
#include "ledger/journal_reading.h"
#include "ledger/report_request.h"

std::pair<QDate, QDate> JournalDateRange(const Book& book) {
    int earliest = ledger_detail::DateKeyOf(OpenEndDate());
    int latest = ledger_detail::DateKeyOf(ZeroDate());
    for (const Journal::Row& row : book.journal.rows()) {
        if (row.dateKey == 0) {
            continue;
        }
        earliest = std::min(earliest, int(row.dateKey));
        latest = std::max(latest, int(row.dateKey));
    }
    return {ledger_detail::DateOfKey(earliest), ledger_detail::DateOfKey(latest)};
}

QString FromToCaption(const QDate& from, const QDate& to) {
    return u"自"_qs + FormatDate(from) + u"至"_qs + FormatDate(to);
}

QString PeriodCaption(PeriodKind periodKind, const QDate& start, const QDate& end,
                      const std::function<std::pair<QDate, QDate>()>& journalRange) {
    switch (periodKind) {
        case ReportRequest::UpToDate:
            return FromToCaption(journalRange().first, end);
        case ReportRequest::Range:
            return FromToCaption(start, end);
        case ReportRequest::All: {
            const auto range = journalRange();
            return FromToCaption(range.first, range.second);
        }
        default:
            return {};
    }
}
