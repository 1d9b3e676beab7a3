#include "companion/history_store.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <QtEndian>
#include <algorithm>
#include <thread>
#include <unordered_map>

#include "book/book.h"
#include "book/date_text.h"
#include "companion/companion_store.h"
#include "companion/entry_fingerprint.h"
#include "companion/history_records.h"

namespace history_db {

QString KindCode(Kind kind) {
    switch (kind) {
        case Kind::Registered:
            return QStringLiteral("register");
        case Kind::Added:
            return QStringLiteral("add");
        case Kind::Corrected:
            return QStringLiteral("correct");
        case Kind::Deleted:
            break;
    }
    return QStringLiteral("delete");
}

std::optional<Kind> KindFromCode(const QString& code) {
    for (Kind k : {Kind::Registered, Kind::Added, Kind::Corrected, Kind::Deleted}) {
        if (KindCode(k) == code) {
            return k;
        }
    }
    return std::nullopt;
}

QString KindLabel(Kind kind) {
    switch (kind) {
        case Kind::Registered:
            return QStringLiteral("登録");
        case Kind::Added:
            return QStringLiteral("追加");
        case Kind::Corrected:
            return QStringLiteral("訂正");
        case Kind::Deleted:
            break;
    }
    return QStringLiteral("削除");
}

QString& Field(JournalEntry& e, int i) {
    switch (i) {
        case 0:
            return e.date;
        case 1:
            return e.debitAccount;
        case 2:
            return e.debitAmount;
        case 3:
            return e.creditAccount;
        case 4:
            return e.creditAmount;
        case 5:
            return e.description;
        default:
            return e.priorityKey;
    }
}

const QString& Field(const JournalEntry& e, int i) {
    return Field(const_cast<JournalEntry&>(e), i);
}

}  // namespace history_db

using namespace history_db;

