/*
 * Keeps a log of how vouchers change from one save to the next and reads it back. Recording
 * compares two maps keyed by voucher number and inserts one voucher_change row for each
 * difference, plus the lines of each side that exists; reading rebuilds the same before and after
 * pair from both tables. A side's date column carries its existence: NULL means there was no
 * voucher on that side. Recording opens no transaction and undoes nothing, so after a false result
 * the caller has to roll back.
 */
#include "companion/voucher_history.h"

#include <QSysInfo>
#include <algorithm>

#include "companion/history_store.h"
#include "companion/history_writer.h"
#include "companion/voucher_records.h"

namespace {

// These codes are stored in the kind column. Changing one would make KindOf reject the rows
// already written with it, and ReadVoucherChanges would then pass over them.
const char* KindCode(VoucherHistoryChange::Kind kind) {
    switch (kind) {
        case VoucherHistoryChange::Kind::Registered:
            return "register";
        case VoucherHistoryChange::Kind::Added:
            return "add";
        case VoucherHistoryChange::Kind::Corrected:
            return "correct";
        case VoucherHistoryChange::Kind::Deleted:
            break;
    }
    return "delete";
}

// Inverse of KindCode, found by trying each kind, so the spelling lives in one place. A new kind
// has to be added to this list too, or its rows are skipped on reading.
std::optional<VoucherHistoryChange::Kind> KindOf(const QString& code) {
    using Kind = VoucherHistoryChange::Kind;
    for (const Kind k : {Kind::Registered, Kind::Added, Kind::Corrected, Kind::Deleted}) {
        if (code == QLatin1String(KindCode(k))) {
            return k;
        }
    }
    return std::nullopt;
}

// Amounts are compared as text, so "1,000" changed to "1000" counts as a correction. The sizes
// must be compared first: std::equal gets no end for the second range and would run past a shorter
// one.
bool SameVoucher(const Voucher& a, const Voucher& b) {
    const auto same = [](const VoucherLine& x, const VoucherLine& y) {
        return x.debitAccount == y.debitAccount && x.debitAmount == y.debitAmount &&
               x.creditAccount == y.creditAccount && x.creditAmount == y.creditAmount &&
               x.description == y.description;
    };
    return a.date == b.date && a.lines.size() == b.lines.size() &&
           std::equal(a.lines.begin(), a.lines.end(), b.lines.begin(), same);
}

}  // namespace

const std::vector<const char*>& VoucherHistoryTables() {
    static const std::vector<const char*> tables = {
        // One row a voucher's change; its save in the change history, when
        // that recorded one at the same moment, links the two.
        "CREATE TABLE voucher_change (id INTEGER PRIMARY KEY, number INTEGER NOT NULL,"
        " kind TEXT NOT NULL, time TEXT NOT NULL, user TEXT, host TEXT, save_id INTEGER,"
        " b_date TEXT, a_date TEXT)",
        // Its lines: side 0 before the change, 1 after it.
        "CREATE TABLE voucher_change_line (change_id INTEGER NOT NULL, side INTEGER NOT NULL,"
        " line INTEGER NOT NULL, debit_account TEXT NOT NULL, debit_amount TEXT NOT NULL,"
        " credit_account TEXT NOT NULL, credit_amount TEXT NOT NULL,"
        " description TEXT NOT NULL, PRIMARY KEY (change_id, side, line))",
    };
    return tables;
}

std::vector<VoucherLine> ShownVoucherLines(const Voucher& voucher) {
    std::vector<VoucherLine> shown;
    for (const VoucherLine& line : voucher.lines) {
        if (!(line.debitAccount.isEmpty() && line.debitAmount.isEmpty() &&
              line.creditAccount.isEmpty() && line.creditAmount.isEmpty() &&
              line.description.isEmpty())) {
            shown.push_back(line);
        }
    }
    return shown;
}

