#include "ledger/journal_date_range.h"
#include <algorithm>

#include "book/date_text.h"
#include "ledger/journal_reading.h"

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
