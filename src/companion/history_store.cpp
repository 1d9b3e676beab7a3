#include "companion/history_store.h"

#include <unistd.h>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <exception>

#include "book/book.h"
#include "companion/companion_store.h"
#include "companion/entry_fingerprint.h"
#include "companion/history_difference.h"
#include "companion/history_records.h"
#include "companion/history_snapshot.h"
#include "companion/history_writer.h"

using namespace history_db;

namespace {

// Commits, noting the save record the snapshot now belongs to.
bool CommitNoting(CompanionStore& db, qint64* lastSave) {
    *lastSave = CurrentSave(db);
    return db.commit();
}

void AdoptSaved(HistoryState& state, qint64 lastSave, const QString& path, const Book& book,
                const std::vector<quint64>& fps, int nextSerial, quint64 orderHash) {
    state.path = path;
    state.lastSave = lastSave;
    state.orderHash = orderHash;
    state.present = true;
    state.gap = false;
    state.nextSerial = nextSerial;
    state.savedFingerprint.assign(size_t(nextSerial), 0);
    state.savedLive.assign(size_t(nextSerial), false);
    for (size_t i = 0; i < book.journal.size(); ++i) {
        const auto s = size_t(book.journal.serial(qsizetype(i)));
        state.savedFingerprint[s] = fps[i];
        state.savedLive[s] = true;
    }
    state.bookKnown = true;
    state.company = book.company;
    state.accounts = book.accounts;
}

// Plans the record that takes the history from `base` to `book` and writes it
// (when there is anything to write). Gives the book's rows their serials.
bool Record(CompanionStore& db, Book& book, const BookDigest& digest, const HistoryState& base,
            Recording& rec, const QDateTime& now, int lateDays, bool lateFlags,
            const HistoryProgress& progress, HistorySaveResult* counts, quint64* orderHash,
            const std::vector<InfoChange>& settingChanges = {}) {
    const bool firstSave = !base.present;
    rec.nextSerial = base.nextSerial;
    rec.hadSnapshot = base.present;
    rec.previousOrderHash = base.orderHash;
    rec.bookChanged = BookInfoChanged(book, base);
    CompanionStatement latest = LatestQuery(db);
    rec.changes = Difference(book, digest.fps, base, firstSave, &rec.nextSerial, now.date(),
                             lateDays, &latest, lateFlags);
    if (!db.ok()) {
        return false;
    }
    if (base.bookKnown) {
        rec.accountChanges = AccountDifference(base.accounts, book.accounts);
        rec.infoChanges = InfoDifference(base.company, book.company);
        rec.infoChanges.insert(rec.infoChanges.end(), settingChanges.begin(), settingChanges.end());
    }
    for (const Change& ch : rec.changes) {
        switch (ch.kind) {
            case Kind::Registered:
                ++counts->registered;
                break;
            case Kind::Added:
                ++counts->added;
                break;
            case Kind::Corrected:
                ++counts->corrected;
                break;
            case Kind::Deleted:
                ++counts->deleted;
                break;
        }
    }
    counts->accountChanges = int(rec.accountChanges.size());
    counts->infoChanges = int(rec.infoChanges.size());
    *orderHash = BlobHash(PackSerials(SerialsOf(book)));
    if (rec.changes.empty() && rec.accountChanges.empty() && rec.infoChanges.empty() &&
        !firstSave && *orderHash == base.orderHash && base.bookKnown &&
        !BookInfoChanged(book, base)) {
        return true;
    }
    return WriteRecording(db, rec, book, digest, now, progress, orderHash);
}

// Opens the companion for writing, inside a transaction with the history's
// tables at their latest version.
bool OpenForWriting(CompanionStore& db) {
    return db.ok() && db.begin() && db.migrate(HistoryModule());
}

void RemoveIfMade(const CompanionStore& db) {
    if (!db.created()) {
        return;
    }
    // A companion that never held a save leaves nothing behind.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        const QString file = db.path() + QString::fromLatin1(suffix);
        if (QFileInfo(file).isFile()) {
            QFile::remove(file);
        }
    }
}

