#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "book/book.h"
#include "companion/companion_store.h"

// The change history, the first module of the companion file beside a book
// (companion_store.h). It only ever gains records: every save that changes the
// book adds its changes (registration, addition, correction, deletion of an
// entry, each with the entry's permanent serial; additions, renames, deletions
// and changes of accounts; changes of the basic information), a save record
// with who saved (the system's user and host) and the content hash of the whole
// book, and replaces the snapshot of the serials and fingerprints in journal
// order. The file is open only inside one call below.

// Work done and work to do, for long operations (a first registration of a
// large journal); called now and then, never from another thread.
using HistoryProgress = std::function<void(qint64 done, qint64 total)>;

// What the program remembers between an open and a save: the serials the
// history knows, each live serial's fingerprint as of the last save, and the
// basic information and accounts it last recorded.
// A change of one of the basic information's fields (kInfoFields), or of a
// setting kept beside the book.
struct InfoChange {
    int field = 0;
    QString before;
    QString after;
    // A setting kept beside the book (the tax settings): stored and shown
    // under this name instead of the field's.
    QString setting;
};

struct HistoryState {
    QString path;          // the companion file this state belongs to; empty: none yet
    bool present = false;  // the file holds a snapshot
    // A save of the book went unrecorded (the companion could not be written):
    // the next record marks its changes as of unknown origin.
    bool gap = false;
    int nextSerial = 1;
    // The save record of the snapshot this state is: another program's save in
    // between is found by it (0: not known).
    qint64 lastSave = 0;
    quint64 orderHash = 0;                  // of the serials in journal order as last saved
    std::vector<quint64> savedFingerprint;  // by serial
    std::vector<bool> savedLive;            // by serial
    // The basic information and accounts as last recorded; not known for a
    // history written before they were recorded (taken as they are, unrecorded).
    bool bookKnown = false;
    CompanyInfo company;
    std::vector<Account> accounts;

    bool isLive(int serial) const {
        return serial > 0 && size_t(serial) < savedLive.size() && savedLive[size_t(serial)];
    }
};

struct HistoryOpenResult {
    enum class Status {
        None,        // no history, and none started: no book file, or one only to read
        Started,     // the book had no history: it starts now, every entry registered
        Matched,     // the book is what the history last saved
        Reconciled,  // it was not; the difference was recorded as of unknown origin
        Reverted,    // the last recorded save never reached the book: recorded as taken back
        Failed,      // the history could not be read or written; `problem` says why
    };
    Status status = Status::None;
    CompanionProblem problem = CompanionProblem::None;
    QString message;  // for the user; empty when there is nothing to tell
};

// Gives the journal's rows their serials from the history beside `bookPath` and
// fills `state`. A book without a history starts one (its entries registered
// now, so that what is done before the first save leaves a trace). A book that
// differs from the last saved snapshot keeps the serials of rows whose texts
// match a saved entry; the rest is recorded at once as changes of unknown
// origin (time `now`). A book that is what the save before the last held (the
// last never reached the book) has that save recorded as taken back, under the
// same serials.
HistoryOpenResult OpenHistory(const QString& bookPath, Book& book, HistoryState& state,
                              const QDateTime& now, const HistoryProgress& progress = {});

// Whether the book is what the history beside it last saved, without writing
// anything; nullopt when there is no history or it cannot be read.
std::optional<bool> HistoryMatchesBook(const QString& bookPath, const Book& book);

// The serials the history beside `bookPath` holds for the journal's rows (in
// journal order), reading only: when the book is what the history last saved.
// Empty otherwise, and without a history.
std::vector<int> SavedSerials(const QString& bookPath, const Book& book);

struct HistorySaveResult {
    // The save's changes are in the history (or there were none). When false
    // they are not, because of `problem`; `message` is that cause as the user
    // reads it (CompanionProblemText).
    bool ok = true;
    CompanionProblem problem = CompanionProblem::None;
    QString message;
    int registered = 0;
    int added = 0;
    int corrected = 0;
    int deleted = 0;
    int accountChanges = 0;
    int infoChanges = 0;
};

// Records what saving `book` to `bookPath` at `now` changes, in one
// transaction, before the book itself is written. Rows without a serial get
// one (registered on the first save of a history, added afterwards); an added
// row dated more than `lateDays` days before `now` is flagged as a late entry.
// Saved under a new name that has no history yet, the history is copied there
// first and goes on; a name that has a history of its own is matched against
// it (entries with the same texts keep its serials). On failure nothing is
// recorded, the book's serials are as before, and the state remembers the gap
// for the next record. A history that existed when the book was opened and is
// gone or empty now gives problem Vanished and is not made anew: the state is
// released, so the next call (after the user was told) starts a new one.
// `settingChanges` (settings kept beside the book, changed since they were
// last saved) are recorded with the basic information's changes.
HistorySaveResult RecordSave(const QString& bookPath, Book& book, HistoryState& state,
                             const QDateTime& now, int lateDays,
                             const HistoryProgress& progress = {},
                             const std::vector<InfoChange>& settingChanges = {});

// The history module's schema, for the store's migrations.
const CompanionModule& HistoryModule();
