#pragma once

#include <QByteArray>
#include <optional>
#include <vector>

#include "book/book.h"
#include "companion/companion_store.h"
#include "companion/history_store.h"

// The history module's view of a book and of its last saves: the book's
// fingerprints, and the snapshots of the last save and of the one before it.
// Internal to the history module.
namespace history_db {

// The entries' fingerprints in journal order, and the book's checks over them
// with the basic information and accounts.
struct BookDigest {
    std::vector<quint64> fps;
    QByteArray packed;         // company, account count, accounts, then the entries
    quint64 contentCheck = 0;  // the entries alone (what histories kept before the rest)
    quint64 bookCheck = 0;     // the whole book
};

BookDigest Digest(const Book& book);

struct Snapshot {
    int nextSerial = 1;
    std::vector<int> serials;  // journal order
    quint64 contentCheck = 0;
    std::optional<quint64> bookCheck;
    quint64 orderHash = 0;
    qint64 saveId = 0;
};

QByteArray PackSerials(const std::vector<int>& serials);
std::vector<int> SerialsOf(const Book& book);

// The snapshot of the last save (`before`: of the save before it); nullopt
// with `*damaged` false when there is none, true (the store's problem set)
// when it cannot be trusted. `version`: the history module's in the file.
std::optional<Snapshot> LoadSnapshot(CompanionStore& db, int version, bool before, bool* damaged);
// The basic information and accounts as last saved (false: not kept yet).
bool LoadBookBaseline(CompanionStore& db, HistoryState& state);

// The state of a snapshot: its live serials; FillMatched with the book's own
// fingerprints (the book matches it), FillFromTable with those the history kept.
void FillLive(HistoryState& state, const Snapshot& s);
void FillMatched(HistoryState& state, const Snapshot& s, const std::vector<quint64>& fps);
bool FillFromTable(CompanionStore& db, HistoryState& state, const Snapshot& s);

void ClearSerials(Book& book);
void GiveSerials(Book& book, const std::vector<int>& serials);

// The save record the file's snapshot belongs to (0: none).
qint64 CurrentSave(CompanionStore& db);

}  // namespace history_db
