#include "companion/history_snapshot.h"

#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <limits>
#include <thread>

#include "companion/entry_fingerprint.h"

namespace history_db {

namespace {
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

}  // namespace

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

qint64 CurrentSave(CompanionStore& db) {
    CompanionStatement q = db.prepare("SELECT coalesce(save_id, 0) FROM snapshot WHERE id = 1");
    return q.next() ? q.int64(0) : 0;
}

}  // namespace history_db