bool RecordVoucherChanges(CompanionStore& db, const std::map<int, Voucher>& before,
                          const std::map<int, Voucher>& after, const QDateTime& now,
                          bool registering) {
    using Kind = VoucherHistoryChange::Kind;
    // The same text is stored with each change and looked up in saves.time, so the link is found
    // only when both saves were given the same moment.
    const QString time = history_db::TimeText(now);
    qint64 saveId = 0;
    if (db.moduleVersion(HistoryModule().name) >= 2) {
        CompanionStatement save = db.prepare("SELECT max(id) FROM saves WHERE time = ?");
        save.bind(1, time);
        // An aggregate query returns a row even when nothing matches, with NULL in it, so the NULL
        // test is what leaves saveId at 0.
        if (save.next() && !save.isNull(0)) {
            saveId = save.int64(0);
        }
        if (save.failed()) {
            return false;
        }
    }
    CompanionStatement change = db.prepare(
        "INSERT INTO voucher_change (number, kind, time, user, host, save_id, b_date, a_date)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    CompanionStatement line = db.prepare(
        "INSERT INTO voucher_change_line (change_id, side, line, debit_account, debit_amount,"
        " credit_account, credit_amount, description) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    const QString user = history_db::SystemUser();
    const QString host = QSysInfo::machineHostName();
    // Writes one change and its lines, reusing the two prepared statements. A null `was` or `is`
    // stands for a side that does not exist.
    auto record = [&](int number, Kind kind, const Voucher* was, const Voucher* is) {
        change.reset();
        change.bind(1, qint64(number));
        change.bind(2, QString::fromLatin1(KindCode(kind)));
        change.bind(3, time);
        change.bind(4, user);
        change.bind(5, host);
        if (saveId != 0) {
            change.bind(6, saveId);
        } else {
            change.bindNull(6);
        }
        // Side 0 binds b_date (7) and side 1 binds a_date (8).
        for (int side = 0; side < 2; ++side) {
            const Voucher* v = side == 0 ? was : is;
            if (v != nullptr) {
                change.bind(7 + side, v->date);
            } else {
                change.bindNull(7 + side);
            }
        }
        if (!change.run()) {
            return false;
        }
        // Taken before any line is inserted, because those inserts move the last insert id on.
        const qint64 id = db.lastInsertId();
        for (int side = 0; side < 2; ++side) {
            const Voucher* v = side == 0 ? was : is;
            if (v == nullptr) {
                continue;
            }
            const std::vector<VoucherLine> lines = ShownVoucherLines(*v);
            for (size_t l = 0; l < lines.size(); ++l) {
                line.reset();
                line.bind(1, id);
                line.bind(2, qint64(side));
                line.bind(3, qint64(l + 1));
                line.bind(4, lines[l].debitAccount);
                line.bind(5, lines[l].debitAmount);
                line.bind(6, lines[l].creditAccount);
                line.bind(7, lines[l].creditAmount);
                line.bind(8, lines[l].description);
                if (!line.run()) {
                    return false;
                }
            }
        }
        return true;
    };
    // Additions and corrections come first in number order, deletions after them. Going from {1,
    // 2} to {2 edited, 3} records 2 corrected, 3 added, 1 deleted; an unchanged voucher records
    // nothing.
    for (const auto& [number, voucher] : after) {
        const auto was = before.find(number);
        if (was == before.end()) {
            if (!record(number, registering ? Kind::Registered : Kind::Added, nullptr, &voucher)) {
                return false;
            }
        } else if (!SameVoucher(was->second, voucher) &&
                   !record(number, Kind::Corrected, &was->second, &voucher)) {
            return false;
        }
    }
    for (const auto& [number, voucher] : before) {
        if (after.count(number) == 0 && !record(number, Kind::Deleted, &voucher, nullptr)) {
            return false;
        }
    }
    return true;
}

bool ReadVoucherChanges(CompanionStore& db, std::vector<VoucherHistoryChange>* out) {
    // The history tables arrive with version 2 of the module, so an older companion has nothing to
    // query.
    if (db.moduleVersion(VoucherModule().name) < 2) {
        return db.ok();
    }
    // Holds positions in `out` rather than pointers, since push_back may move the elements. `out`
    // is not cleared: changes are appended after whatever it already holds.
    std::map<qint64, size_t> byId;
    CompanionStatement changes = db.prepare(
        "SELECT id, number, kind, time, user, host, save_id, b_date, a_date FROM voucher_change"
        " ORDER BY id");
    while (changes.next()) {
        const std::optional<VoucherHistoryChange::Kind> kind = KindOf(changes.text(2));
        if (!kind) {
            continue;  // not one this program writes
        }
        VoucherHistoryChange c;
        c.kind = *kind;
        c.number = int(changes.int64(1));
        c.time = QDateTime::fromString(changes.text(3), Qt::ISODate);
        const QString host = changes.text(5);
        c.user = host.isEmpty() ? changes.text(4) : changes.text(4) + u'@' + host;
        c.saveId = changes.isNull(6) ? 0 : changes.int64(6);
        // A date that is not NULL creates the side, still without lines; the second query fills
        // them in.
        if (!changes.isNull(7)) {
            c.before = Voucher{changes.text(7), {}};
        }
        if (!changes.isNull(8)) {
            c.after = Voucher{changes.text(8), {}};
        }
        byId[changes.int64(0)] = out->size();
        out->push_back(std::move(c));
    }
    if (changes.failed()) {
        return false;
    }
    // The ordering puts each side's lines in sequence, so appending them is enough.
    CompanionStatement lines = db.prepare(
        "SELECT change_id, side, debit_account, debit_amount, credit_account, credit_amount,"
        " description FROM voucher_change_line ORDER BY change_id, side, line");
    while (lines.next()) {
        const auto it = byId.find(lines.int64(0));
        // Lines of a change skipped above for its kind have no entry here.
        if (it == byId.end()) {
            continue;
        }
        VoucherHistoryChange& c = (*out)[it->second];
        std::optional<Voucher>& side = lines.int64(1) == 0 ? c.before : c.after;
        if (side) {
            side->lines.push_back(
                {lines.text(2), lines.text(3), lines.text(4), lines.text(5), lines.text(6)});
        }
    }
    return !lines.failed();
}
