#include "ledger/journal_reading.h"

#include <optional>

#include "book/amount_text.h"
#include "book/date_text.h"

namespace ledger_detail {

bool ReadEntryDate(const JournalEntry& row, qsizetype index, QDate* date, LedgerError* error) {
    const std::optional<QDate> parsed = ParseDateText(row.date);
    if (!parsed) {
        *error = LedgerError::BadDate(int(index + 1), row.date);
        return false;
    }
    *date = *parsed;
    return true;
}

bool ReadEntryAmount(const QString& text, qsizetype index, Currency* amount, LedgerError* error) {
    const std::optional<Currency> parsed = ParseAmount(text);
    if (!parsed) {
        *error = LedgerError::BadAmount(int(index + 1), text);
        return false;
    }
    *amount = *parsed;
    return true;
}

AccountIndex::AccountIndex(const std::vector<Account>& accounts) {
    firstIndex_.reserve(qsizetype(accounts.size()));
    for (int i = 0; i < int(accounts.size()); ++i) {
        const QString& name = accounts[size_t(i)].name;
        if (!firstIndex_.contains(name)) {
            firstIndex_.insert(name, i);
        }
    }
}

}  // namespace ledger_detail
