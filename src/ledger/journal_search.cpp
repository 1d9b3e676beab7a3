#include "ledger/journal_search.h"

#include "book/amount_text.h"
#include "book/date_text.h"
#include "book/typed_input.h"

#include <QStringList>

namespace {
// Full-width digits and signs as half-width ones ("２０２５／０３／０１",
// "５００，０００", "－３"), blanks trimmed.
QString HalfWidth(const QString& typed) {
    QString text = typed.normalized(QString::NormalizationForm_KC).trimmed();
    text.replace(u'・', u'/');  // the input method's "/" in a date
    text.replace(u'−', u'-');   // U+2212, which NFKC keeps
    text.replace(u'ｰ', u'-');
    text.replace(u'ー', u'-');
    return text;
}

std::optional<Currency> AmountOf(const QString& typed) {
    const QString text = HalfWidth(typed);
    return text.isEmpty() ? std::nullopt : ParseAmount(text);
}

int DateKeyOf(const QString& typed) {
    const std::optional<QDate> date = ParseDateText(HalfWidth(typed));
    return date ? ledger_detail::DateKeyOf(*date) : 0;
}
}  // namespace

JournalSearch MakeJournalSearch(const QString& text, const QString& account,
                                const QString& minAmount, const QString& maxAmount,
                                const QString& fromDate, const QString& toDate) {
    JournalSearch search;
    search.text = text;
    search.account = account;
    search.minAmount = AmountOf(minAmount);
    search.maxAmount = AmountOf(maxAmount);
    search.fromDateKey = DateKeyOf(fromDate);
    search.toDateKey = DateKeyOf(toDate);
    return search;
}

std::optional<int> VoucherNumberOf(const QString& text) {
    const QString digits = HalfWidth(text).trimmed();
    bool ok = false;
    const int number = digits.toInt(&ok);
    if (!ok || number <= 0 || digits.startsWith(u'+')) {
        return std::nullopt;
    }
    return number;
}

QString JournalSearchProblems(const QString& minAmount, const QString& maxAmount,
                              const QString& fromDate, const QString& toDate) {
    QStringList problems;
    const std::optional<Currency> low = AmountOf(minAmount);
    const std::optional<Currency> high = AmountOf(maxAmount);
    if (!HalfWidth(minAmount).isEmpty() && !low) {
        problems.push_back(QStringLiteral("「%1」は金額として読めません").arg(minAmount.trimmed()));
    }
    if (!HalfWidth(maxAmount).isEmpty() && !high) {
        problems.push_back(QStringLiteral("「%1」は金額として読めません").arg(maxAmount.trimmed()));
    }
    if (low && high && *high < *low) {
        problems.push_back(QStringLiteral("金額の範囲が逆です"));
    }
    const int from = DateKeyOf(fromDate);
    const int to = DateKeyOf(toDate);
    if (from != 0 && to != 0 && to < from) {
        problems.push_back(QStringLiteral("日付の範囲が逆です"));
    }
    return problems.join(QStringLiteral("、"));
}

JournalSearchMatcher::JournalSearchMatcher(JournalSearch search) : search_(std::move(search)) {
    const QString folded = FoldForMatching(search_.text);
    text_.assign(reinterpret_cast<const char16_t*>(folded.utf16()), size_t(folded.size()));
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
    if (search_.voucher && row.voucher != *search_.voucher) {
        return false;
    }
    if (search_.taxCategory && TaxCategoryOfMark(row.taxCategory) != search_.taxCategory) {
        return false;
    }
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
    // Code units of the folded forms, without QString::contains's per-call
    // set-up: this runs once per distinct 適用 on every keystroke.
    const QString folded = FoldForMatching(text);
    const std::u16string_view description(reinterpret_cast<const char16_t*>(folded.utf16()),
                                          size_t(folded.size()));
    return description.find(text_) != std::u16string_view::npos;
}

bool JournalSearchMatcher::valueInRange(const std::optional<Currency>& amount) const {
    return amount && (!search_.minAmount || *search_.minAmount <= *amount) &&
           (!search_.maxAmount || *amount <= *search_.maxAmount);
}

bool JournalSearchMatcher::matches(const Journal& journal, qsizetype i) {
    if (search_.voucher && journal.voucher(i) != *search_.voucher) {
        return false;
    }
    if (search_.taxCategory) {
        const std::optional<TaxCategoryId> category =
            classify_ ? std::optional(classify_(i).category)
                      : TaxCategoryOfMark(journal.taxCategory(i));
        if (category != search_.taxCategory) {
            return false;
        }
    }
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
    if (text_.empty()) {
        return true;
    }
    const std::uint32_t id = journal.rows()[size_t(i)].description;
    if (descriptionVerdicts_.size() < journal.descriptionPool().size()) {
        descriptionVerdicts_.resize(journal.descriptionPool().size(), -1);
    }
    signed char& verdict = descriptionVerdicts_[id];
    if (verdict < 0) {
        verdict = textMatches(journal.description(i)) ? 1 : 0;
    }
    return verdict == 1;
}
