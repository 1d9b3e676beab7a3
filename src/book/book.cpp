/*
 * Resets and searches the accounts and inserts journal rows in order; the insert position comes
 * from an upper-bound search, so the journal must already be sorted by priorityKey.
 */
#include "book/book.h"

#include <algorithm>

void Book::resetAccounts() {
    accounts.clear();
    accounts.emplace_back();
}

qsizetype Book::insertionIndex(const QString& priorityKey) const {
    return journal.upperBound(priorityKey);
}

qsizetype Book::insertEntry(JournalEntry entry) {
    const qsizetype at = insertionIndex(entry.priorityKey);
    journal.insert(journal.begin() + at, entry);
    return at;
}

qsizetype Book::findAccount(const QString& name) const {
    for (qsizetype i = 0; i < qsizetype(accounts.size()); ++i) {
        if (accounts[size_t(i)].name == name) {
            return i;
        }
    }
    return -1;
}
