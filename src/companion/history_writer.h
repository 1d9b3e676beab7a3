#pragma once

#include <QDateTime>
#include <vector>

#include "book/book.h"
#include "companion/companion_store.h"
#include "companion/history_difference.h"
#include "companion/history_snapshot.h"
#include "companion/history_store.h"

// Writes one record of the history: a save record (who, when, the book's
// content hash), its changes, and the new snapshot. Internal to the history
// module.
namespace history_db {

// A moment as the history stores it: ISO 8601 with the offset from UTC.
QString TimeText(const QDateTime& now);
// The system's user who saves.
QString SystemUser();

// What one record of the history is about.
struct Recording {
    std::vector<Change> changes;
    std::vector<AccountChange> accountChanges;
    std::vector<InfoChange> infoChanges;
    int nextSerial = 1;
    bool unknownOrigin = false;
    qint64 reverts = 0;  // the save taken back; 0: none
    bool hadSnapshot = false;
    quint64 previousOrderHash = 0;
    // The basic information or accounts differ from those last kept (or none
    // were): they are kept anew.
    bool bookChanged = true;
};

// Writes the changes, a save record and the new snapshot (inside the caller's
// transaction); `*orderHash` gets the hash of the book's serials in order.
bool WriteRecording(CompanionStore& db, const Recording& rec, const Book& book,
                    const BookDigest& digest, const QDateTime& now, const HistoryProgress& progress,
                    quint64* orderHash);

}  // namespace history_db
