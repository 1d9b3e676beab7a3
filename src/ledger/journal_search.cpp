#include "ledger/journal_search.h"

#include "book/amount_text.h"
#include "book/date_text.h"

JournalSearch MakeJournalSearch(const QString& text, const QString& account,
                                const QString& minAmount, const QString& maxAmount,
                                const QString& fromDate, const QString& toDate) {
    JournalSearch search;
    search.text = text;
    search.account = account;
    if (!minAmount.trimmed().isEmpty()) {
        search.minAmount = ParseAmount(minAmount.trimmed());
    }
    if (!maxAmount.trimmed().isEmpty()) {
        search.maxAmount = ParseAmount(maxAmount.trimmed());
    }
    if (const std::optional<QDate> from = ParseDateText(fromDate.trimmed())) {
        search.fromDateKey = ledger_detail::DateKeyOf(*from);
    }
    if (const std::optional<QDate> to = ParseDateText(toDate.trimmed())) {
        search.toDateKey = ledger_detail::DateKeyOf(*to);
    }
    return search;
}

bool JournalSearchMatcher::amountInRange(const QString& text) {
    Currency amount;
    LedgerError ignored;
    if (!amounts_.read(text, 0, &amount, &ignored)) {
        return false;
    }
    return (!search_.minAmount || *search_.minAmount <= amount) &&
           (!search_.maxAmount || amount <= *search_.maxAmount);
}

bool JournalSearchMatcher::matches(const JournalEntry& row) {
    if (!search_.account.isEmpty() && row.debitAccount != search_.account &&
        row.creditAccount != search_.account) {
        return false;
    }
    if (search_.fromDateKey != 0 || search_.toDateKey != 0) {
        int key = 0;
        LedgerError ignored;
        if (!dates_.read(row, 0, &key, &ignored) ||
            (search_.fromDateKey != 0 && key < search_.fromDateKey) ||
            (search_.toDateKey != 0 && key > search_.toDateKey)) {
            return false;
        }
    }
    if ((search_.minAmount || search_.maxAmount) && !amountInRange(row.debitAmount) &&
        !amountInRange(row.creditAmount)) {
        return false;
    }
    return textMatches(row.description);
}

bool JournalSearchMatcher::textMatches(const QString& text) const {
    if (text_.empty()) {
        return true;
    }
    // Exact code units, as QString::contains compares them, but without its
    // per-call set-up: this runs once per journal row on every keystroke.
    const std::u16string_view description(reinterpret_cast<const char16_t*>(text.utf16()),
                                          size_t(text.size()));
    return description.find(text_) != std::u16string_view::npos;
}

bool JournalSearchMatcher::valueInRange(const std::optional<Currency>& amount) const {
    return amount && (!search_.minAmount || *search_.minAmount <= *amount) &&
           (!search_.maxAmount || *amount <= *search_.maxAmount);
}

bool JournalSearchMatcher::matches(const Journal& journal, qsizetype i) {
    if (!search_.account.isEmpty() && journal.debitAccount(i) != search_.account &&
        journal.creditAccount(i) != search_.account) {
        return false;
    }
    if (search_.fromDateKey != 0 || search_.toDateKey != 0) {
        const int key = journal.dateKey(i);
        if (key == 0 || (search_.fromDateKey != 0 && key < search_.fromDateKey) ||
            (search_.toDateKey != 0 && key > search_.toDateKey)) {
            return false;
        }
    }
    if ((search_.minAmount || search_.maxAmount) && !valueInRange(journal.debitValue(i)) &&
        !valueInRange(journal.creditValue(i))) {
        return false;
    }
    return textMatches(journal.description(i));
}
