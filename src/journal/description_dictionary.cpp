#include "journal/description_dictionary.h"

#include <algorithm>

#include "book/date_text.h"
#include "book/typed_input.h"

void DescriptionDictionary::rebuild(const Journal& journal) {
    items_.clear();
    byDescription_.clear();
    counter_ = 0;
    const qsizetype n = qsizetype(journal.size());
    // The journal is in date order: walking it forward leaves each 適用 with
    // its latest entry, the later of two on one day winning.
    for (qsizetype i = 0; i < n; ++i) {
        const QString& description = journal.description(i);
        if (description.isEmpty()) {
            continue;
        }
        put(description, journal.dateKey(i), journal.debitAccount(i), journal.creditAccount(i),
            journal.debitAmount(i), journal.taxCategory(i));
    }
}

void DescriptionDictionary::add(const JournalEntry& entry) {
    if (!entry.description.isEmpty()) {
        put(entry.description, DateTextKey(entry.date), entry.debitAccount, entry.creditAccount,
            entry.debitAmount, entry.taxCategory);
    }
}

void DescriptionDictionary::put(const QString& description, int dateKey, const QString& debit,
                                const QString& credit, const QString& amount,
                                std::uint8_t taxCategory) {
    const auto found = byDescription_.constFind(description);
    if (found == byDescription_.constEnd()) {
        byDescription_.insert(description, items_.size());
        items_.push_back(
            Item{FoldForMatching(description),
                 DescriptionSuggestion{description, debit, credit, amount, dateKey, taxCategory},
                 counter_++});
        return;
    }
    Item& item = items_[*found];
    if (dateKey >= item.latest.dateKey) {
        item.latest =
            DescriptionSuggestion{description, debit, credit, amount, dateKey, taxCategory};
        item.order = counter_++;
    }
}

std::vector<DescriptionSuggestion> DescriptionDictionary::find(QStringView typed,
                                                               size_t limit) const {
    std::vector<DescriptionSuggestion> out;
    if (typed.isEmpty() || limit == 0) {
        return out;
    }
    const QString needle = FoldForMatching(typed);
    std::vector<const Item*> starting;
    std::vector<const Item*> containing;
    for (const Item& item : items_) {
        const qsizetype at = item.folded.indexOf(needle);
        if (at == 0) {
            starting.push_back(&item);
        } else if (at > 0) {
            containing.push_back(&item);
        }
    }
    const auto recentFirst = [](const Item* a, const Item* b) {
        if (a->latest.dateKey != b->latest.dateKey) {
            return a->latest.dateKey > b->latest.dateKey;
        }
        return a->order > b->order;
    };
    for (std::vector<const Item*>* group : {&starting, &containing}) {
        const size_t take = std::min(limit - out.size(), group->size());
        std::partial_sort(group->begin(), group->begin() + qsizetype(take), group->end(),
                          recentFirst);
        for (size_t i = 0; i < take; ++i) {
            out.push_back((*group)[i]->latest);
        }
        if (out.size() == limit) {
            break;
        }
    }
    return out;
}
