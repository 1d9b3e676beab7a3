#include "companion/history_store.h"

#include <pwd.h>
#include <unistd.h>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QtEndian>
#include <algorithm>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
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

QString AccountKindCode(AccountKind kind) {
    switch (kind) {
        case AccountKind::Added:
            return QStringLiteral("add");
        case AccountKind::Changed:
            return QStringLiteral("change");
        case AccountKind::Deleted:
            break;
    }
    return QStringLiteral("delete");
}

std::optional<AccountKind> AccountKindFromCode(const QString& code) {
    for (AccountKind k : {AccountKind::Added, AccountKind::Changed, AccountKind::Deleted}) {
        if (AccountKindCode(k) == code) {
            return k;
        }
    }
    return std::nullopt;
}

QString InfoFieldLabel(int i) {
    switch (i) {
        case 0:
            return QStringLiteral("会社名");
        case 1:
            return QStringLiteral("決算期");
        default:
            return QStringLiteral("年度");
    }
}

const QString& InfoField(const CompanyInfo& c, int i) {
    switch (i) {
        case 0:
            return c.companyName;
        case 1:
            return c.closingPeriod;
        default:
            return c.fiscalYear;
    }
}

}  // namespace history_db

using namespace history_db;

namespace {

// ---- schema

const std::vector<const char*> kTablesV1 = {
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

// Who saved; the save a reversal takes back; the whole book's check; the
// snapshot before the last (to recognise a save that never reached the book);
// each live serial's fingerprint (so that a book that does not match is matched
// without reading every record); the accounts and basic information as last
// saved, and their changes.
const std::vector<const char*> kTablesV2 = {
    "ALTER TABLE saves ADD COLUMN user TEXT",
    "ALTER TABLE saves ADD COLUMN host TEXT",
    "ALTER TABLE saves ADD COLUMN reverts INTEGER",
    "CREATE TABLE serial_orders (id INTEGER PRIMARY KEY, serials BLOB NOT NULL)",
    "INSERT INTO serial_orders (id, serials) SELECT 1, serials FROM snapshot_serials",
    "DROP TABLE snapshot_serials",
    "ALTER TABLE snapshot ADD COLUMN book_check INTEGER",
    "ALTER TABLE snapshot ADD COLUMN save_id INTEGER",
    "ALTER TABLE snapshot ADD COLUMN serials_id INTEGER",
    "UPDATE snapshot SET serials_id = 1, save_id = (SELECT coalesce(max(id), 0) FROM saves)",
    "CREATE TABLE snapshot_before (id INTEGER PRIMARY KEY CHECK (id = 1), "
    "save_id INTEGER NOT NULL, next_serial INTEGER NOT NULL, entries INTEGER NOT NULL, "
    "content_check INTEGER NOT NULL, book_check INTEGER, order_hash INTEGER NOT NULL, "
    "serials_id INTEGER NOT NULL)",
    "CREATE TABLE entry_fingerprints (serial INTEGER PRIMARY KEY, fingerprint INTEGER NOT NULL)",
    "CREATE TABLE snapshot_info (id INTEGER PRIMARY KEY CHECK (id = 1), "
    "company_name TEXT NOT NULL, closing_period TEXT NOT NULL, fiscal_year TEXT NOT NULL)",
    "CREATE TABLE snapshot_accounts (position INTEGER PRIMARY KEY, name TEXT NOT NULL, "
    "class1 TEXT NOT NULL, class2 TEXT NOT NULL, class3 TEXT NOT NULL, code TEXT NOT NULL, "
    "opening INTEGER NOT NULL)",
    "CREATE TABLE account_changes (id INTEGER PRIMARY KEY, "
    "save_id INTEGER NOT NULL REFERENCES saves(id), kind TEXT NOT NULL, time TEXT NOT NULL, "
    "unknown_origin INTEGER NOT NULL, "
    "b_name TEXT, b_class1 TEXT, b_class2 TEXT, b_class3 TEXT, b_code TEXT, b_opening INTEGER, "
    "a_name TEXT, a_class1 TEXT, a_class2 TEXT, a_class3 TEXT, a_code TEXT, a_opening INTEGER)",
    "CREATE TABLE info_changes (id INTEGER PRIMARY KEY, "
    "save_id INTEGER NOT NULL REFERENCES saves(id), time TEXT NOT NULL, "
    "unknown_origin INTEGER NOT NULL, field TEXT NOT NULL, before TEXT NOT NULL, "
    "after TEXT NOT NULL)",
    "CREATE TRIGGER account_changes_kept_u BEFORE UPDATE ON account_changes BEGIN "
    "SELECT RAISE(ABORT, 'history records are never changed'); END",
    "CREATE TRIGGER account_changes_kept_d BEFORE DELETE ON account_changes BEGIN "
    "SELECT RAISE(ABORT, 'history records are never removed'); END",
    "CREATE TRIGGER info_changes_kept_u BEFORE UPDATE ON info_changes BEGIN "
    "SELECT RAISE(ABORT, 'history records are never changed'); END",
    "CREATE TRIGGER info_changes_kept_d BEFORE DELETE ON info_changes BEGIN "
    "SELECT RAISE(ABORT, 'history records are never removed'); END",
};

// The fingerprints of a history written before they were kept: the texts of
// each serial's latest record.
bool FillFingerprints(CompanionStore& db) {
    QString sql = QStringLiteral("SELECT serial");
    for (const char* f : kFieldColumns) {
        sql += QStringLiteral(", a_") + QString::fromLatin1(f);
    }
    sql += QStringLiteral(" FROM changes WHERE kind <> 'delete' ORDER BY id");
    CompanionStatement q = db.prepare(sql);
    CompanionStatement put =
        db.prepare("INSERT OR REPLACE INTO entry_fingerprints (serial, fingerprint) VALUES (?, ?)");
    JournalEntry e;
    while (q.next()) {
        for (int i = 0; i < 7; ++i) {
            Field(e, i) = q.text(1 + i);
        }
        put.bind(1, q.int64(0));
        put.bind(2, qint64(EntryFingerprint(e)));
        if (!put.run()) {
            return false;
        }
        put.reset();
    }
    return !q.failed() && db.ok();
}

// ---- the book's fingerprints

// The entries' fingerprints in journal order, and the book's checks over them
// with the basic information and accounts.
struct BookDigest {
    std::vector<quint64> fps;
    QByteArray packed;         // company, account count, accounts, then the entries
    quint64 contentCheck = 0;  // the entries alone (what histories kept before the rest)
    quint64 bookCheck = 0;     // the whole book
};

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

BookDigest Digest(const Book& book) {
    BookDigest d;
    d.fps = Fingerprints(book);
    const size_t head = 2 + book.accounts.size();
    d.packed = QByteArray(qsizetype((head + d.fps.size()) * 8), Qt::Uninitialized);
    char* out = d.packed.data();
    const auto put = [&](quint64 v) {
        qToLittleEndian(v, out);
        out += 8;
    };
    put(CompanyFingerprint(book.company));
    put(book.accounts.size());
    for (const Account& a : book.accounts) {
        put(AccountFingerprint(a));
    }
    for (const quint64 v : d.fps) {
        put(v);
    }
    d.bookCheck = BlobHash(d.packed);
    d.contentCheck = BlobHash(
        QByteArray::fromRawData(d.packed.constData() + head * 8, qsizetype(d.fps.size() * 8)));
    return d;
}

// ---- the snapshot

struct Snapshot {
    int nextSerial = 1;
    std::vector<int> serials;  // journal order
    quint64 contentCheck = 0;
    std::optional<quint64> bookCheck;
    quint64 orderHash = 0;
    qint64 saveId = 0;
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

std::vector<int> SerialsOf(const Book& book) {
    std::vector<int> serials;
    serials.reserve(book.journal.size());
    for (size_t i = 0; i < book.journal.size(); ++i) {
        serials.push_back(book.journal.serial(qsizetype(i)));
    }
    return serials;
}

// The serials given so far: one more than the highest any record names. The
// stored next serial is not trusted beyond it (a damaged value would make the
// state allocate for it), and neither is a record naming more serials than the
// file could hold records for.
std::optional<int> GivenSerials(CompanionStore& db) {
    CompanionStatement q = db.prepare("SELECT coalesce(max(serial), 0) FROM changes");
    if (!q.next()) {
        return std::nullopt;
    }
    const qint64 highest = q.int64(0);
    const qint64 limit = QFileInfo(db.path()).size() / 8 + 1;
    if (highest < 0 || highest > limit || highest >= qint64(std::numeric_limits<int>::max())) {
        return std::nullopt;
    }
    return int(highest) + 1;
}

// The snapshot of the last save (`before`: of the save before it); nullopt
// with `*damaged` false when there is none. `version`: the history module's.
std::optional<Snapshot> LoadSnapshot(CompanionStore& db, int version, bool before, bool* damaged) {
    *damaged = false;
    if (version == 0) {
        return std::nullopt;
    }
    const char* sql =
        version == 1
            ? "SELECT s.next_serial, s.entries, s.content_check, s.order_hash, o.serials, NULL, 0 "
              "FROM snapshot s JOIN snapshot_serials o ON o.id = s.id WHERE s.id = 1"
        : before ? "SELECT s.next_serial, s.entries, s.content_check, s.order_hash, o.serials, "
                   "s.book_check, s.save_id "
                   "FROM snapshot_before s JOIN serial_orders o ON o.id = s.serials_id "
                   "WHERE s.id = 1"
                 : "SELECT s.next_serial, s.entries, s.content_check, s.order_hash, o.serials, "
                   "s.book_check, s.save_id "
                   "FROM snapshot s JOIN serial_orders o ON o.id = s.serials_id WHERE s.id = 1";
    CompanionStatement q = db.prepare(sql);
    if (!q.next()) {
        *damaged = !db.ok();
        return std::nullopt;
    }
    Snapshot s;
    const qint64 storedNext = q.int64(0);
    const qint64 entries = q.int64(1);
    s.contentCheck = quint64(q.int64(2));
    s.orderHash = quint64(q.int64(3));
    const QByteArray blob = q.blob(4);
    if (!q.isNull(5)) {
        s.bookCheck = quint64(q.int64(5));
    }
    s.saveId = q.int64(6);
    const std::optional<int> given = GivenSerials(db);
    bool ok = given && storedNext >= 1 && entries >= 0 && blob.size() == entries * 4 &&
              BlobHash(blob) == s.orderHash;
    if (ok) {
        s.nextSerial = *given;
        s.serials.resize(size_t(entries));
        std::vector<bool> seen(size_t(s.nextSerial), false);
        const char* in = blob.constData();
        for (int& serial : s.serials) {
            const quint32 v = qFromLittleEndian<quint32>(in);
            in += 4;
            if (v == 0 || v >= quint32(s.nextSerial) || seen[v]) {
                ok = false;
                break;
            }
            seen[v] = true;
            serial = int(v);
        }
    }
    if (!ok) {
        db.fail(db.ok() ? CompanionProblem::Damaged : db.problem());
        *damaged = true;
        return std::nullopt;
    }
    return s;
}

// The basic information and accounts as last saved (false: not kept yet).
bool LoadBookBaseline(CompanionStore& db, HistoryState& state) {
    CompanionStatement info = db.prepare(
        "SELECT company_name, closing_period, fiscal_year FROM snapshot_info WHERE id = 1");
    if (!info.next()) {
        return false;
    }
    state.company = CompanyInfo{info.text(0), info.text(1), info.text(2)};
    state.accounts.clear();
    CompanionStatement q = db.prepare(
        "SELECT name, class1, class2, class3, code, opening FROM snapshot_accounts ORDER BY "
        "position");
    while (q.next()) {
        state.accounts.push_back(Account{q.text(0), q.text(1), q.text(2), q.text(3), q.text(4),
                                         Currency::FromRaw(q.int64(5))});
    }
    if (q.failed()) {
        return false;
    }
    state.bookKnown = true;
    return true;
}

void FillLive(HistoryState& state, const Snapshot& s) {
    state.present = true;
    state.lastSave = s.saveId;
    state.nextSerial = s.nextSerial;
    state.orderHash = s.orderHash;
    state.savedFingerprint.assign(size_t(s.nextSerial), 0);
    state.savedLive.assign(size_t(s.nextSerial), false);
    for (const int serial : s.serials) {
        state.savedLive[size_t(serial)] = true;
    }
}

// The state of a snapshot the book matches: its fingerprints are the book's.
void FillMatched(HistoryState& state, const Snapshot& s, const std::vector<quint64>& fps) {
    FillLive(state, s);
    for (size_t i = 0; i < s.serials.size(); ++i) {
        state.savedFingerprint[size_t(s.serials[i])] = fps[i];
    }
}

// The state of a snapshot with the fingerprints the history kept.
bool FillFromTable(CompanionStore& db, HistoryState& state, const Snapshot& s) {
    FillLive(state, s);
    CompanionStatement q = db.prepare("SELECT serial, fingerprint FROM entry_fingerprints");
    while (q.next()) {
        const qint64 serial = q.int64(0);
        if (serial > 0 && serial < s.nextSerial) {
            state.savedFingerprint[size_t(serial)] = quint64(q.int64(1));
        }
    }
    return !q.failed();
}

void ClearSerials(Book& book) {
    for (size_t i = 0; i < book.journal.size(); ++i) {
        book.journal.setSerial(qsizetype(i), 0);
    }
}

void GiveSerials(Book& book, const std::vector<int>& serials) {
    for (size_t i = 0; i < book.journal.size(); ++i) {
        book.journal.setSerial(qsizetype(i), serials[i]);
    }
}

// Gives each row without a serial the serial of a saved entry with the same
// texts. The rows are first walked beside the saved order (a book differs from
// its last save in a few places), then what is left is matched by texts alone,
// taking equal entries in journal order.
void MatchBySnapshot(Book& book, const std::vector<quint64>& fps, const HistoryState& state,
                     const std::vector<int>& savedOrder) {
    const size_t n = book.journal.size();
    std::vector<bool> taken(state.savedLive.size(), false);
    for (size_t i = 0; i < n; ++i) {
        const int serial = book.journal.serial(qsizetype(i));
        if (state.isLive(serial)) {
            taken[size_t(serial)] = true;
        }
    }
    const auto free = [&](size_t i) { return book.journal.serial(qsizetype(i)) == 0; };
    const auto fp = [&](size_t j) { return state.savedFingerprint[size_t(savedOrder[j])]; };
    const auto open = [&](size_t j) { return !taken[size_t(savedOrder[j])]; };
    constexpr size_t kWindow = 16;
    size_t i = 0;
    size_t j = 0;
    while (i < n && j < savedOrder.size()) {
        if (!free(i)) {
            ++i;
            continue;
        }
        if (!open(j)) {
            ++j;
            continue;
        }
        if (fps[i] == fp(j)) {
            book.journal.setSerial(qsizetype(i), savedOrder[j]);
            taken[size_t(savedOrder[j])] = true;
            ++i;
            ++j;
            continue;
        }
        // Rows added here, or saved entries gone from here: skip the shorter run.
        size_t step = 1;
        bool skipRows = false;
        bool skipSaved = false;
        for (; step <= kWindow; ++step) {
            if (j + step < savedOrder.size() && open(j + step) && fps[i] == fp(j + step)) {
                skipSaved = true;
                break;
            }
            if (i + step < n && free(i + step) && fps[i + step] == fp(j)) {
                skipRows = true;
                break;
            }
        }
        if (skipSaved) {
            j += step;
        } else if (skipRows) {
            i += step;
        } else {
            ++i;
            ++j;
        }
    }
    std::unordered_map<quint64, std::vector<int>> bySerial;
    for (int s = int(state.savedLive.size()) - 1; s >= 1; --s) {
        if (state.savedLive[size_t(s)] && !taken[size_t(s)]) {
            bySerial[state.savedFingerprint[size_t(s)]].push_back(s);
        }
    }
    if (bySerial.empty()) {
        return;
    }
    for (size_t r = 0; r < n; ++r) {
        if (!free(r)) {
            continue;
        }
        auto it = bySerial.find(fps[r]);
        if (it != bySerial.end() && !it->second.empty()) {
            book.journal.setSerial(qsizetype(r), it->second.back());
            it->second.pop_back();
        }
    }
}

// ---- the difference

// Small, for a first save lists a million of them: the texts before the
// change are held apart, and only for the few changes that have them.
struct Change {
    int serial = 0;
    Kind kind = Kind::Added;
    bool late = false;
    std::unique_ptr<const JournalEntry> before;
    qsizetype after = -1;  // the journal row after the change; -1 for a deletion
};

std::unique_ptr<const JournalEntry> Before(std::optional<JournalEntry> entry) {
    return entry ? std::make_unique<const JournalEntry>(std::move(*entry)) : nullptr;
}

struct AccountChange {
    AccountKind kind = AccountKind::Added;
    std::optional<Account> before;
    std::optional<Account> after;
};

struct InfoChange {
    int field = 0;
    QString before;
    QString after;
};

bool SameAccount(const Account& a, const Account& b) {
    return a.name == b.name && a.class1 == b.class1 && a.class2 == b.class2 &&
           a.class3 == b.class3 && a.code == b.code && a.openingBalance == b.openingBalance;
}

// Accounts are matched by name, then (a renamed account) by code; the rest were
// added or deleted. The placeholder of a book without accounts is no account.
std::vector<AccountChange> AccountDifference(const std::vector<Account>& before,
                                             const std::vector<Account>& after) {
    std::vector<int> partner(after.size(), -1);
    std::vector<bool> used(before.size(), false);
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t a = 0; a < after.size(); ++a) {
            if (partner[a] >= 0 || after[a].isPlaceholder()) {
                continue;
            }
            for (size_t b = 0; b < before.size(); ++b) {
                if (used[b] || before[b].isPlaceholder()) {
                    continue;
                }
                if (pass == 0 ? before[b].name == after[a].name : before[b].code == after[a].code) {
                    partner[a] = int(b);
                    used[b] = true;
                    break;
                }
            }
        }
    }
    std::vector<AccountChange> changes;
    for (size_t a = 0; a < after.size(); ++a) {
        if (after[a].isPlaceholder()) {
            continue;
        }
        if (partner[a] < 0) {
            changes.push_back({AccountKind::Added, std::nullopt, after[a]});
        } else if (!SameAccount(before[size_t(partner[a])], after[a])) {
            changes.push_back({AccountKind::Changed, before[size_t(partner[a])], after[a]});
        }
    }
    for (size_t b = 0; b < before.size(); ++b) {
        if (!used[b] && !before[b].isPlaceholder()) {
            changes.push_back({AccountKind::Deleted, before[b], std::nullopt});
        }
    }
    return changes;
}

std::vector<InfoChange> InfoDifference(const CompanyInfo& before, const CompanyInfo& after) {
    std::vector<InfoChange> changes;
    for (int i = 0; i < 3; ++i) {
        if (InfoField(before, i) != InfoField(after, i)) {
            changes.push_back({i, InfoField(before, i), InfoField(after, i)});
        }
    }
    return changes;
}

bool BookInfoChanged(const Book& book, const HistoryState& state) {
    if (!state.bookKnown) {
        return true;
    }
    if (InfoField(book.company, 0) != InfoField(state.company, 0) ||
        InfoField(book.company, 1) != InfoField(state.company, 1) ||
        InfoField(book.company, 2) != InfoField(state.company, 2) ||
        book.accounts.size() != state.accounts.size()) {
        return true;
    }
    for (size_t i = 0; i < book.accounts.size(); ++i) {
        if (!SameAccount(book.accounts[i], state.accounts[i])) {
            return true;
        }
    }
    return false;
}

// The entry as the history last recorded it.
std::optional<JournalEntry> LatestRecorded(CompanionStatement& q, int serial) {
    q.reset();
    q.bind(1, qint64(serial));
    if (!q.next()) {
        return std::nullopt;
    }
    JournalEntry e;
    for (int i = 0; i < 7; ++i) {
        Field(e, i) = q.text(i);
    }
    q.reset();
    return e;
}

CompanionStatement LatestQuery(CompanionStore& db) {
    QString sql = QStringLiteral("SELECT ");
    for (int i = 0; i < 7; ++i) {
        sql += QStringLiteral("a_") + QString::fromLatin1(kFieldColumns[i]) +
               (i < 6 ? QStringLiteral(", ") : QString());
    }
    sql += QStringLiteral(
        " FROM changes WHERE serial = ? AND kind <> 'delete' ORDER BY id DESC LIMIT 1");
    return db.prepare(sql);
}

// The changes that take the history from `state` to `book`; gives new serials
// (from `*nextSerial`) to rows that have none. A row carrying a serial the
// history gave but holds as deleted comes back under it (a save taken back).
std::vector<Change> Difference(Book& book, const std::vector<quint64>& fps,
                               const HistoryState& state, bool firstSave, int* nextSerial,
                               const QDate& today, int lateDays, CompanionStatement* latest,
                               bool lateFlags) {
    std::vector<Change> changes;
    if (firstSave) {
        changes.reserve(book.journal.size());
    }
    const int given = state.nextSerial;
    std::vector<bool> seen(size_t(std::max(given, 1)), false);
    for (size_t i = 0; i < book.journal.size(); ++i) {
        const auto row = qsizetype(i);
        const int serial = book.journal.serial(row);
        if (serial > 0 && serial < given && !seen[size_t(serial)]) {
            seen[size_t(serial)] = true;
            if (!state.isLive(serial)) {
                changes.push_back(Change{serial, Kind::Added, false, nullptr, row});
            } else if (fps[i] != state.savedFingerprint[size_t(serial)]) {
                Change ch{serial, Kind::Corrected, false, Before(LatestRecorded(*latest, serial)),
                          row};
                // A correction that moves the date back by more than the days
                // allowed enters the entry late, as a late addition does.
                const int key = book.journal.dateKey(row);
                const std::optional<QDate> was =
                    ch.before ? ParseDateText(ch.before->date) : std::nullopt;
                ch.late = lateFlags && key != 0 && was &&
                          QDate(key / 10000, key / 100 % 100, key % 100).daysTo(*was) > lateDays;
                changes.push_back(std::move(ch));
            }
            continue;
        }
        const int fresh = (*nextSerial)++;
        book.journal.setSerial(row, fresh);
        Change ch{fresh, firstSave ? Kind::Registered : Kind::Added, false, nullptr, row};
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
                Change{int(s), Kind::Deleted, false, Before(LatestRecorded(*latest, int(s))), -1});
        }
    }
    return changes;
}

