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

namespace {

int Digit(QChar c) {
    const char16_t u = c.unicode();
    return u >= u'0' && u <= u'9' ? int(u - u'0') : -1;
}

// The stored form "yyyy/mm/dd" read without building a date; -1 when the text
// is not of that shape (the general parser then decides).
int StoredFormKey(const QString& text) {
    if (text.size() != 10 || text[4] != u'/' || text[7] != u'/') {
        return -1;
    }
    int key = 0;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        const int digit = Digit(text[i]);
        if (digit < 0) {
            return -1;
        }
        key = key * 10 + digit;
    }
    return key;
}

}  // namespace

bool ReadEntryDateKey(const JournalEntry& row, qsizetype index, int* key, LedgerError* error) {
    const int stored = StoredFormKey(row.date);
    if (stored >= 0) {
        const int y = stored / 10000;
        if (y >= 1 && QDate::isValid(y, stored / 100 % 100, stored % 100)) {
            *key = stored;
            return true;
        }
    } else if (const std::optional<QDate> parsed = ParseDateText(row.date)) {
        *key = DateKeyOf(*parsed);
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
