#include "book/book_file.h"

#include <sys/stat.h>
#include <QFile>

#include <cerrno>

#include "book/book_backups.h"
#include "book/book_file_writer.h"
#include "book/file_replacement.h"

namespace {

BookWriteResult Failed(const QString& detail) {
    return {BookWriteStatus::Failed, detail};
}

}  // namespace

BookWriteResult WriteBookFile(const Book& book, const QString& path,
                              const BookSaveOptions& options) {
    if (book.accounts.size() > size_t(limits::kMaxAccounts)) {
        return {BookWriteStatus::TooManyAccounts,
                QStringLiteral("more than %1 accounts").arg(limits::kMaxAccounts)};
    }
    if (path.isEmpty()) {
        return Failed(QStringLiteral("no file name"));
    }
    FileReplacement replacement(path, FileReplacement::Route::InPlaceWhenNeeded);
    QString error = replacement.begin();
    if (!error.isEmpty()) {
        return Failed(error);
    }
    // The records this save does not write keep the old file's bytes.
    qint64 oldSize = 0;
    if (replacement.existed()) {
        struct stat st {};
        if (::fstat(replacement.oldFd(), &st) != 0) {
            return Failed(ErrnoText(errno));
        }
        oldSize = qint64(st.st_size);
    }
    const QString backups = options.backupFolder.isEmpty() ? BackupFolder() : options.backupFolder;
    QString copy;
    if (replacement.existed() && (replacement.inPlace() || options.keepBackups > 0)) {
        // A save that renames leaves the old file's bytes alone, so a second
        // name for it is a whole copy; one that writes in place needs a real copy.
        if (!replacement.inPlace()) {
            error = LinkBackupCopy(replacement.target(), backups, &copy);
        }
        if (replacement.inPlace() || !error.isEmpty()) {
            error = MakeBackupCopy(replacement.oldFd(), replacement.target(), backups, &copy);
        }
        // Writing over the only copy of a book is not done without a safe copy;
        // a save that renames keeps the old file until it is complete anyway.
        if (!error.isEmpty() && replacement.inPlace()) {
            return Failed(replacement.inPlaceReason() + QStringLiteral("; ") + error);
        }
    }
    QString marker;
    if (replacement.inPlace()) {
        error = MarkInPlaceSave(copy, &marker);
        if (!error.isEmpty()) {
            QFile::remove(copy);
            return Failed(replacement.inPlaceReason() + QStringLiteral("; ") + error);
        }
    }
    // The copy of an in-place save goes again when backups are off.
    auto finish = [&] {
        if (!marker.isEmpty()) {
            QFile::remove(marker);
        }
        if (!copy.isEmpty() && options.keepBackups <= 0) {
            QFile::remove(copy);
        }
    };
    error = book_file::WriteBookRecords(book, &replacement,
                                        replacement.existed() ? replacement.oldFd() : -1, oldSize);
    if (error.isEmpty()) {
        error = replacement.commit();
    }
    if (!error.isEmpty()) {
        if (replacement.inPlace()) {
            const QString restored = replacement.restoreInPlace(copy, oldSize);
            if (!restored.isEmpty()) {
                // The marker stays: the next open tells of the copy.
                return Failed(error + QStringLiteral("; the old book is kept in ") + copy +
                              QStringLiteral(" (putting it back failed: ") + restored + u')');
            }
        }
        finish();
        // The old book is whole when a renaming save fails: no copy of it is
        // needed, and a second name left behind would have the next save
        // write in place over the copy.
        if (!replacement.inPlace() && !copy.isEmpty()) {
            QFile::remove(copy);
        }
        return Failed(error);
    }
    finish();
    ForgetInterruptedSaves(backups, replacement.target());
    BookWriteResult result{BookWriteStatus::Ok, {}};
    result.inPlace = replacement.inPlace();
    if (!copy.isEmpty() && options.keepBackups > 0) {
        TrimBackups(backups, replacement.target(), options.keepBackups);
        result.backup = copy;
    }
    return result;
}
