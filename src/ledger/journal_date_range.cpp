#include "ledger/journal_date_range.h"
#include <algorithm>

#include "book/date_text.h"
#include "ledger/journal_reading.h"

std::pair<QDate, QDate> JournalDateRange(const Book& book) {
    int earliest = ledger_detail::DateKeyOf(OpenEndDate());
    int latest = ledger_detail::DateKeyOf(ZeroDate());
    ledger_detail::DateReader dates;
    LedgerError unused;
    for (qsizetype i = 0; i < qsizetype(book.journal.size()); ++i) {
        int key = 0;
        if (!dates.read(book.journal[size_t(i)], i, &key, &unused)) {
            continue;
        }
        earliest = std::min(earliest, key);
        latest = std::max(latest, key);
    }
    return {ledger_detail::DateOfKey(earliest), ledger_detail::DateOfKey(latest)};
}
