#include "ledger/journal_listing.h"

#include "ledger/journal_reading.h"

bool BuildJournalListing(const Book& book, const QDate& start, const QDate& end, ReportTable* table,
                         LedgerError* error) {
    *error = LedgerError();
    using Align = ReportTable::Align;
    table->addColumn(u"日付"_qs, Align::Left);
    table->addColumn(u"借方"_qs, Align::Center);
    table->addColumn(u"借方金額"_qs, Align::Right);
    table->addColumn(u"貸方"_qs, Align::Center);
    table->addColumn(u"貸方金額"_qs, Align::Right);
    table->addColumn(u"適用"_qs, Align::Left, 3000);
    const int startKey = ledger_detail::DateKeyOf(start);
    const int endKey = ledger_detail::DateKeyOf(end);
    ledger_detail::DateReader dates;
    for (qsizetype i = 0; i < qsizetype(book.journal.size()); ++i) {
        const JournalEntry& row = book.journal[size_t(i)];
        int date = 0;
        if (!dates.read(row, i, &date, error)) {
            return false;
        }
        if (startKey <= date && date <= endKey) {
            table->appendRow({row.date, row.debitAccount, row.debitAmount, row.creditAccount,
                              row.creditAmount, row.description});
        }
    }
    return true;
}