namespace {

const char* const kSchema[] = {
    "CREATE TABLE saves (id INTEGER PRIMARY KEY, time TEXT NOT NULL, entries INTEGER NOT NULL, "
    "content_hash BLOB NOT NULL, reconciled INTEGER NOT NULL)",
    "CREATE TABLE changes (id INTEGER PRIMARY KEY, save_id INTEGER NOT NULL REFERENCES saves(id), "
    "serial INTEGER NOT NULL, kind TEXT NOT NULL, time TEXT NOT NULL, late INTEGER NOT NULL, "
    "unknown_origin INTEGER NOT NULL, "
    "b_date TEXT, b_debit_account TEXT, b_debit_amount TEXT, b_credit_account TEXT, "
    "b_credit_amount TEXT, b_description TEXT, b_priority_key TEXT, "
    "a_date TEXT, a_debit_account TEXT, a_debit_amount TEXT, a_credit_account TEXT, "
    "a_credit_amount TEXT, a_description TEXT, a_priority_key TEXT)",
    "CREATE INDEX changes_by_serial ON changes(serial, id)",
    // The last save: the content hash of the book it wrote, and its serials in
    // journal order (32-bit little-endian), kept apart so that a save that moves
    // no entry leaves them alone.
    "CREATE TABLE snapshot (id INTEGER PRIMARY KEY CHECK (id = 1), next_serial INTEGER NOT NULL, "
    "entries INTEGER NOT NULL, content_hash BLOB NOT NULL, content_check INTEGER NOT NULL, "
    "order_hash INTEGER NOT NULL)",
    "CREATE TABLE snapshot_serials (id INTEGER PRIMARY KEY CHECK (id = 1), serials BLOB NOT NULL)",
    // What was recorded stays as it was.
    "CREATE TRIGGER changes_kept_u BEFORE UPDATE ON changes BEGIN "
    "SELECT RAISE(ABORT, 'history records are never changed'); END",
    "CREATE TRIGGER changes_kept_d BEFORE DELETE ON changes BEGIN "
    "SELECT RAISE(ABORT, 'history records are never removed'); END",
    "CREATE TRIGGER saves_kept_u BEFORE UPDATE ON saves BEGIN "
    "SELECT RAISE(ABORT, 'history records are never changed'); END",
    "CREATE TRIGGER saves_kept_d BEFORE DELETE ON saves BEGIN "
    "SELECT RAISE(ABORT, 'history records are never removed'); END",
};

struct Snapshot {
    int nextSerial = 1;
    std::vector<int> serials;  // journal order
    QByteArray contentHash;
    quint64 contentCheck = 0;  // the quick hash of the same fingerprints, checked on open
    quint64 orderHash = 0;
};

QByteArray PackSerials(const std::vector<int>& serials) {
    QByteArray blob(qsizetype(serials.size() * 4), Qt::Uninitialized);
    char* out = blob.data();
    for (const int v : serials) {
        qToLittleEndian(quint32(v), out);
        out += 4;
    }
    return blob;
}

std::vector<int> UnpackSerials(const QByteArray& blob) {
    std::vector<int> serials(size_t(blob.size() / 4));
    const char* in = blob.constData();
    for (int& v : serials) {
        v = int(qFromLittleEndian<quint32>(in));
        in += 4;
    }
    return serials;
}

const QString kDamaged = QStringLiteral("履歴ファイルの最後の保存の記録が壊れています。");

std::optional<Snapshot> LoadSnapshot(CompanionStore& c, QString* error) {
    if (c.version() == 0) {
        return std::nullopt;
    }
    QSqlQuery q(c.db());
    if (!q.exec(QStringLiteral(
            "SELECT s.next_serial, s.entries, s.content_hash, s.order_hash, ss.serials, "
            "s.content_check "
            "FROM snapshot s JOIN snapshot_serials ss ON ss.id = s.id WHERE s.id = 1"))) {
        *error = q.lastError().text();
        return std::nullopt;
    }
    if (!q.next()) {
        return std::nullopt;
    }
    Snapshot s;
    s.nextSerial = q.value(0).toInt();
    const qint64 entries = q.value(1).toLongLong();
    s.contentHash = q.value(2).toByteArray();
    s.contentCheck = q.value(5).toULongLong();
    s.orderHash = q.value(3).toULongLong();
    const QByteArray blob = q.value(4).toByteArray();
    s.serials = UnpackSerials(blob);
    bool ok = s.nextSerial >= 1 && qint64(s.serials.size()) == entries &&
              blob.size() == entries * 4 && BlobHash(blob) == s.orderHash;
    std::vector<bool> seen(size_t(std::max(s.nextSerial, 1)), false);
    for (const int serial : s.serials) {
        if (!ok || serial <= 0 || serial >= s.nextSerial || seen[size_t(serial)]) {
            ok = false;
            break;
        }
        seen[size_t(serial)] = true;
    }
    if (!ok) {
        *error = kDamaged;
        return std::nullopt;
    }
    return s;
}

// Each live serial's fingerprint as last recorded: the texts of its latest
// record. Read only when the book does not match the snapshot.
std::optional<std::vector<quint64>> RecordedFingerprints(CompanionStore& c, int nextSerial,
                                                         QString* error) {
    std::vector<quint64> bySerial(size_t(nextSerial), 0);
    QSqlQuery q(c.db());
    q.setForwardOnly(true);
    QString sql = QStringLiteral("SELECT serial");
    for (const char* f : kFieldColumns) {
        sql += QStringLiteral(", a_") + QString::fromLatin1(f);
    }
    sql += QStringLiteral(" FROM changes WHERE kind <> 'delete' ORDER BY id");
    if (!q.exec(sql)) {
        *error = q.lastError().text();
        return std::nullopt;
    }
    JournalEntry e;
    while (q.next()) {
        const int serial = q.value(0).toInt();
        if (serial <= 0 || serial >= nextSerial) {
            *error = kDamaged;
            return std::nullopt;
        }
        for (int i = 0; i < 7; ++i) {
            Field(e, i) = q.value(1 + i).toString();
        }
        bySerial[size_t(serial)] = EntryFingerprint(e);
    }
    return bySerial;
}

// `fingerprint(i, serial)`: the saved fingerprint of snapshot row i.
template <class Fingerprint>
void FillState(HistoryState& state, const Snapshot& s, const Fingerprint& fingerprint) {
    state.present = true;
    state.nextSerial = s.nextSerial;
    state.orderHash = s.orderHash;
    state.savedFingerprint.assign(size_t(s.nextSerial), 0);
    state.savedLive.assign(size_t(s.nextSerial), false);
    for (size_t i = 0; i < s.serials.size(); ++i) {
        const auto serial = size_t(s.serials[i]);
        state.savedFingerprint[serial] = fingerprint(i, serial);
        state.savedLive[serial] = true;
    }
}

// Fills `state` from the snapshot with the fingerprints the history recorded.
bool FillStateFromRecords(CompanionStore& c, HistoryState& state, const Snapshot& s,
                          QString* error) {
    const std::optional<std::vector<quint64>> recorded =
        RecordedFingerprints(c, s.nextSerial, error);
    if (!recorded) {
        return false;
    }
    FillState(state, s, [&](size_t, size_t serial) { return (*recorded)[serial]; });
    return true;
}

// The quick hash of the fingerprints in journal order: what an open compares
// (the SHA-256 content hash is kept with every save for those who check from
// outside).
quint64 ContentCheck(const std::vector<quint64>& fps) {
    return BlobHash(PackValues(fps));
}

void ClearSerials(Book& book) {
    for (size_t i = 0; i < book.journal.size(); ++i) {
        book.journal.setSerial(qsizetype(i), 0);
    }
}

std::vector<quint64> Fingerprints(const Book& book) {
    // The texts of a long journal lie all over the heap: reading them waits on
    // memory, so a few threads share the rows.
    const size_t n = book.journal.size();
    std::vector<quint64> fps(n);
    const auto work = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            fps[i] = RowFingerprint(book.journal, qsizetype(i));
        }
    };
    const size_t threads =
        n < 50000 ? 1 : std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 4);
    const size_t chunk = (n + threads - 1) / threads;
    std::vector<std::thread> pool;
    for (size_t t = 1; t < threads; ++t) {
        pool.emplace_back(work, std::min(n, t * chunk), std::min(n, (t + 1) * chunk));
    }
    work(0, std::min(n, chunk));
    for (std::thread& t : pool) {
        t.join();
    }
    return fps;
}

