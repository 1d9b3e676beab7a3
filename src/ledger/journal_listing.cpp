#include "ledger/journal_listing.h"

#include "ledger/journal_reading.h"

void AddJournalListingColumns(ReportTable* table) {
    using Align = ReportTable::Align;
    table->addColumn(u"日付"_qs, Align::Left);
    table->addColumn(u"借方"_qs, Align::Center);
    table->addColumn(u"借方金額"_qs, Align::Right);
    table->addColumn(u"貸方"_qs, Align::Center);
    table->addColumn(u"貸方金額"_qs, Align::Right);
    table->addColumn(u"適用"_qs, Align::Left, 3000);
}

bool BuildJournalListing(const Book& book, const QDate& start, const QDate& end, ReportTable* table,
                         LedgerError* error) {
    *error = LedgerError();
    AddJournalListingColumns(table);
    const int startKey = ledger_detail::DateKeyOf(start);
    const int endKey = ledger_detail::DateKeyOf(end);
    const Journal& journal = book.journal;
    for (qsizetype i = 0; i < qsizetype(journal.size()); ++i) {
        int date = 0;
        if (!ledger_detail::ReadRowDateKey(journal, i, &date, error)) {
            return false;
        }
        if (startKey <= date && date <= endKey) {
            table->appendRow({journal.date(i), journal.debitAccount(i), journal.debitAmount(i),
                              journal.creditAccount(i), journal.creditAmount(i),
                              journal.description(i)});
        }
    }
    return true;
}
