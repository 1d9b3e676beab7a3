#include "companion/history_records.h"

#include "companion/companion_store.h"
#include "companion/entry_fingerprint.h"
#include "companion/history_store.h"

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

}  // namespace

const CompanionModule& HistoryModule() {
    static const CompanionModule module{"history",
                                        {
                                            {kTablesV1, nullptr},
                                            {kTablesV2, &FillFingerprints},
                                        }};
    return module;
}