// Gives each row without a serial the serial of a saved entry with the same
// texts, taking equal entries in journal order.
void MatchBySnapshot(Book& book, const std::vector<quint64>& fps, const HistoryState& state) {
    std::unordered_map<quint64, std::vector<int>> bySerial;
    std::vector<bool> taken(state.savedLive.size(), false);
    for (size_t i = 0; i < book.journal.size(); ++i) {
        const int serial = book.journal.serial(qsizetype(i));
        if (state.isLive(serial)) {
            taken[size_t(serial)] = true;
        }
    }
    for (int s = int(state.savedLive.size()) - 1; s >= 1; --s) {
        if (state.savedLive[size_t(s)] && !taken[size_t(s)]) {
            bySerial[state.savedFingerprint[size_t(s)]].push_back(s);
        }
    }
    for (size_t i = 0; i < book.journal.size(); ++i) {
        if (book.journal.serial(qsizetype(i)) != 0) {
            continue;
        }
        auto it = bySerial.find(fps[i]);
        if (it != bySerial.end() && !it->second.empty()) {
            book.journal.setSerial(qsizetype(i), it->second.back());
            it->second.pop_back();
        }
    }
}

struct Change {
    int serial = 0;
    Kind kind = Kind::Added;
    bool late = false;
    std::optional<JournalEntry> before;
    qsizetype after = -1;  // the journal row after the change; -1 for a deletion
};

// The entry as the history last recorded it.
std::optional<JournalEntry> LatestRecorded(QSqlQuery& q, int serial) {
    q.bindValue(0, serial);
    if (!q.exec() || !q.next()) {
        return std::nullopt;
    }
    JournalEntry e;
    for (int i = 0; i < 7; ++i) {
        Field(e, i) = q.value(i).toString();
    }
    q.finish();
    return e;
}

