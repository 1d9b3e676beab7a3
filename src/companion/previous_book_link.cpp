/*
 * Keeps the path, size and SHA-256 of one book file in the single-row previous_book table of
 * another book's companion, and later hashes the file at that path again to tell whether it is the
 * same, gone or different. Loading and saving pass their SQL as lambdas to the shared module
 * functions; a failure comes back as a problem with a message for the user.
 */
#include "companion/previous_book_link.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include "companion/module_access.h"

namespace {

const std::vector<const char*> kTablesV1 = {
    // At most one row: the book this one was carried over from.
    "CREATE TABLE previous_book (id INTEGER PRIMARY KEY CHECK (id = 1), path TEXT NOT NULL,"
    " size INTEGER NOT NULL, sha256 BLOB NOT NULL)",
};

const CompanionModule& PreviousBookModule() {
    static const CompanionModule module{"previous_book", {{kTablesV1, nullptr}}};
    return module;
}

QString CannotMessage(const char16_t* what, CompanionProblem problem) {
    return QString::fromUtf16(what) + CompanionProblemText(problem);
}

}  // namespace

std::optional<PreviousBookLink> FingerprintPreviousBook(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Hashes from the open file to its end. False means reading stopped early, and then no
    // fingerprint is given rather than one of part of the file.
    if (!hash.addData(&file)) {
        return std::nullopt;
    }
    PreviousBookLink link;
    // Made absolute because the path is stored: a relative one would depend on the working
    // directory of a later run.
    link.path = QFileInfo(path).absoluteFilePath();
    link.size = file.size();
    link.sha256 = hash.result();
    return link;
}

PreviousBookLinkLoad LoadPreviousBookLink(const QString& bookPath) {
    PreviousBookLinkLoad result;
    const CompanionProblem problem =
        ReadCompanionModule(bookPath, PreviousBookModule(), [&](CompanionStore& db) {
            CompanionStatement row =
                db.prepare("SELECT path, size, sha256 FROM previous_book WHERE id = 1");
            // Finding no row is a normal result: `link` stays empty, and as long as the query
            // itself did not fail no problem is reported.
            if (row.next()) {
                result.link = PreviousBookLink{row.text(0), row.int64(1), row.blob(2)};
            }
            return !row.failed();
        });
    if (problem != CompanionProblem::None) {
        result.problem = problem;
        result.message = CannotMessage(u"前期の帳簿の記録を読めません: ", problem);
    }
    return result;
}

PreviousBookLinkSave SavePreviousBookLink(const QString& bookPath, const PreviousBookLink& link) {
    PreviousBookLinkSave result;
    const CompanionProblem problem =
        WriteCompanionModule(bookPath, PreviousBookModule(), [&](CompanionStore& db) {
            // The id is fixed at 1, so a second save meets the conflict and overwrites all three
            // columns; the table's CHECK refuses any other id.
            CompanionStatement put = db.prepare(
                "INSERT INTO previous_book (id, path, size, sha256) VALUES (1, ?1, ?2, ?3)"
                " ON CONFLICT (id) DO UPDATE SET path = excluded.path, size = excluded.size,"
                " sha256 = excluded.sha256");
            if (!put.ok()) {
                return false;
            }
            put.bind(1, link.path);
            put.bind(2, link.size);
            put.bindBlob(3, link.sha256);
            return put.run();
        });
    if (problem != CompanionProblem::None) {
        result.ok = false;
        result.problem = problem;
        result.message = CannotMessage(u"前期の帳簿を記録できません: ", problem);
    }
    return result;
}

// Reads the whole file on each call, so the cost grows with its size. A file that is there but
// cannot be read counts as Missing too. Size and hash must both agree; a link left at its default
// size of -1 therefore never comes out as Same.
PreviousBookState CheckPreviousBook(const PreviousBookLink& link) {
    if (!QFileInfo(link.path).isFile()) {
        return PreviousBookState::Missing;
    }
    const std::optional<PreviousBookLink> now = FingerprintPreviousBook(link.path);
    if (!now) {
        return PreviousBookState::Missing;
    }
    return now->size == link.size && now->sha256 == link.sha256 ? PreviousBookState::Same
                                                                : PreviousBookState::Changed;
}

QString PreviousBookStateText(PreviousBookState state, const QString& path) {
    switch (state) {
        case PreviousBookState::Same:
            return {};
        case PreviousBookState::Missing:
            return u"前期の帳簿「"_qs + path +
                   u"」が見つかりません。移動または削除された可能性があります。"
                   u"前期の帳簿を指定し直してください。"_qs;
        case PreviousBookState::Changed:
            return u"前期の帳簿「"_qs + path +
                   u"」は繰越の後に変更されたか、別の帳簿に置き換えられています。"
                   u"期首残高が前期の期末残高と合っているか確かめてください（期首残高の更新）。"_qs;
    }
    return {};
}
