/*
 * Stores in the companion which voucher number each journal row belongs to, by the row's serial,
 * and the lines of vouchers entered as such. Loading turns the stored numbers into registry ids on
 * the rows, checks kept lines against the rows they produced, and gives every remaining row a
 * number of its own. It also leaves in VoucherCompanionState a picture of what the file held;
 * saving compares the book with that picture and writes only the differences, or rewrites
 * everything when the file is a different one. The state must therefore travel from load to save,
 * and a failed load marks it unreadable, which blocks saving.
 */
#include "companion/voucher_records.h"

#include <QFileInfo>
#include <algorithm>
#include <unordered_map>

#include "companion/voucher_history.h"

namespace {

const std::vector<const char*> kTablesV1 = {
    // The series of 伝票番号 given out: one row.
    "CREATE TABLE voucher_series (id INTEGER PRIMARY KEY CHECK (id = 1),"
    " last_number INTEGER NOT NULL)",
    // Every row of the book by its serial, with the voucher it belongs to.
    "CREATE TABLE voucher_row (serial INTEGER PRIMARY KEY, number INTEGER NOT NULL)",
    "CREATE INDEX voucher_row_number ON voucher_row (number)",
    // Vouchers entered as such: their date and lines as typed.
    "CREATE TABLE voucher (number INTEGER PRIMARY KEY, date TEXT NOT NULL)",
    "CREATE TABLE voucher_line (number INTEGER NOT NULL, line INTEGER NOT NULL,"
    " debit_account TEXT NOT NULL, debit_amount TEXT NOT NULL,"
    " credit_account TEXT NOT NULL, credit_amount TEXT NOT NULL,"
    " description TEXT NOT NULL, PRIMARY KEY (number, line))",
};

bool SameLine(const VoucherLine& a, const VoucherLine& b) {
    return a.debitAccount == b.debitAccount && a.debitAmount == b.debitAmount &&
           a.creditAccount == b.creditAccount && a.creditAmount == b.creditAmount &&
           a.description == b.description;
}

// Decides whether a save can leave a stored voucher alone. Empty lines count, since they are
// stored too.
bool SameVoucher(const Voucher& a, const Voucher& b) {
    return a.date == b.date && a.lines.size() == b.lines.size() &&
           std::equal(a.lines.begin(), a.lines.end(), b.lines.begin(), SameLine);
}

const QString kNotRead = QStringLiteral("伝票番号と振替伝票の記録を読めませんでした。");
const QString kNotWritten =
    QStringLiteral("この保存の伝票番号と振替伝票の記録は書き込まれていません。");

// A failure without a stated problem is reported as Other, so a failed result never carries None.
VoucherLoadResult LoadFailed(CompanionProblem problem) {
    VoucherLoadResult result;
    result.ok = false;
    result.problem = problem == CompanionProblem::None ? CompanionProblem::Other : problem;
    result.message = kNotRead + CompanionProblemText(result.problem);
    return result;
}

// numberBySerial is indexed by serial, with 0 for a serial that has no number. `lines` holds whole
// vouchers, date included, by voucher number.
struct StoredVouchers {
    int lastNumber = 0;
    std::vector<int> numberBySerial;
    std::map<int, Voucher> lines;
};

// Fills `out` from the four tables. On false it may be partly filled, so the caller must discard
// it.
bool ReadStored(CompanionStore& db, StoredVouchers& out) {
    CompanionStatement series = db.prepare("SELECT last_number FROM voucher_series WHERE id = 1");
    if (series.next()) {
        out.lastNumber = int(series.int64(0));
    }
    if (series.failed()) {
        return false;
    }
    CompanionStatement rows = db.prepare("SELECT serial, number FROM voucher_row");
    while (rows.next()) {
        const qint64 serial = rows.int64(0);
        const int number = int(rows.int64(1));
        // Serials are ints in the book, hence the upper limit of 2147483647. The lower limits keep
        // 0 free to mean "none".
        if (serial <= 0 || serial > (qint64(1) << 31) - 1 || number <= 0) {
            continue;  // not one of ours: such a row is numbered anew
        }
        // Rows come in no stated order, so the vector grows only when needed: serial 5 makes it
        // six entries long, and a later serial 3 fits without a resize.
        if (size_t(serial) >= out.numberBySerial.size()) {
            out.numberBySerial.resize(size_t(serial) + 1, 0);
        }
        out.numberBySerial[size_t(serial)] = number;
        // A number in use counts as given out even if the series row is behind: a series of 7 with
        // a row numbered 9 gives 9.
        out.lastNumber = std::max(out.lastNumber, number);
    }
    if (rows.failed()) {
        return false;
    }
    CompanionStatement vouchers = db.prepare("SELECT number, date FROM voucher");
    while (vouchers.next()) {
        out.lines[int(vouchers.int64(0))].date = vouchers.text(1);
    }
    if (vouchers.failed()) {
        return false;
    }
    CompanionStatement lines = db.prepare(
        "SELECT number, debit_account, debit_amount, credit_account, credit_amount, description"
        " FROM voucher_line ORDER BY number, line");
    while (lines.next()) {
        const auto it = out.lines.find(int(lines.int64(0)));
        // A line whose number has no row in the voucher table is ignored.
        if (it == out.lines.end()) {
            continue;
        }
        it->second.lines.push_back(
            {lines.text(1), lines.text(2), lines.text(3), lines.text(4), lines.text(5)});
    }
    return !lines.failed();
}

// A value per 伝票番号: a plain table when the numbers are what a book of this
// size gives out, a hash for the numbers of a damaged file.
class PerNumber {
  public:
    // With 1,000 rows the table is used up to number 1,052,576 (4 × 1,000 + 1,048,576). Beyond
    // that a single huge number would demand a huge allocation, so the hash takes over.
    PerNumber(int lastNumber, qsizetype rows) {
        if (lastNumber >= 0 && qint64(lastNumber) <= 4 * qint64(rows) + (1 << 20)) {
            table_.assign(size_t(lastNumber) + 1, 0);
        } else {
            hash_.reserve(size_t(rows));
        }
    }
    // An empty table_ means the hash is in use; the table always has at least one entry, even for
    // lastNumber 0. The table is indexed without a bounds check, so `number` must lie between 0
    // and lastNumber, which ReadStored ensures by raising lastNumber to each number it keeps.
    int& operator[](int number) { return table_.empty() ? hash_[number] : table_[size_t(number)]; }
    void clear() {
        // Zeroes the entries rather than emptying the vector, because an empty table_ would switch
        // operator[] to the hash.
        std::fill(table_.begin(), table_.end(), 0);
        for (auto& entry : hash_) {
            entry.second = 0;
        }
    }