QSqlQuery LatestQuery(CompanionStore& c) {
    QSqlQuery q(c.db());
    QString sql = QStringLiteral("SELECT ");
    for (int i = 0; i < 7; ++i) {
        sql += QStringLiteral("a_") + QString::fromLatin1(kFieldColumns[i]) +
               (i < 6 ? QStringLiteral(", ") : QString());
    }
    sql += QStringLiteral(
        " FROM changes WHERE serial = ? AND kind <> 'delete' ORDER BY id DESC LIMIT 1");
    q.prepare(sql);
    return q;
}

QString TimeText(const QDateTime& now) {
    return now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODate);
}

// Writes the changes, a save record and the new snapshot in one transaction.
// `previousOrderHash`: that of the serials the file holds, if known; they are
// rewritten only when the order changed.
bool WriteSave(CompanionStore& c, const std::vector<Change>& changes, const Book& book,
               const std::vector<quint64>& fps, int nextSerial, bool unknownOrigin,
               const QDateTime& now, bool previousKnown, quint64 previousOrderHash,
               quint64* orderHash, QString* error) {
    QSqlDatabase& db = c.db();
    auto fail = [&](const QSqlQuery& q) {
        *error = q.lastError().text();
        db.rollback();
        return false;
    };
    if (!db.transaction()) {
        *error = db.lastError().text();
        return false;
    }
    QSqlQuery q(db);
    if (c.version() == 0) {
        for (const char* sql : kSchema) {
            if (!q.exec(QString::fromLatin1(sql))) {
                return fail(q);
            }
        }
        if (!q.exec(
                QStringLiteral("PRAGMA user_version = %1").arg(CompanionStore::kSchemaVersion))) {
            return fail(q);
        }
    }
    std::vector<int> serials;
    serials.reserve(book.journal.size());
    for (size_t i = 0; i < book.journal.size(); ++i) {
        serials.push_back(book.journal.serial(qsizetype(i)));
    }
    const QByteArray serialBlob = PackSerials(serials);
    *orderHash = BlobHash(serialBlob);
    const QByteArray hash = ContentHash(fps);
    const QString time = TimeText(now);

    q.prepare(QStringLiteral(
        "INSERT INTO saves (time, entries, content_hash, reconciled) VALUES (?, ?, ?, ?)"));
    q.addBindValue(time);
    q.addBindValue(qint64(book.journal.size()));
    q.addBindValue(hash);
    q.addBindValue(unknownOrigin ? 1 : 0);
    if (!q.exec()) {
        return fail(q);
    }
    const qint64 saveId = q.lastInsertId().toLongLong();

    // The changes go in a few hundred rows to a statement, every value bound:
    // the texts come from the book and never become part of the SQL.
    QString head =
        QStringLiteral("INSERT INTO changes (save_id, kind, time, unknown_origin, serial, late");
    for (const char* side : {"b_", "a_"}) {
        for (const char* f : kFieldColumns) {
            head += QStringLiteral(", ") + QString::fromLatin1(side) + QString::fromLatin1(f);
        }
    }
    head += QStringLiteral(") VALUES ");
    constexpr int kColumns = 6 + 2 * 7;
    constexpr size_t kRowsPerStatement = 256;
    const auto statementFor = [&](size_t rows) {
        const QString placeholders = QStringLiteral("(") +
                                     QStringLiteral("?,").repeated(kColumns - 1) +
                                     QStringLiteral("?)");
        QStringList all;
        all.reserve(qsizetype(rows));
        for (size_t n = 0; n < rows; ++n) {
            all << placeholders;
        }
        return head + all.join(u',');
    };
    QSqlQuery insert(db);
    size_t prepared = 0;
    const QVariant saveValue(saveId);
    const QVariant timeValue(time);
    const QVariant originValue(unknownOrigin ? 1 : 0);
    const QVariant none;
    for (size_t from = 0; from < changes.size(); from += kRowsPerStatement) {
        const size_t to = std::min(changes.size(), from + kRowsPerStatement);
        if (to - from != prepared) {
            prepared = to - from;
            if (!insert.prepare(statementFor(prepared))) {
                return fail(insert);
            }
        }
        int at = 0;
        for (size_t n = from; n < to; ++n) {
            const Change& ch = changes[n];
            insert.bindValue(at++, saveValue);
            insert.bindValue(at++, KindCode(ch.kind));
            insert.bindValue(at++, timeValue);
            insert.bindValue(at++, originValue);
            insert.bindValue(at++, ch.serial);
            insert.bindValue(at++, ch.late ? 1 : 0);
            for (int i = 0; i < 7; ++i) {
                insert.bindValue(at++, ch.before ? QVariant(Field(*ch.before, i)) : none);
            }
            for (int i = 0; i < 7; ++i) {
                insert.bindValue(at++,
                                 ch.after >= 0 ? QVariant(book.journal.text(ch.after, i)) : none);
            }
        }
        if (!insert.exec()) {
            return fail(insert);
        }
    }

    q.prepare(QStringLiteral(
        "INSERT OR REPLACE INTO snapshot (id, next_serial, entries, content_hash, content_check, "
        "order_hash) VALUES (1, ?, ?, ?, ?, ?)"));
    q.addBindValue(nextSerial);
    q.addBindValue(qint64(book.journal.size()));
    q.addBindValue(hash);
    q.addBindValue(qint64(ContentCheck(fps)));
    q.addBindValue(qint64(*orderHash));
    if (!q.exec()) {
        return fail(q);
    }
    if (!previousKnown || previousOrderHash != *orderHash) {
        q.prepare(
            QStringLiteral("INSERT OR REPLACE INTO snapshot_serials (id, serials) VALUES (1, ?)"));
        q.addBindValue(serialBlob);
        if (!q.exec()) {
            return fail(q);
        }
    }
    if (!db.commit()) {
        *error = db.lastError().text();
        db.rollback();
        return false;
    }
    return true;
}

