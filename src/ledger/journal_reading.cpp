#include "ledger/journal_reading.h"

#include <optional>

#include "book/amount_text.h"
#include "book/date_text.h"

namespace ledger_detail {

int DateKeyOf(const QDate& date) {
    if (!date.isValid()) {
        return 0;
    }
    int y = 0;
    int m = 0;
    int d = 0;
    date.getDate(&y, &m, &d);
    return y * 10000 + m * 100 + d;
}

QDate DateOfKey(int key) {
    return QDate(key / 10000, key / 100 % 100, key % 100);
}

bool ReadEntryDateKey(const JournalEntry& row, qsizetype index, int* key, LedgerError* error) {
    *key = DateTextKey(row.date);
    if (*key != 0) {
        return true;
    }
    *error = LedgerError::BadDate(int(index + 1), row.date);
    return false;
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

namespace ledger_detail {

bool ReadRowDateKey(const Journal& journal, qsizetype i, int* key, LedgerError* error) {
    *key = journal.dateKey(i);
    if (*key == 0) {
        *error = LedgerError::BadDate(int(i + 1), journal.date(i));
        return false;
    }
    return true;
}

bool ReadRowDebitAmount(const Journal& journal, qsizetype i, Currency* amount, LedgerError* error) {
    const std::optional<Currency> v = journal.debitValue(i);
    if (!v) {
        *error = LedgerError::BadAmount(int(i + 1), journal.debitAmount(i));
        return false;
    }
    *amount = *v;
    return true;
}

bool ReadRowCreditAmount(const Journal& journal, qsizetype i, Currency* amount,
                         LedgerError* error) {
    const std::optional<Currency> v = journal.creditValue(i);
    if (!v) {
        *error = LedgerError::BadAmount(int(i + 1), journal.creditAmount(i));
        return false;
    }
    *amount = *v;
    return true;
}

std::vector<int> AccountsByNameId(const Book& book) {
    AccountIndex index(book.accounts);
    std::vector<int> byId(book.journal.accountNameCount());
    for (std::uint32_t id = 0; id < byId.size(); ++id) {
        byId[id] = index.find(book.journal.accountName(id));
    }
    return byId;
}

}  // namespace ledger_detail