  private:
    std::vector<int> table_;
    std::unordered_map<int, int> hash_;
};

}  // namespace

// Returns the stored numbers indexed by serial, 0 where there is none. Every failure gives an
// empty vector, so callers cannot tell an unreadable companion from one without vouchers.
std::vector<int> StoredVoucherNumbers(const QString& bookPath) {
    const QString path = CompanionPathFor(bookPath);
    if (!QFileInfo(path).isFile()) {
        return {};
    }
    try {
        CompanionStore db(path, CompanionStore::Access::Read);
        const int version = db.ok() ? db.moduleVersion(VoucherModule().name) : 0;
        StoredVouchers stored;
        if (!db.ok() || version == 0 || version > VoucherModule().version() ||
            !ReadStored(db, stored)) {
            return {};
        }
        // A member of a local is not moved implicitly on return, so without std::move the vector
        // would be copied.
        return std::move(stored.numberBySerial);
    } catch (const std::exception&) {
        return {};
    }
}

QString UnmatchedVoucherNote() {
    return QStringLiteral(
        "この伝票の行は記録された振替伝票と一致しません（別のプログラムで変更された"
        "可能性があります）。行ごとの仕訳として表示し、金額は各行のとおりに集計しています。");
}

// Gives each row whose id has no number a voucher of its own and returns how many it numbered. The
// registry must already know the highest number given out, or takeNumber could hand out one in
// use.
int NumberLooseRows(Book& book, VoucherRegistry& registry) {
    int numbered = 0;
    const qsizetype n = qsizetype(book.journal.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (registry.numberOf(book.journal.voucher(i)) == 0) {
            book.journal.setVoucher(i, registry.addRow(registry.takeNumber()));
            ++numbered;
        }
    }
    return numbered;
}