// The changes that take the history from `state` to `book`; gives new serials
// (from `*nextSerial`) to rows that have none.
std::vector<Change> Difference(Book& book, const std::vector<quint64>& fps,
                               const HistoryState& state, bool firstSave, int* nextSerial,
                               const QDate& today, int lateDays, QSqlQuery* latest,
                               bool lateFlags) {
    std::vector<Change> changes;
    std::vector<bool> seen(state.savedLive.size(), false);
    for (size_t i = 0; i < book.journal.size(); ++i) {
        const auto row = qsizetype(i);
        const int serial = book.journal.serial(row);
        if (serial > 0 && state.isLive(serial) && !seen[size_t(serial)]) {
            seen[size_t(serial)] = true;
            if (fps[i] != state.savedFingerprint[size_t(serial)]) {
                changes.push_back(
                    Change{serial, Kind::Corrected, false, LatestRecorded(*latest, serial), row});
            }
            continue;
        }
        const int given = (*nextSerial)++;
        book.journal.setSerial(row, given);
        Change ch{given, firstSave ? Kind::Registered : Kind::Added, false, std::nullopt, row};
        if (!firstSave && lateFlags) {
            // The date as the journal read it (0: no date).
            const int key = book.journal.dateKey(row);
            const QDate date(key / 10000, key / 100 % 100, key % 100);
            ch.late = key != 0 && date.daysTo(today) > lateDays;
        }
        changes.push_back(std::move(ch));
    }
    for (size_t s = 1; s < state.savedLive.size(); ++s) {
        if (state.savedLive[s] && !seen[s]) {
            changes.push_back(
                Change{int(s), Kind::Deleted, false, LatestRecorded(*latest, int(s)), -1});
        }
    }
    return changes;
}

