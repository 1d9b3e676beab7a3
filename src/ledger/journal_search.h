#pragma once

#include <QString>
#include <optional>
#include <string>
#include <string_view>

#include "book/book.h"
#include "book/currency.h"
#include "ledger/journal_reading.h"

// What the journal search asks for; every part is optional and the parts
// combine with AND. Texts compare exactly (no case or width folding).
struct JournalSearch {
    QString text;     // found anywhere in 適用
    QString account;  // the whole name of the debit or the credit account
    std::optional<Currency> minAmount, maxAmount;  // either side's amount, inclusive
    int fromDateKey = 0;                           // yyyymmdd, inclusive; 0: open
    int toDateKey = 0;

    bool isEmpty() const {
        return text.isEmpty() && account.isEmpty() && !minAmount && !maxAmount &&
               fromDateKey == 0 && toDateKey == 0;
    }
};

// The search as typed into the search row: each text that is empty or does not
// (yet) read as a date or an amount leaves its part open, so the list follows
// the typing without complaining about half a date.
JournalSearch MakeJournalSearch(const QString& text, const QString& account,
                                const QString& minAmount, const QString& maxAmount,
                                const QString& fromDate, const QString& toDate);

// Tests journal rows against one search. Keeps what it has read of dates and
// amounts, so one filter pass over a large journal reads each repeated text once.
// A row whose date or amount does not read never matches a part that needs it.
class JournalSearchMatcher {
  public:
    explicit JournalSearchMatcher(JournalSearch search = {})
        : search_(std::move(search)),
          text_(reinterpret_cast<const char16_t*>(search_.text.utf16()),
                size_t(search_.text.size())) {}
    const JournalSearch& search() const { return search_; }
    bool matches(const JournalEntry& row);
    // Row i of the journal, read from its stored values: the same answer as
    // matches(journal[i]) without building the row's texts.
    bool matches(const Journal& journal, qsizetype i);

  private:
    bool amountInRange(const QString& text);
    bool valueInRange(const std::optional<Currency>& amount) const;
    bool textMatches(const QString& description) const;

    JournalSearch search_;
    std::u16string text_;  // search_.text, for a plain code-unit search
    ledger_detail::DateReader dates_;
    ledger_detail::AmountReader amounts_;
};