bool Matches(const Snapshot& s, const BookDigest& d) {
    return d.fps.size() == s.serials.size() && d.contentCheck == s.contentCheck &&
           (!s.bookCheck || *s.bookCheck == d.bookCheck);
}

bool EntriesMatch(const Snapshot& s, const BookDigest& d) {
    return d.fps.size() == s.serials.size() && d.contentCheck == s.contentCheck;
}

const QString kNotRead = QStringLiteral("訂正・削除履歴を読み書きできません。");

HistoryOpenResult OpenHistoryIn(const QString& bookPath, Book& book, HistoryState& state,
                                const QDateTime& now, const HistoryProgress& progress) {
    const QString path = CompanionPathFor(bookPath);
    state = HistoryState{};
    state.path = path;
    ClearSerials(book);
    HistoryOpenResult result;
    auto failed = [&](CompanionProblem problem) {
        // Unbound: the next save matches the book against the file afresh, and
        // what it finds is of unknown origin.
        state = HistoryState{};
        state.gap = true;
        ClearSerials(book);
        result.status = HistoryOpenResult::Status::Failed;
        result.problem = problem == CompanionProblem::None ? CompanionProblem::Other : problem;
        result.message = kNotRead + CompanionProblemText(result.problem);
        return result;
    };
    const QFileInfo file(path);
    const bool companion = file.exists() && file.size() > 0;
    // A book not in a file yet starts its history when first saved; one this
    // user may only read (on a disc, another's) when saved under a name of theirs.
    if (!companion && (!QFileInfo(bookPath).isFile() ||
                       ::access(QFile::encodeName(bookPath).constData(), W_OK) != 0)) {
        return result;
    }
    const BookDigest digest = Digest(book);
    if (companion) {
        // Most opens find the book as last saved: read, and write nothing.
        CompanionStore reader(path, CompanionStore::Access::Read);
        const int version = reader.ok() ? reader.moduleVersion(HistoryModule().name) : 0;
        if (!reader.ok()) {
            return failed(reader.problem());
        }
        if (version > HistoryModule().version()) {
            return failed(CompanionProblem::NewerVersion);
        }
        bool damaged = false;
        const std::optional<Snapshot> snap = LoadSnapshot(reader, version, false, &damaged);
        if (damaged) {
            return failed(reader.problem());
        }
        if (snap && Matches(*snap, digest) &&
            (version == HistoryModule().version() || !snap->bookCheck)) {
            GiveSerials(book, snap->serials);
            FillMatched(state, *snap, digest.fps);
            if (version == HistoryModule().version()) {
                LoadBookBaseline(reader, state);
            }
            if (!state.bookKnown || !BookInfoChanged(book, state)) {
                result.status = HistoryOpenResult::Status::Matched;
                return result;
            }
        }
        state = HistoryState{};
        state.path = path;
        ClearSerials(book);
    }

    CompanionStore db(path, CompanionStore::Access::Write, bookPath);
    if (!OpenForWriting(db)) {
        RemoveIfMade(db);
        return failed(db.problem());
    }
    bool damaged = false;
    const std::optional<Snapshot> snap =
        LoadSnapshot(db, HistoryModule().version(), false, &damaged);
    if (damaged) {
        return failed(db.problem());
    }
    Recording rec;
    HistoryState base;
    HistorySaveResult counts;
    quint64 orderHash = 0;
    if (!snap) {
        // No history yet: it starts with the book as opened.
        qint64 lastSave = 0;
        if (!Record(db, book, digest, base, rec, now, 0, false, progress, &counts, &orderHash) ||
            !CommitNoting(db, &lastSave)) {
            const CompanionProblem problem = db.problem();
            RemoveIfMade(db);
            return failed(problem);
        }
        AdoptSaved(state, lastSave, path, book, digest.fps, rec.nextSerial, orderHash);
        result.status = HistoryOpenResult::Status::Started;
        return result;
    }
    LoadBookBaseline(db, base);
    if (EntriesMatch(*snap, digest)) {
        GiveSerials(book, snap->serials);
        FillMatched(base, *snap, digest.fps);
        result.status = HistoryOpenResult::Status::Matched;
    } else {
        const std::optional<Snapshot> before =
            LoadSnapshot(db, HistoryModule().version(), true, &damaged);
        if (damaged) {
            return failed(db.problem());
        }
        if (!FillFromTable(db, base, *snap)) {
            return failed(db.problem());
        }
        if (before && before->nextSerial <= snap->nextSerial && Matches(*before, digest)) {
            // The last recorded save never reached the book, which is what the
            // save before it recorded: that save is taken back, serial by serial.
            GiveSerials(book, before->serials);
            rec.reverts = snap->saveId;
            result.status = HistoryOpenResult::Status::Reverted;
        } else {
            // Keep what still matches and record the rest as changes nobody here made.
            MatchBySnapshot(book, digest.fps, base, snap->serials);
            result.status = HistoryOpenResult::Status::Reconciled;
        }
    }
    rec.unknownOrigin = true;
    qint64 lastSave = 0;
    if (!Record(db, book, digest, base, rec, now, 0, false, progress, &counts, &orderHash) ||
        !CommitNoting(db, &lastSave)) {
        return failed(db.problem());
    }
    const int recorded = counts.added + counts.corrected + counts.deleted + counts.accountChanges +
                         counts.infoChanges;
    AdoptSaved(state, lastSave, path, book, digest.fps, rec.nextSerial, orderHash);
    if (result.status == HistoryOpenResult::Status::Matched && recorded == 0) {
        return result;  // only a history kept before the accounts were
    }
    if (result.status == HistoryOpenResult::Status::Matched) {
        result.status = HistoryOpenResult::Status::Reconciled;
    }
    if (result.status == HistoryOpenResult::Status::Reverted) {
        result.message = QStringLiteral(
            "履歴に最後に記録された保存は帳簿に書き込まれていませんでした（保存の途中で止まったか、"
            "帳簿の書き込みに失敗した可能性があります）。その保存の変更は取り消されたものとして、"
            "同じ連番のまま履歴に記録しました。");
    } else {
        result.message = QStringLiteral(
            "履歴と帳簿が一致しません。帳簿は履歴に最後に記録された保存のあとに変わっています"
            "（保存の途中で止まったか、ほかのプログラムで変更された可能性があります）。"
            "違いは由来不明の変更として履歴に記録しました。");
    }
    return result;
}