void AdoptSaved(HistoryState& state, const QString& path, const Book& book,
                const std::vector<quint64>& fps, int nextSerial, quint64 orderHash) {
    state.path = path;
    state.orderHash = orderHash;
    state.present = true;
    state.nextSerial = nextSerial;
    state.savedFingerprint.assign(size_t(nextSerial), 0);
    state.savedLive.assign(size_t(nextSerial), false);
    for (size_t i = 0; i < book.journal.size(); ++i) {
        const auto s = size_t(book.journal.serial(qsizetype(i)));
        state.savedFingerprint[s] = fps[i];
        state.savedLive[s] = true;
    }
}

}  // namespace

std::optional<bool> HistoryMatchesBook(const QString& bookPath, const Book& book) {
    const QString path = CompanionPathFor(bookPath);
    if (!QFileInfo::exists(path)) {
        return std::nullopt;
    }
    CompanionStore c(path, false);
    if (!c.ok()) {
        return std::nullopt;
    }
    QString error;
    const std::optional<Snapshot> snap = LoadSnapshot(c, &error);
    if (!snap) {
        return std::nullopt;
    }
    const std::vector<quint64> fps = Fingerprints(book);
    return fps.size() == snap->serials.size() && ContentCheck(fps) == snap->contentCheck;
}

HistoryOpenResult OpenHistory(const QString& bookPath, Book& book, HistoryState& state,
                              const QDateTime& now) {
    const QString path = CompanionPathFor(bookPath);
    state = HistoryState{};
    state.path = path;
    ClearSerials(book);
    HistoryOpenResult result;
    if (!QFileInfo::exists(path)) {
        return result;
    }
    auto failed = [&](const QString& why) {
        // Unbound: the next save matches the book against the file afresh.
        state = HistoryState{};
        ClearSerials(book);
        result.status = HistoryOpenResult::Status::Failed;
        result.message = QStringLiteral("訂正・削除履歴を読み書きできません。") + why;
        return result;
    };
    CompanionStore c(path, false);
    if (!c.ok()) {
        return failed(c.error());
    }
    QString error;
    const std::optional<Snapshot> snap = LoadSnapshot(c, &error);
    if (!snap) {
        if (!error.isEmpty()) {
            return failed(error);
        }
        return result;  // a file without a save yet
    }
    const std::vector<quint64> fps = Fingerprints(book);
    if (fps.size() == snap->serials.size() && ContentCheck(fps) == snap->contentCheck) {
        for (size_t i = 0; i < book.journal.size(); ++i) {
            book.journal.setSerial(qsizetype(i), snap->serials[i]);
        }
        FillState(state, *snap, [&](size_t i, size_t) { return fps[i]; });
        result.status = HistoryOpenResult::Status::Matched;
        return result;
    }
    if (!FillStateFromRecords(c, state, *snap, &error)) {
        return failed(error);
    }
    // The book is not what the history last saved: keep what still matches and
    // record the rest, at once, as changes nobody here made.
    MatchBySnapshot(book, fps, state);
    int nextSerial = state.nextSerial;
    QSqlQuery latest = LatestQuery(c);
    const std::vector<Change> changes =
        Difference(book, fps, state, false, &nextSerial, now.date(), 0, &latest, false);
    quint64 orderHash = 0;
    if (!WriteSave(c, changes, book, fps, nextSerial, true, now, true, snap->orderHash, &orderHash,
                   &error)) {
        return failed(error);
    }
    AdoptSaved(state, path, book, fps, nextSerial, orderHash);
    result.status = HistoryOpenResult::Status::Reconciled;
    result.message = QStringLiteral(
        "履歴と帳簿が一致しません。帳簿は履歴に最後に記録された保存のあとに変わっています"
        "（保存の途中で止まったか、ほかのプログラムで変更された可能性があります）。"
        "違いは由来不明の変更として履歴に記録しました。");
    return result;
}