QString TimeText(const QDateTime& now) {
    return now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODate);
}

QString SystemUser() {
    if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_name != nullptr) {
        return QString::fromLocal8Bit(pw->pw_name);
    }
    return QString::number(::getuid());
}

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
};

void BindAccount(CompanionStatement& q, int at, const std::optional<Account>& a) {
    if (!a) {
        for (int i = 0; i < 6; ++i) {
            q.bindNull(at + i);
        }
        return;
    }
    q.bind(at, a->name);
    q.bind(at + 1, a->class1);
    q.bind(at + 2, a->class2);
    q.bind(at + 3, a->class3);
    q.bind(at + 4, a->code);
    q.bind(at + 5, qint64(a->openingBalance.raw()));
}

// Writes the changes, a save record and the new snapshot (inside the caller's
// transaction).
bool WriteRecording(CompanionStore& db, const Recording& rec, const Book& book,
                    const BookDigest& digest, const QDateTime& now, const HistoryProgress& progress,
                    quint64* orderHash) {
    const QByteArray serialBlob = PackSerials(SerialsOf(book));
    *orderHash = BlobHash(serialBlob);
    const QByteArray hash = ContentHash(digest.packed);
    const QString time = TimeText(now);
    const qint64 origin = rec.unknownOrigin ? 1 : 0;

    CompanionStatement save = db.prepare(
        "INSERT INTO saves (time, entries, content_hash, reconciled, user, host, reverts) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)");
    save.bind(1, time);
    save.bind(2, qint64(book.journal.size()));
    save.bindBlob(3, hash);
    save.bind(4, origin);
    save.bind(5, SystemUser());
    save.bind(6, QSysInfo::machineHostName());
    if (rec.reverts != 0) {
        save.bind(7, rec.reverts);
    } else {
        save.bindNull(7);
    }
    if (!save.run()) {
        return false;
    }
    const qint64 saveId = db.lastInsertId();

    // One statement prepared once and run for every change; every value bound:
    // the texts come from the book and never become part of the SQL.
    QString sql =
        QStringLiteral("INSERT INTO changes (save_id, kind, time, unknown_origin, serial, late");
    for (const char* side : {"b_", "a_"}) {
        for (const char* f : kFieldColumns) {
            sql += QStringLiteral(", ") + QString::fromLatin1(side) + QString::fromLatin1(f);
        }
    }
    sql += QStringLiteral(") VALUES (") + QStringLiteral("?,").repeated(19) + QStringLiteral("?)");
    CompanionStatement insert = db.prepare(sql);
    CompanionStatement fingerprint =
        db.prepare("INSERT OR REPLACE INTO entry_fingerprints (serial, fingerprint) VALUES (?, ?)");
    const QString kinds[] = {KindCode(Kind::Registered), KindCode(Kind::Added),
                             KindCode(Kind::Corrected), KindCode(Kind::Deleted)};
    QString after[7];
    const qint64 total = qint64(rec.changes.size());
    for (size_t n = 0; n < rec.changes.size(); ++n) {
        const Change& ch = rec.changes[n];
        insert.bind(1, saveId);
        insert.bind(2, kinds[int(ch.kind)]);
        insert.bind(3, QStringView());  // the save's time, kept once in its record
        insert.bind(4, origin);
        insert.bind(5, qint64(ch.serial));
        insert.bind(6, ch.late ? 1 : 0);
        for (int i = 0; i < 7; ++i) {
            if (ch.before) {
                insert.bind(7 + i, Field(*ch.before, i));
            } else {
                insert.bindNull(7 + i);
            }
        }
        for (int i = 0; i < 7; ++i) {
            if (ch.after >= 0) {
                after[i] = book.journal.text(ch.after, i);
                insert.bind(14 + i, after[i]);
            } else {
                insert.bindNull(14 + i);
            }
        }
        if (!insert.run()) {
            return false;
        }
        insert.reset();
        if (ch.after >= 0) {
            fingerprint.bind(1, qint64(ch.serial));
            fingerprint.bind(2, qint64(digest.fps[size_t(ch.after)]));
            if (!fingerprint.run()) {
                return false;
            }
            fingerprint.reset();
        }
        if (progress && (n + 1) % 16384 == 0) {
            progress(qint64(n + 1), total);
        }
    }

    if (!rec.accountChanges.empty()) {
        CompanionStatement q = db.prepare(
            "INSERT INTO account_changes (save_id, kind, time, unknown_origin, "
            "b_name, b_class1, b_class2, b_class3, b_code, b_opening, "
            "a_name, a_class1, a_class2, a_class3, a_code, a_opening) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (const AccountChange& ch : rec.accountChanges) {
            q.bind(1, saveId);
            q.bind(2, AccountKindCode(ch.kind));
            q.bind(3, time);
            q.bind(4, origin);
            BindAccount(q, 5, ch.before);
            BindAccount(q, 11, ch.after);
            if (!q.run()) {
                return false;
            }
            q.reset();
        }
    }
    if (!rec.infoChanges.empty()) {
        CompanionStatement q = db.prepare(
            "INSERT INTO info_changes (save_id, time, unknown_origin, field, before, after) "
            "VALUES (?, ?, ?, ?, ?, ?)");
        for (const InfoChange& ch : rec.infoChanges) {
            q.bind(1, saveId);
            q.bind(2, time);
            q.bind(3, origin);
            q.bind(4, QString::fromLatin1(kInfoFields[ch.field]));
            q.bind(5, ch.before);
            q.bind(6, ch.after);
            if (!q.run()) {
                return false;
            }
            q.reset();
        }
    }

    // The snapshot of the last save becomes the one before it.
    qint64 serialsId = 0;
    if (rec.hadSnapshot) {
        if (!db.exec("INSERT OR REPLACE INTO snapshot_before (id, save_id, next_serial, entries, "
                     "content_check, book_check, order_hash, serials_id) "
                     "SELECT 1, coalesce(save_id, 0), next_serial, entries, content_check, "
                     "book_check, order_hash, serials_id FROM snapshot WHERE id = 1")) {
            return false;
        }
        CompanionStatement q = db.prepare("SELECT serials_id FROM snapshot WHERE id = 1");
        if (q.next() && rec.previousOrderHash == *orderHash) {
            serialsId = q.int64(0);
        }
    }
    if (serialsId == 0) {
        // Kept apart from the snapshot, so that a save that moves no entry
        // leaves them alone.
        CompanionStatement q = db.prepare("INSERT INTO serial_orders (serials) VALUES (?)");
        q.bindBlob(1, serialBlob);
        if (!q.run()) {
            return false;
        }
        serialsId = db.lastInsertId();
    }
    CompanionStatement snap = db.prepare(
        "INSERT OR REPLACE INTO snapshot (id, next_serial, entries, content_hash, content_check, "
        "order_hash, book_check, save_id, serials_id) VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?)");
    snap.bind(1, qint64(rec.nextSerial));
    snap.bind(2, qint64(book.journal.size()));
    snap.bindBlob(3, hash);
    snap.bind(4, qint64(digest.contentCheck));
    snap.bind(5, qint64(*orderHash));
    snap.bind(6, qint64(digest.bookCheck));
    snap.bind(7, saveId);
    snap.bind(8, serialsId);
    if (!snap.run() ||
        !db.exec("DELETE FROM serial_orders WHERE id NOT IN (SELECT serials_id FROM snapshot "
                 "UNION ALL SELECT serials_id FROM snapshot_before)")) {
        return false;
    }

    CompanionStatement info = db.prepare(
        "INSERT OR REPLACE INTO snapshot_info (id, company_name, closing_period, fiscal_year) "
        "VALUES (1, ?, ?, ?)");
    info.bind(1, book.company.companyName);
    info.bind(2, book.company.closingPeriod);
    info.bind(3, book.company.fiscalYear);
    if (!info.run() || !db.exec("DELETE FROM snapshot_accounts")) {
        return false;
    }
    CompanionStatement account = db.prepare(
        "INSERT INTO snapshot_accounts (position, name, class1, class2, class3, code, opening) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)");
    for (size_t i = 0; i < book.accounts.size(); ++i) {
        account.bind(1, qint64(i));
        BindAccount(account, 2, book.accounts[i]);
        if (!account.run()) {
            return false;
        }
        account.reset();
    }
    return true;
}