HistorySaveResult RecordSaveIn(const QString& bookPath, Book& book, HistoryState& state,
                               const QDateTime& now, int lateDays, const HistoryProgress& progress,
                               const std::vector<InfoChange>& settingChanges) {
    const QString path = CompanionPathFor(bookPath);
    HistorySaveResult result;
    const std::vector<int> oldSerials = SerialsOf(book);
    auto failed = [&](CompanionProblem problem) {
        GiveSerials(book, oldSerials);
        state.gap = true;
        result = HistorySaveResult{};
        result.ok = false;
        result.problem = problem == CompanionProblem::None ? CompanionProblem::Other : problem;
        result.message = CompanionProblemText(result.problem);
        return result;
    };

    if (state.present && state.path == path) {
        const QFileInfo file(path);
        if (!file.exists() || file.size() == 0) {
            // Not made anew behind the user's back: the caller tells them first.
            const bool gap = state.gap;
            failed(CompanionProblem::Vanished);
            state = HistoryState{};
            state.gap = gap;
            return result;
        }
    }
    const BookDigest digest = Digest(book);
    if (state.path != path && state.present && !QFileInfo::exists(path) &&
        QFileInfo(state.path).isFile()) {
        // Saved under a new name: the history goes along, so every entry keeps
        // its serial and its past.
        CompanionStore from(state.path, CompanionStore::Access::Read);
        if (!from.copyTo(path, bookPath)) {
            return failed(from.problem());
        }
        state.path = path;
    }
    if (state.path == path && state.present && !state.gap && settingChanges.empty() &&
        !JournalChanged(book, digest.fps, state) && !BookInfoChanged(book, state)) {
        return result;  // nothing to record: the file is not even opened
    }
    CompanionStore db(path, CompanionStore::Access::Write, bookPath);
    if (!OpenForWriting(db)) {
        const CompanionProblem problem = db.problem();
        RemoveIfMade(db);
        return failed(problem);
    }
    HistoryState working;
    const HistoryState* base = &state;
    // Another program saved this book since this state was taken: what counts
    // is what the file holds now, and the difference is nobody's here.
    const bool savedElsewhere = state.path == path && state.present && state.lastSave != 0 &&
                                CurrentSave(db) != state.lastSave;
    if (state.path != path || !state.present || savedElsewhere) {
        // What counts is this file's own history (if it has one).
        ClearSerials(book);
        bool damaged = false;
        const std::optional<Snapshot> snap =
            LoadSnapshot(db, HistoryModule().version(), false, &damaged);
        if (damaged) {
            return failed(db.problem());
        }
        if (snap) {
            if (!FillFromTable(db, working, *snap)) {
                return failed(db.problem());
            }
            LoadBookBaseline(db, working);
            MatchBySnapshot(book, digest.fps, working, snap->serials);
        }
        base = &working;
    }
    Recording rec;
    rec.unknownOrigin = (state.gap || savedElsewhere) && base->present;
    quint64 orderHash = 0;
    qint64 lastSave = 0;
    if (!Record(db, book, digest, *base, rec, now, lateDays, true, progress, &result, &orderHash,
                settingChanges) ||
        !CommitNoting(db, &lastSave)) {
        const CompanionProblem problem = db.problem();
        RemoveIfMade(db);
        return failed(problem);
    }
    AdoptSaved(state, lastSave, path, book, digest.fps, rec.nextSerial, orderHash);
    return result;
}

}  // namespace