namespace {
bool JournalChanged(const Book& book, const std::vector<quint64>& fps, const HistoryState& state) {
    size_t live = 0;
    for (const bool b : state.savedLive) {
        live += b ? 1 : 0;
    }
    if (live != book.journal.size()) {
        return true;
    }
    for (size_t i = 0; i < book.journal.size(); ++i) {
        const int serial = book.journal.serial(qsizetype(i));
        if (!state.isLive(serial) || fps[i] != state.savedFingerprint[size_t(serial)]) {
            return true;
        }
    }
    return false;
}

HistorySaveResult RecordSaveAt(const QString& path, Book& book, HistoryState& state,
                               const QDateTime& now, int lateDays) {
    HistorySaveResult result;
    std::vector<int> oldSerials;
    oldSerials.reserve(book.journal.size());
    for (size_t i = 0; i < book.journal.size(); ++i) {
        oldSerials.push_back(book.journal.serial(qsizetype(i)));
    }
    auto failed = [&](const QString& why) {
        for (size_t i = 0; i < book.journal.size(); ++i) {
            book.journal.setSerial(qsizetype(i), oldSerials[i]);
        }
        result.ok = false;
        result.message = why;
        return result;
    };

    const std::vector<quint64> fps = Fingerprints(book);
    if (state.path != path && state.present && !QFileInfo::exists(path) &&
        QFileInfo(state.path).isFile()) {
        // Saved under a new name: the history goes along, so every entry keeps
        // its serial and its past.
        for (const char* suffix : {"", "-wal"}) {
            const QString from = state.path + QString::fromLatin1(suffix);
            if (QFileInfo(from).isFile() &&
                !QFile::copy(from, path + QString::fromLatin1(suffix))) {
                return failed(QStringLiteral("履歴ファイルを新しい名前に写せませんでした。"));
            }
        }
        state.path = path;
    }
    if (state.path == path && state.present && !JournalChanged(book, fps, state)) {
        return result;  // nothing to record: the file is not even opened
    }
    CompanionStore c(path, true);
    if (!c.ok()) {
        return failed(c.error());
    }
    HistoryState working;
    const HistoryState* base = &state;
    if (state.path != path) {
        // Saved under another name: what counts is that file's history.
        ClearSerials(book);
        QString error;
        const std::optional<Snapshot> snap = LoadSnapshot(c, &error);
        if (!error.isEmpty()) {
            return failed(error);
        }
        if (snap && !FillStateFromRecords(c, working, *snap, &error)) {
            return failed(error);
        }
        base = &working;
    }
    if (base == &working) {
        MatchBySnapshot(book, fps, working);
    }
    const bool firstSave = !base->present;
    int nextSerial = base->nextSerial;
    QSqlQuery latest = LatestQuery(c);
    const std::vector<Change> changes =
        Difference(book, fps, *base, firstSave, &nextSerial, now.date(), lateDays, &latest, true);
    latest.finish();
    for (const Change& ch : changes) {
        switch (ch.kind) {
            case Kind::Registered:
                ++result.registered;
                break;
            case Kind::Added:
                ++result.added;
                break;
            case Kind::Corrected:
                ++result.corrected;
                break;
            case Kind::Deleted:
                ++result.deleted;
                break;
        }
    }
    std::vector<int> serials;
    serials.reserve(book.journal.size());
    for (size_t i = 0; i < book.journal.size(); ++i) {
        serials.push_back(book.journal.serial(qsizetype(i)));
    }
    quint64 orderHash = BlobHash(PackSerials(serials));
    if (!changes.empty() || firstSave || orderHash != base->orderHash) {
        QString error;
        if (!WriteSave(c, changes, book, fps, nextSerial, false, now, !firstSave, base->orderHash,
                       &orderHash, &error)) {
            return failed(error);
        }
    }
    AdoptSaved(state, path, book, fps, nextSerial, orderHash);
    return result;
}
}  // namespace

HistorySaveResult RecordSave(const QString& bookPath, Book& book, HistoryState& state,
                             const QDateTime& now, int lateDays) {
    const QString path = CompanionPathFor(bookPath);
    const bool existed = QFileInfo::exists(path);
    const HistorySaveResult result = RecordSaveAt(path, book, state, now, lateDays);
    if (!result.ok && !existed) {
        // A history that never held a save leaves nothing behind.
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
            const QString file = path + QString::fromLatin1(suffix);
            if (QFileInfo(file).isFile()) {
                QFile::remove(file);
            }
        }
    }
    return result;
}
