#pragma once

#include <QHash>
#include <QString>
#include <QStringView>
#include <vector>

#include "book/journal.h"

// The 摘要 dictionary: what the book's own past entries say about a 適用 being
// typed. Each distinct 適用 remembers its most recent entry (accounts,
// amount and 税区分), so picking a suggestion fills the entry the way it was last made.
// Texts are matched with width and case folded (NFKC), as a Japanese user
// expects "4月分" to find "４月分".
struct DescriptionSuggestion {
    QString description;
    QString debitAccount;
    QString creditAccount;
    QString amount;   // the debit amount text of that entry
    int dateKey = 0;  // yyyymmdd of that entry
    // That entry's own 税区分 (JournalEntry::taxCategory; 0: its accounts' default).
    std::uint8_t taxCategory = 0;
};

class DescriptionDictionary {
  public:
    // Everything the journal says, replacing what was there.
    void rebuild(const Journal& journal);
    // An entry added or corrected: it becomes its 適用's most recent one unless
    // an entry of a later date is already known.
    void add(const JournalEntry& entry);

    // The suggestions for `typed`: 適用 starting with it first, then those
    // containing it, each group most recent first; at most `limit`. An empty
    // text suggests nothing.
    std::vector<DescriptionSuggestion> find(QStringView typed, size_t limit) const;

    size_t size() const { return items_.size(); }

  private:
    struct Item {
        QString folded;
        DescriptionSuggestion latest;
        quint64 order;  // later entries of one date rank after earlier ones
    };
    void put(const QString& description, int dateKey, const QString& debit, const QString& credit,
             const QString& amount, std::uint8_t taxCategory);

    std::vector<Item> items_;
    QHash<QString, size_t> byDescription_;  // exact 適用 → position in items_
    quint64 counter_ = 0;
};