VoucherLoadResult LoadVoucherRecords(const QString& bookPath, Book& book, VoucherRegistry& registry,
                                     VoucherCompanionState& state) {
    registry.clear();
    state = VoucherCompanionState{};
    const qsizetype n = qsizetype(book.journal.size());
    // Ids left on the rows by an earlier load mean nothing to the cleared registry. Resetting them
    // to 0 also lets NumberLooseRows recognise the rows that get no stored number.
    for (qsizetype i = 0; i < n; ++i) {
        book.journal.setVoucher(i, 0);
    }
    VoucherLoadResult result;
    StoredVouchers stored;
    const QString path = CompanionPathFor(bookPath);
    // A missing companion is no failure: the result stays ok and state.path stays empty, so the
    // next save treats the file as new and writes everything.
    if (!bookPath.isEmpty() && QFileInfo(path).isFile()) {
        try {
            CompanionStore db(path, CompanionStore::Access::Read);
            const int version = db.ok() ? db.moduleVersion(VoucherModule().name) : 0;
            if (!db.ok()) {
                result = LoadFailed(db.problem());
            } else if (version > VoucherModule().version()) {
                result = LoadFailed(CompanionProblem::NewerVersion);
            } else if (version > 0 && !ReadStored(db, stored)) {
                result = LoadFailed(db.problem());
                // Drops a partial read, so that no row gets a number from half a record; all rows
                // are then numbered anew.
                stored = StoredVouchers{};
            } else {
                state.path = path;
            }
        } catch (const std::exception&) {
            result = LoadFailed(CompanionProblem::Damaged);
            stored = StoredVouchers{};
        }
    }
    // Has to come before NumberLooseRows, so that new numbers start after the stored ones.
    registry.raiseNumbersTo(stored.lastNumber);

    // The stored number of each row; rows are gathered only for numbers that
    // keep lines or are shared (a million vouchers of one row cost no list each).
    std::vector<int> numberOfRow(size_t(n), 0);
    PerNumber rowCount(stored.lastNumber, n);
    for (qsizetype i = 0; i < n; ++i) {
        const int serial = book.journal.serial(i);
        // A row without a serial, or with one the companion never stored, keeps 0 here and is
        // numbered as a loose row at the end.
        if (serial > 0 && size_t(serial) < stored.numberBySerial.size()) {
            const int number = stored.numberBySerial[size_t(serial)];
            if (number > 0) {
                numberOfRow[size_t(i)] = number;
                ++rowCount[number];
            }
        }
    }
    std::unordered_map<int, std::vector<qsizetype>> rowsByNumber;
    for (qsizetype i = 0; i < n; ++i) {
        const int number = numberOfRow[size_t(i)];
        if (number != 0 && (rowCount[number] > 1 || stored.lines.count(number) != 0)) {
            rowsByNumber[number].push_back(i);
        }
    }
    // The count's entries now serve as the numbers' ids (0: none yet).
    rowCount.clear();
    // The first row of a number creates its registry entry and the later ones share the id. For
    // rows numbered 4, 4, 5 with lines kept for 4, the first adds the voucher, the second reuses
    // its id and the third gets a plain row entry.
    for (qsizetype i = 0; i < n; ++i) {
        const int number = numberOfRow[size_t(i)];
        if (number == 0) {
            continue;
        }
        int& id = rowCount[number];
        if (id == 0) {
            const auto kept = stored.lines.find(number);
            const auto rows = rowsByNumber.find(number);
            // `rows` is valid in this branch: a number with kept lines had its rows gathered above
            // however few they are.
            if (kept != stored.lines.end()) {
                VoucherRecord record{number, kept->second};
                // Compared before the record is moved into the registry.
                const bool matches = VoucherRowsMatch(book, record, rows->second);
                id = registry.add(std::move(record));
                if (!matches) {
                    registry.markUnmatched(id);
                    ++result.unmatched;
                }
            } else {
                id = registry.addRow(number);
                // Several rows under a number that keeps no lines: not ours.
                if (rows != rowsByNumber.end()) {
                    registry.markUnmatched(id);
                    ++result.unmatched;
                }
            }
        }
        book.journal.setVoucher(i, id);
    }
    // A kept voucher none of whose rows is left was deleted elsewhere: its
    // number stays given (the series holds it).
    result.numbered = NumberLooseRows(book, registry);
    // Only on success, so that the message of a failed load is not overwritten.
    if (result.ok && result.unmatched > 0) {
        result.message = QStringLiteral(
                             "振替伝票%1件の行が記録と一致しません（帳簿が別のプログラムで"
                             "変更された可能性があります）。これらは行ごとの仕訳として表示します。")
                             .arg(result.unmatched);
    }
    state.unreadable = !result.ok;
    // Moved out last, because the code above still reads `stored`. After a failure only the
    // unreadable flag is set.
    if (result.ok) {
        state.numberBySerial = std::move(stored.numberBySerial);
        state.linesByNumber = std::move(stored.lines);
        state.lastNumber = stored.lastNumber;
    }
    return result;
}

