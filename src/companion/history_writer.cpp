/*
 * Writes one record of the history into an open store: first the row in `saves`, whose id then
 * ties every changed entry, account and information field to that save. The current snapshot is
 * next moved to `snapshot_before` and replaced, so the last two states of the book stay
 * comparable. The basic information and accounts are rewritten only when the recording says they
 * differ. The order of these steps matters, because later statements use ids and rows made by
 * earlier ones. The first failing statement ends the work with false, and what was written until
 * then is left to the caller's transaction to undo.
 */
#include "companion/history_writer.h"

#include <pwd.h>
#include <unistd.h>
#include <QSysInfo>

#include "companion/entry_fingerprint.h"

namespace history_db {

// Converting to the moment's own offset changes no clock time, but makes Qt print the offset,
// which it leaves out for a plain local time. 09:30 in a zone nine hours ahead becomes
// "…T09:30:00+09:00".
QString TimeText(const QDateTime& now) {
    return now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODate);
}

// Takes the real user id's login name, or the id in digits when the system has no entry for it, so
// the record always names someone.
QString SystemUser() {
    if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_name != nullptr) {
        return QString::fromLocal8Bit(pw->pw_name);
    }
    return QString::number(::getuid());
}

namespace {

// Fills six consecutive placeholders starting at `at`, in the column order name, three classes,
// code, opening balance. A missing account sets all six to null, so nothing from the row bound
// before can remain. The change rows call it at 5 and 11 for the two sides, the snapshot rows at
// 2.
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

}  // namespace

// The book's rows must already carry their final serials, and `digest` must come from this same
// book, since its fingerprints are looked up by journal row. `*orderHash` is set before anything
// is written, so it has a value even when false is returned.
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
    // Null rather than 0 marks a save that takes nothing back.
    if (rec.reverts != 0) {
        save.bind(7, rec.reverts);
    } else {
        save.bindNull(7);
    }
    if (!save.run()) {
        return false;
    }
    // Must be read before the next insert, which would replace it with its own id.
    const qint64 saveId = db.lastInsertId();

    // One statement prepared once and run for every change; every value bound:
    // the texts come from the book and never become part of the SQL.
    QString sql =
        QStringLiteral("INSERT INTO changes (save_id, kind, time, unknown_origin, serial, late");
    // Gives seven "b_" columns, then seven "a_" columns. With the six fixed ones that makes 20,
    // matching the 19 repeated marks plus the last, and the binds at 7 to 13 and 14 to 20 below.
    for (const char* side : {"b_", "a_"}) {
        for (const char* f : kFieldColumns) {
            sql += QStringLiteral(", ") + QString::fromLatin1(side) + QString::fromLatin1(f);
        }
    }
    sql += QStringLiteral(") VALUES (") + QStringLiteral("?,").repeated(19) + QStringLiteral("?)");
    CompanionStatement insert = db.prepare(sql);
    CompanionStatement fingerprint =
        db.prepare("INSERT OR REPLACE INTO entry_fingerprints (serial, fingerprint) VALUES (?, ?)");
    // Indexed by the numeric value of a change's kind, so the order here has to follow the enum's.
    // Built once instead of for every change.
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
            // `after` is a row of the journal; a negative value means the entry is no longer
            // there. Its "a_" columns are then null, and no fingerprint is stored for it further
            // down.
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
            // Replaces the fingerprint kept under the same serial, so a corrected entry has one
            // row holding its newest value.
            fingerprint.bind(1, qint64(ch.serial));
            fingerprint.bind(2, qint64(digest.fps[size_t(ch.after)]));
            if (!fingerprint.run()) {
                return false;
            }
            fingerprint.reset();
        }
        // Reports after each full 16384 changes: with 40000 changes it is called at 16384 and
        // 32768, and not at the end.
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
            // `field` is used as an index only when no setting name is given, and must then be a
            // valid position in `kInfoFields`.
            q.bind(4,
                   ch.setting.isEmpty() ? QString::fromLatin1(kInfoFields[ch.field]) : ch.setting);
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
    // Has to run before the snapshot is replaced below, as it copies the row that is about to be
    // overwritten.
    if (rec.hadSnapshot) {
        if (!db.exec("INSERT OR REPLACE INTO snapshot_before (id, save_id, next_serial, entries, "
                     "content_check, book_check, order_hash, serials_id) "
                     "SELECT 1, coalesce(save_id, 0), next_serial, entries, content_check, "
                     "book_check, order_hash, serials_id FROM snapshot WHERE id = 1")) {
            return false;
        }
        CompanionStatement q = db.prepare("SELECT serials_id FROM snapshot WHERE id = 1");
        // An unchanged order hash means the same serials in the same order, so the new snapshot
        // can point to the stored list. Otherwise the id stays 0, which asks for a new list.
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
    // Lists of serials that neither snapshot points to are dropped, and only after the new
    // snapshot is in place, or the list just added would go too. If the snapshots used lists 4 and
    // 5 and this save added 6, they now use 5 and 6, and 4 is deleted.
    if (!snap.run() ||
        !db.exec("DELETE FROM serial_orders WHERE id NOT IN (SELECT serials_id FROM snapshot "
                 "UNION ALL SELECT serials_id FROM snapshot_before)")) {
        return false;
    }

    // The information and accounts kept from an earlier record still hold, so they stay untouched.
    if (!rec.bookChanged) {
        return true;
    }
    CompanionStatement info = db.prepare(
        "INSERT OR REPLACE INTO snapshot_info (id, company_name, closing_period, fiscal_year) "
        "VALUES (1, ?, ?, ?)");
    info.bind(1, book.company.companyName);
    info.bind(2, book.company.closingPeriod);
    info.bind(3, book.company.fiscalYear);
    // All account rows go first, since a book with fewer accounts than before would otherwise keep
    // leftovers at the higher positions.
    if (!info.run() || !db.exec("DELETE FROM snapshot_accounts")) {
        return false;
    }
    CompanionStatement account = db.prepare(
        "INSERT INTO snapshot_accounts (position, name, class1, class2, class3, code, opening) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)");
    // The position, counted from 0, preserves the book's order of accounts.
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

}  // namespace history_db
