#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

struct Book;
struct JournalEntry;

// The history beside a book file NAME.trvo: NAME.trvo.history, an SQLite
// database. It only ever gains records: every save that changes the journal
// adds its changes (registration, addition, correction, deletion, each with
// the entry's permanent serial), a save record, and replaces the one-row
// snapshot of the serials and fingerprints in journal order. The database is
// open only inside one call below.

// What the program remembers between an open and a save: the serials the
// history knows, and each live serial's fingerprint as of the last save.
struct HistoryState {
    QString path;          // the history file this state belongs to; empty: none yet
    bool present = false;  // the file holds a snapshot
    int nextSerial = 1;
    quint64 orderHash = 0;                  // of the serials in journal order as last saved
    std::vector<quint64> savedFingerprint;  // by serial
    std::vector<bool> savedLive;            // by serial

    bool isLive(int serial) const {
        return serial > 0 && size_t(serial) < savedLive.size() && savedLive[size_t(serial)];
    }
};

struct HistoryOpenResult {
    enum class Status {
        None,        // no history beside the book
        Matched,     // the book is what the history last saved
        Reconciled,  // it was not; the difference was recorded as of unknown origin
        Failed,      // the history could not be read or written; `message` says why
    };
    Status status = Status::None;
    QString message;
};

// Gives the journal's rows their serials from the history beside `bookPath` and
// fills `state`. A book that differs from the last saved snapshot keeps the
// serials of rows whose texts match a saved entry; the rest is recorded at once
// as additions and deletions of unknown origin (time `now`).
HistoryOpenResult OpenHistory(const QString& bookPath, Book& book, HistoryState& state,
                              const QDateTime& now);

// Whether the book is what the history beside it last saved, without writing
// anything; nullopt when there is no history or it cannot be read.
std::optional<bool> HistoryMatchesBook(const QString& bookPath, const Book& book);

struct HistorySaveResult {
    bool ok = true;
    QString message;  // why the history could not be written
    int registered = 0;
    int added = 0;
    int corrected = 0;
    int deleted = 0;
};

// Records what saving `book` to `bookPath` at `now` changes, in one
// transaction, before the book itself is written. Rows without a serial get
// one (registered on the first save of a history, added afterwards); an added
// row dated more than `lateDays` days before `now` is flagged as a late entry.
// Saved under a new name that has no history yet, the history is copied there
// first and goes on; a name that has a history of its own is matched against
// it (entries with the same texts keep its serials). On failure nothing is
// recorded and the book's serials are as before.
HistorySaveResult RecordSave(const QString& bookPath, Book& book, HistoryState& state,
                             const QDateTime& now, int lateDays);