namespace {

VoucherSaveResult SaveFailed(CompanionProblem problem) {
    VoucherSaveResult result;
    result.ok = false;
    result.problem = problem == CompanionProblem::None ? CompanionProblem::Other : problem;
    result.message = kNotWritten + CompanionProblemText(result.problem);
    return result;
}

// `recorded`: the vouchers the companion held before this save, against which
// the vouchers' history records what changed; `registering` when it held none.
bool WriteChanges(CompanionStore& db, const Book& book, const VoucherRegistry& registry,
                  const VoucherCompanionState& old, bool whole, VoucherCompanionState& now,
                  const std::map<int, Voucher>& recorded, bool registering, const QDateTime& time) {
    // Empties the four current tables but not the voucher history, which has to outlive a full
    // rewrite.
    if (whole) {
        for (const char* sql : {"DELETE FROM voucher_row", "DELETE FROM voucher",
                                "DELETE FROM voucher_line", "DELETE FROM voucher_series"}) {
            if (!db.exec(sql)) {
                return false;
            }
        }
    }
    // Rows: the number of each live serial; serials gone are removed.
    const qsizetype n = qsizetype(book.journal.size());
    int maxSerial = 0;
    for (qsizetype i = 0; i < n; ++i) {
        maxSerial = std::max(maxSerial, book.journal.serial(i));
    }
    // Sized for the highest serial: serials 3 and 7 give eight entries, with 0 for those not in
    // the book.
    now.numberBySerial.assign(size_t(maxSerial) + 1, 0);
    for (qsizetype i = 0; i < n; ++i) {
        const int serial = book.journal.serial(i);
        if (serial > 0) {
            now.numberBySerial[size_t(serial)] = registry.numberOf(book.journal.voucher(i));
        }
    }
    CompanionStatement upsert =
        db.prepare("INSERT OR REPLACE INTO voucher_row (serial, number) VALUES (?, ?)");
    CompanionStatement drop = db.prepare("DELETE FROM voucher_row WHERE serial = ?");
    // Spans both vectors, so serials past the end of the new one are still seen and dropped.
    const size_t span = std::max(now.numberBySerial.size(), old.numberBySerial.size());
    for (size_t s = 1; s < span; ++s) {
        // After a full rewrite nothing is stored, so every old value counts as 0. Otherwise, old
        // numbers 4, 4, 5 for serials 1 to 3 against new 4, 6 leave serial 1 alone, replace 2 and
        // delete 3.
        const int was = whole || s >= old.numberBySerial.size() ? 0 : old.numberBySerial[s];
        const int is = s < now.numberBySerial.size() ? now.numberBySerial[s] : 0;
        if (was == is) {
            continue;
        }
        CompanionStatement& st = is != 0 ? upsert : drop;
        st.reset();
        st.bind(1, qint64(s));
        if (is != 0) {
            st.bind(2, qint64(is));
        }
        if (!st.run()) {
            return false;
        }
    }
    // Lines kept, by number (an unmatched voucher's too: its rows may be put
    // right again, and its lines say what was entered).
    for (const auto& [id, record] : registry.records()) {
        if (record.number > 0) {
            now.linesByNumber[record.number] = record.entered;
        }
    }
    // `recorded` is held in memory, so the comparison still works when the tables were emptied
    // above.
    if (!RecordVoucherChanges(db, recorded, now.linesByNumber, time, registering)) {
        return false;
    }
    CompanionStatement dropVoucher = db.prepare("DELETE FROM voucher WHERE number = ?");
    CompanionStatement dropLines = db.prepare("DELETE FROM voucher_line WHERE number = ?");
    CompanionStatement putVoucher = db.prepare("INSERT INTO voucher (number, date) VALUES (?, ?)");
    CompanionStatement putLine = db.prepare(
        "INSERT INTO voucher_line (number, line, debit_account, debit_amount, credit_account,"
        " credit_amount, description) VALUES (?, ?, ?, ?, ?, ?, ?)");
    auto removeVoucher = [&](int number) {
        for (CompanionStatement* st : {&dropVoucher, &dropLines}) {
            st->reset();
            st->bind(1, qint64(number));
            if (!st->run()) {
                return false;
            }
        }
        return true;
    };
    // Removes vouchers that are no longer kept. A full rewrite has already emptied the tables.
    if (!whole) {
        for (const auto& entry : old.linesByNumber) {
            if (now.linesByNumber.count(entry.first) == 0 && !removeVoucher(entry.first)) {
                return false;
            }
        }
    }
    for (const auto& [number, voucher] : now.linesByNumber) {
        const auto was = old.linesByNumber.find(number);
        if (!whole && was != old.linesByNumber.end() && SameVoucher(was->second, voucher)) {
            continue;
        }
        // The inserts below are plain ones, so the old rows must go first or the primary keys
        // would collide. Removing the lines as well keeps a shortened voucher from retaining its
        // old last lines.
        if (!whole && was != old.linesByNumber.end() && !removeVoucher(number)) {
            return false;
        }
        putVoucher.reset();
        putVoucher.bind(1, qint64(number));
        putVoucher.bind(2, voucher.date);
        if (!putVoucher.run()) {
            return false;
        }
        for (size_t l = 0; l < voucher.lines.size(); ++l) {
            const VoucherLine& line = voucher.lines[l];
            putLine.reset();
            putLine.bind(1, qint64(number));
            // Counted from 0 with empty lines included, unlike the history's numbering, so the
            // voucher loads again with the same lines.
            putLine.bind(2, qint64(l));
            putLine.bind(3, line.debitAccount);
            putLine.bind(4, line.debitAmount);
            putLine.bind(5, line.creditAccount);
            putLine.bind(6, line.creditAmount);
            putLine.bind(7, line.description);
            if (!putLine.run()) {
                return false;
            }
        }
    }
    // Never goes down: when voucher 12 was the last and is deleted, 12 stays recorded and the next
    // one is 13.
    now.lastNumber = std::max(old.lastNumber, registry.lastNumber());
    // A full rewrite deleted the series row, so it is written again even if the number is
    // unchanged.
    if (whole || now.lastNumber != old.lastNumber) {
        CompanionStatement series =
            db.prepare("INSERT OR REPLACE INTO voucher_series (id, last_number) VALUES (1, ?)");
        series.bind(1, qint64(now.lastNumber));
        if (!series.run()) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Writes the vouchers in one transaction. `state` must be the one the last load or save left
// behind, since it decides what counts as changed.
VoucherSaveResult SaveVoucherRecords(const QString& bookPath, const Book& book,
                                     const VoucherRegistry& registry, VoucherCompanionState& state,
                                     const QDateTime& now) {
    const QString path = CompanionPathFor(bookPath);
    if (state.unreadable) {
        VoucherSaveResult result;
        result.ok = false;
        result.message = kNotWritten + QStringLiteral(
                                           "開いたときに読めなかった記録を上書きしないためです。"
                                           "帳簿を開き直すと記録されます。");
        return result;
    }
    try {
        CompanionStore db(path, CompanionStore::Access::Write, bookPath);
        // The transaction begins before the migration, so new tables and their contents are
        // committed together. The migration also ensures the tables exist for ReadStored below.
        if (!db.ok() || !db.begin() || !db.migrate(VoucherModule())) {
            return SaveFailed(db.problem());
        }
        // Another file than last time (saved under a new name, a companion
        // made anew): what it holds is not what `state` remembers.
        const bool whole = state.path != path;
        // For a different file `old` starts empty, so everything is written. Only its last number
        // is carried over, which keeps the series from falling back.
        VoucherCompanionState old = whole ? VoucherCompanionState{} : state;
        StoredVouchers stored;
        if (whole) {
            if (!ReadStored(db, stored)) {
                db.rollback();
                return SaveFailed(db.problem());
            }
            old.lastNumber = stored.lastNumber;
        }
        // A companion that never held a voucher registers them, as the
        // change history registers the rows of its first save.
        const bool registering = whole && stored.lastNumber == 0 && stored.lines.empty() &&
                                 stored.numberBySerial.empty();
        VoucherCompanionState next;
        next.path = path;
        if (!WriteChanges(db, book, registry, old, whole, next,
                          whole ? stored.lines : old.linesByNumber, registering, now) ||
            !db.commit()) {
            // Read before the rollback, so that the rollback cannot replace the cause reported to
            // the user.
            const CompanionProblem problem = db.problem();
            db.rollback();
            return SaveFailed(problem);
        }
        // Replaced only after the commit. After a failed save `state` still describes the earlier
        // contents, and the next attempt compares against those.
        state = std::move(next);
        return {};
    } catch (const std::exception&) {
        return SaveFailed(CompanionProblem::Damaged);
    }
}

// The entries are the module's versions in order: the first creates the current tables, the second
// the history's. Version checks on loading and in ReadVoucherChanges depend on this order, so a
// new step belongs at the end.
const CompanionModule& VoucherModule() {
    static const CompanionModule module{"vouchers",
                                        {{kTablesV1, nullptr}, {VoucherHistoryTables(), nullptr}}};
    return module;
}
