#include "ledger/tax_return_period.h"

#include "ledger/fiscal_year.h"

std::pair<QDate, QDate> LastEntryFiscalYear(const Book& book) {
    QDate last;
    for (qsizetype i = qsizetype(book.journal.size()) - 1; i >= 0 && !last.isValid(); --i) {
        const int key = book.journal.dateKey(i);
        last = QDate(key / 10000, key / 100 % 100, key % 100);
    }
    if (!last.isValid()) {
        last = QDate::currentDate();
    }
    return FiscalYearOf(ClosingPeriodOrDecember(book.company.closingPeriod), last);
}

std::pair<QDate, QDate> TaxReturnPeriod(const Book& book, PeriodKind kind, const QDate& start,
                                        const QDate& end) {
    switch (kind) {
        case PeriodKind::All:
            return LastEntryFiscalYear(book);
        case PeriodKind::UpToDate:
            return {FiscalYearOf(ClosingPeriodOrDecember(book.company.closingPeriod), end).first,
                    end};
        case PeriodKind::Range:
            break;
    }
    return {start, end};
}
