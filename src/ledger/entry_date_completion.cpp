#include "ledger/entry_date_completion.h"

#include "ledger/fiscal_year.h"

DateCompletion EntryDateCompletion(const Book& book, const QDate& today) {
    DateCompletion c;
    c.today = today;
    const Journal& journal = book.journal;
    // The journal is in date order: its last row is its latest readable date
    // unless trailing rows carry no date at all.
    for (qsizetype i = qsizetype(journal.size()) - 1; i >= 0; --i) {
        const int key = journal.dateKey(i);
        if (key != 0) {
            c.lastEntry = QDate(key / 10000, key / 100 % 100, key % 100);
            break;
        }
    }
    const FiscalYearEnd end = ClosingPeriodOrDecember(book.company.closingPeriod);
    const QDate within = c.lastEntry.isValid() ? c.lastEntry : today;
    if (within.isValid()) {
        c.fiscalYearStart = FiscalYearOf(end, within).first;
    }
    return c;
}
