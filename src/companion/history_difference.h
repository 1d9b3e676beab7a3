#pragma once

#include <QDate>
#include <memory>
#include <optional>
#include <vector>

#include "book/book.h"
#include "companion/companion_store.h"
#include "companion/history_records.h"
#include "companion/history_store.h"

// What changed between the history's last save and a book: which row is which
// saved entry, and the changes of entries, accounts and basic information.
// Internal to the history module.
namespace history_db {

// Gives each row without a serial the serial of a saved entry with the same
// texts (`savedOrder`: the saved serials in journal order).
void MatchBySnapshot(Book& book, const std::vector<quint64>& fps, const HistoryState& state,
                     const std::vector<int>& savedOrder);

// Small, for a first save lists a million of them: the texts before the
// change are held apart, and only for the few changes that have them.
struct Change {
    int serial = 0;
    Kind kind = Kind::Added;
    bool late = false;
    std::unique_ptr<const JournalEntry> before;
    qsizetype after = -1;  // the journal row after the change; -1 for a deletion
};

struct AccountChange {
    AccountKind kind = AccountKind::Added;
    std::optional<Account> before;
    std::optional<Account> after;
};

// Accounts are matched by name, then (a renamed account) by code; the rest were
// added or deleted. The placeholder of a book without accounts is no account.
std::vector<AccountChange> AccountDifference(const std::vector<Account>& before,
                                             const std::vector<Account>& after);
std::vector<InfoChange> InfoDifference(const CompanyInfo& before, const CompanyInfo& after);
// Whether the basic information or accounts differ from those last recorded
// (always, when none were).
bool BookInfoChanged(const Book& book, const HistoryState& state);
// Whether any entry differs from the state's.
bool JournalChanged(const Book& book, const std::vector<quint64>& fps, const HistoryState& state);

// The statement Difference reads each changed entry's last recorded texts with.
CompanionStatement LatestQuery(CompanionStore& db);
// The changes that take the history from `state` to `book`; gives new serials
// (from `*nextSerial`) to rows that have none. A row carrying a serial the
// history gave but holds as deleted comes back under it (a save taken back).
std::vector<Change> Difference(Book& book, const std::vector<quint64>& fps,
                               const HistoryState& state, bool firstSave, int* nextSerial,
                               const QDate& today, int lateDays, CompanionStatement* latest,
                               bool lateFlags);

}  // namespace history_db
