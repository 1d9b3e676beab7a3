#include "companion/previous_book_link.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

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
    if (!hash.addData(&file)) {
        return std::nullopt;
    }
    PreviousBookLink link;
    link.path = QFileInfo(path).absoluteFilePath();
    link.size = file.size();
    link.sha256 = hash.result();
    return link;
}

PreviousBookLinkLoad LoadPreviousBookLink(const QString& bookPath) {
    PreviousBookLinkLoad result;
    const QString path = CompanionPathFor(bookPath);
    if (!QFileInfo(path).isFile()) {
        return result;
    }
    try {
        CompanionStore db(path, CompanionStore::Access::Read);
        const int version = db.ok() ? db.moduleVersion(PreviousBookModule().name) : 0;
        if (db.ok() && version == 0) {
            return result;
        }
        if (db.ok() && version > PreviousBookModule().version()) {
            db.fail(CompanionProblem::NewerVersion);
        }
        CompanionStatement row;
        if (db.ok()) {
            row = db.prepare("SELECT path, size, sha256 FROM previous_book WHERE id = 1");
        }
        if (db.ok() && row.ok() && row.next()) {
            result.link = PreviousBookLink{row.text(0), row.int64(1), row.blob(2)};
        }
        if (!db.ok()) {
            result.problem = db.problem();
            result.message = CannotMessage(u"前期の帳簿の記録を読めません: ", db.problem());
        }
    } catch (const std::exception&) {
        result.problem = CompanionProblem::Damaged;
        result.message = CannotMessage(u"前期の帳簿の記録を読めません: ", result.problem);
    }
    return result;
}

PreviousBookLinkSave SavePreviousBookLink(const QString& bookPath, const PreviousBookLink& link) {
    PreviousBookLinkSave result;
    auto failed = [&](CompanionProblem problem) {
        result.ok = false;
        result.problem = problem;
        result.message = CannotMessage(u"前期の帳簿を記録できません: ", problem);
        return result;
    };
    try {
        CompanionStore db(CompanionPathFor(bookPath), CompanionStore::Access::Write, bookPath);
        if (!db.ok() || !db.begin() || !db.migrate(PreviousBookModule())) {
            return failed(db.problem());
        }
        CompanionStatement put = db.prepare(
            "INSERT INTO previous_book (id, path, size, sha256) VALUES (1, ?1, ?2, ?3)"
            " ON CONFLICT (id) DO UPDATE SET path = excluded.path, size = excluded.size,"
            " sha256 = excluded.sha256");
        if (!put.ok()) {
            return failed(db.problem());
        }
        put.bind(1, link.path);
        put.bind(2, link.size);
        put.bindBlob(3, link.sha256);
        if (!put.run() || !db.commit()) {
            const CompanionProblem problem = db.problem();
            db.rollback();
            return failed(problem);
        }
    } catch (const std::exception&) {
        return failed(CompanionProblem::Damaged);
    }
    return result;
}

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
