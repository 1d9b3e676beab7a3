#include "ledger/journal_date_range.h"

#include <optional>

#include "book/date_text.h"

std::pair<QDate, QDate> JournalDateRange(const Book& book) {
    QDate earliest = OpenEndDate();
    QDate latest = ZeroDate();
    for (const JournalEntry& row : book.journal) {
        const std::optional<QDate> date = ParseDateText(row.date);
        if (!date) {
            continue;
        }
        if (*date < earliest) {
            earliest = *date;
        }
        if (*date > latest) {
            latest = *date;
        }
    }
    return {earliest, latest};
}