// The save record the file's snapshot belongs to (0: none).
qint64 CurrentSave(CompanionStore& db) {
    CompanionStatement q = db.prepare("SELECT coalesce(save_id, 0) FROM snapshot WHERE id = 1");
    return q.next() ? q.int64(0) : 0;
}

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
            const HistoryProgress& progress, HistorySaveResult* counts, quint64* orderHash) {
    const bool firstSave = !base.present;
    rec.nextSerial = base.nextSerial;
    rec.hadSnapshot = base.present;
    rec.previousOrderHash = base.orderHash;
    CompanionStatement latest = LatestQuery(db);
    rec.changes = Difference(book, digest.fps, base, firstSave, &rec.nextSerial, now.date(),
                             lateDays, &latest, lateFlags);
    if (!db.ok()) {
        return false;
    }
    if (base.bookKnown) {
        rec.accountChanges = AccountDifference(base.accounts, book.accounts);
        rec.infoChanges = InfoDifference(base.company, book.company);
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
    if (!companion && !QFileInfo(bookPath).isFile()) {
        return result;  // a book not in a file yet starts its history when first saved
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

HistorySaveResult RecordSaveIn(const QString& bookPath, Book& book, HistoryState& state,
                               const QDateTime& now, int lateDays,
                               const HistoryProgress& progress) {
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
    if (state.path == path && state.present && !state.gap &&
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
    if (!Record(db, book, digest, *base, rec, now, lateDays, true, progress, &result, &orderHash) ||
        !CommitNoting(db, &lastSave)) {
        const CompanionProblem problem = db.problem();
        RemoveIfMade(db);
        return failed(problem);
    }
    AdoptSaved(state, lastSave, path, book, digest.fps, rec.nextSerial, orderHash);
    return result;
}

}  // namespace

const CompanionModule& HistoryModule() {
    static const CompanionModule module{"history",
                                        {
                                            {kTablesV1, nullptr},
                                            {kTablesV2, &FillFingerprints},
                                        }};
    return module;
}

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
                             const QDateTime& now, int lateDays, const HistoryProgress& progress) {
    const std::vector<int> oldSerials = SerialsOf(book);
    try {
        return RecordSaveIn(bookPath, book, state, now, lateDays, progress);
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
