#pragma once

#include <QString>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "book/book.h"
#include "book/currency.h"
#include "ledger/journal_reading.h"
#include "ledger/tax_summary.h"

// What the journal search asks for; every part is optional and the parts
// combine with AND. The text is found in 適用 the way a Japanese user expects:
// both sides compared in their compatibility form (NFKC) with case folded, so
// ４月分 typed with the input method finds 4月分 and ａｂｃ finds ABC. The
// account name compares exactly.
struct JournalSearch {
    QString text;     // found anywhere in 適用
    QString account;  // the whole name of the debit or the credit account
    std::optional<Currency> minAmount, maxAmount;  // either side's amount, inclusive
    int fromDateKey = 0;                           // yyyymmdd, inclusive; 0: open
    int toDateKey = 0;
    // The rows of one voucher (JournalEntry::voucher, the in-memory id its
    // 伝票番号 stands for); -1 when the number typed belongs to no voucher.
    std::optional<int> voucher;
    // The 税区分 the row is classed by: its own, else its accounts' default.
    std::optional<TaxCategoryId> taxCategory;

    bool isEmpty() const {
        return text.isEmpty() && account.isEmpty() && !minAmount && !maxAmount &&
               fromDateKey == 0 && toDateKey == 0 && !voucher && !taxCategory;
    }
};

// The search as typed into the search row: each text that is empty or does not
// (yet) read as a date or an amount leaves its part open, so the list follows
// the typing without complaining about half a date. Full-width digits and
// signs read as half-width ones, and a date may be written with "・" (what
// the input method types for "/").
JournalSearch MakeJournalSearch(const QString& text, const QString& account,
                                const QString& minAmount, const QString& maxAmount,
                                const QString& fromDate, const QString& toDate);

// Tests journal rows against one search. Keeps what it has read of dates and
// amounts, so one filter pass over a large journal reads each repeated text once.
// A row whose date or amount does not read never matches a part that needs it.
// The 伝票番号 typed into the search row: half- or full-width digits; nullopt
// for an empty box or a text that is no number.
std::optional<int> VoucherNumberOf(const QString& text);

// What the search row says about a search besides its count: a range given
// the wrong way round, a box whose text does not read. Empty when all is well.
QString JournalSearchProblems(const QString& minAmount, const QString& maxAmount,
                              const QString& fromDate, const QString& toDate);

class JournalSearchMatcher {
  public:
    explicit JournalSearchMatcher(JournalSearch search = {});
    const JournalSearch& search() const { return search_; }
    // How rows of the journal are classed for a 税区分 search (matches by
    // index); without one only a row's own category counts.
    void setTaxClassifier(TaxRowClassifier classify) { classify_ = std::move(classify); }
    bool hasTaxClassifier() const { return bool(classify_); }
    // A row given by its texts is classed by its own category alone.
    bool matches(const JournalEntry& row);
    // Row i of the journal, read from its stored values: the same answer as
    // matches(journal[i]) without building the row's texts.
    bool matches(const Journal& journal, qsizetype i);

  private:
    bool amountInRange(const QString& text);
    bool valueInRange(const std::optional<Currency>& amount) const;
    bool textMatches(const QString& description) const;

    JournalSearch search_;
    TaxRowClassifier classify_;
    std::u16string text_;  // search_.text folded, for a plain code-unit search
    // Per distinct 適用 of the journal (by its pool id): -1 not yet read,
    // else whether it holds the text. A journal repeats its descriptions, so
    // each is folded once per search.
    std::vector<signed char> descriptionVerdicts_;
    ledger_detail::DateReader dates_;
    ledger_detail::AmountReader amounts_;
};