std::optional<bool> HistoryMatchesBook(const QString& bookPath, const Book& book) {
    try {
        const QString path = CompanionPathFor(bookPath);
        if (!QFileInfo::exists(path)) {
            return std::nullopt;
        }
        CompanionStore db(path, CompanionStore::Access::Read);
        const int version = db.ok() ? db.moduleVersion(HistoryModule().name) : 0;
        if (!db.ok() || version > HistoryModule().version()) {
            return std::nullopt;
        }
        bool damaged = false;
        const std::optional<Snapshot> snap = LoadSnapshot(db, version, false, &damaged);
        if (!snap) {
            return std::nullopt;
        }
        return Matches(*snap, Digest(book));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::vector<int> SavedSerials(const QString& bookPath, const Book& book) {
    try {
        const QString path = CompanionPathFor(bookPath);
        if (!QFileInfo::exists(path)) {
            return {};
        }
        CompanionStore db(path, CompanionStore::Access::Read);
        const int version = db.ok() ? db.moduleVersion(HistoryModule().name) : 0;
        if (!db.ok() || version > HistoryModule().version()) {
            return {};
        }
        bool damaged = false;
        std::optional<Snapshot> snap = LoadSnapshot(db, version, false, &damaged);
        if (!snap || !Matches(*snap, Digest(book))) {
            return {};
        }
        return std::move(snap->serials);
    } catch (const std::exception&) {
        return {};
    }
}

HistoryOpenResult OpenHistory(const QString& bookPath, Book& book, HistoryState& state,
                              const QDateTime& now, const HistoryProgress& progress) {
    try {
        return OpenHistoryIn(bookPath, book, state, now, progress);
    } catch (const std::exception&) {
        // Whatever the file holds, the book opens: without its history.
        state = HistoryState{};
        state.gap = true;
        ClearSerials(book);
        HistoryOpenResult result;
        result.status = HistoryOpenResult::Status::Failed;
        result.problem = CompanionProblem::Damaged;
        result.message = kNotRead + CompanionProblemText(result.problem);
        return result;
    }
}

HistorySaveResult RecordSave(const QString& bookPath, Book& book, HistoryState& state,
                             const QDateTime& now, int lateDays, const HistoryProgress& progress,
                             const std::vector<InfoChange>& settingChanges) {
    const std::vector<int> oldSerials = SerialsOf(book);
    try {
        return RecordSaveIn(bookPath, book, state, now, lateDays, progress, settingChanges);
    } catch (const std::exception&) {
        GiveSerials(book, oldSerials);
        state.gap = true;
        HistorySaveResult result;
        result.ok = false;
        result.problem = CompanionProblem::Damaged;
        result.message = CompanionProblemText(result.problem);
        return result;
    }
}
