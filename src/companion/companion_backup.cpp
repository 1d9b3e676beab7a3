#include "companion/companion_backup.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include "book/file_copy.h"
#include "book/file_replacement.h"
#include "companion/companion_store.h"

namespace {
QString SqliteText(sqlite3* db, int rc) {
    return QString::fromUtf8(db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
}

// The companion is never opened through a link planted at its name (the
// store refuses one too), and the copy is a new file of this user alone.
QString CopyPlainCompanion(const QString& companion, const QString& copy) {
    const int in =
        ::open(QFile::encodeName(companion).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0) {
        return ErrnoText(errno);
    }
    const int out = ::open(QFile::encodeName(copy).constData(),
                           O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (out < 0) {
        const int err = errno;
        ::close(in);
        return ErrnoText(err);
    }
    QString error = CopyFileData(in, out);
    if (::close(out) != 0 && error.isEmpty()) {
        error = ErrnoText(errno);
    }
    ::close(in);
    if (!error.isEmpty()) {
        QFile::remove(copy);
    }
    return error;
}
}  // namespace

QString BackupCompanionTo(const QString& companion, const QString& copy) {
    // Without a write-ahead log beside it the file alone is the database, as
    // the last connection left it: a plain copy is consistent, and opening
    // it would only make side files beside the book.
    if (!QFileInfo::exists(companion + QStringLiteral("-wal"))) {
        return CopyPlainCompanion(companion, copy);
    }
    sqlite3* from = nullptr;
    sqlite3* to = nullptr;
    QString error;
    // Never created: a missing file is no companion. Opened for writing where
    // it may be, so that closing it removes the log and index files a reader
    // of a write-ahead log would otherwise leave beside the book.
    const QByteArray name = QFile::encodeName(companion);
    int rc = sqlite3_open_v2(name.constData(), &from, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW,
                             nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close(from);
        from = nullptr;
        rc = sqlite3_open_v2(name.constData(), &from, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW,
                             nullptr);
    }
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(from, CompanionBusyTimeoutMs());
        rc = sqlite3_open_v2(QFile::encodeName(copy).constData(), &to,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) {
            error = SqliteText(to, rc);
        }
    } else {
        error = SqliteText(from, rc);
    }
    if (error.isEmpty()) {
        sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
        if (backup == nullptr) {
            error = SqliteText(to, SQLITE_ERROR);
        } else {
            rc = sqlite3_backup_step(backup, -1);
            sqlite3_backup_finish(backup);
            if (rc != SQLITE_DONE) {
                error = QString::fromUtf8(sqlite3_errstr(rc));
            }
        }
    }
    // The copy is a plain database file of its own: no journal beside it.
    if (error.isEmpty() &&
        sqlite3_exec(to, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        error = SqliteText(to, SQLITE_ERROR);
    }
    sqlite3_close(to);
    sqlite3_close(from);
    if (!error.isEmpty()) {
        QFile::remove(copy);
        QFile::remove(copy + QStringLiteral("-journal"));
    }
    return error;
}
