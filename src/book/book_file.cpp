// Where a save writes and what it keeps: a new file renamed over the book, or
// the book itself written over when a rename would lose something; the copy
// an in-place save needs first; the backup of the old book, made only once
// the new one is in place.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>

#include <cerrno>

#include "book/book_backups.h"
#include "book/book_file.h"
#include "book/book_file_writer.h"
#include "book/file_replacement.h"

namespace {
BookWriteResult Failed(const QString& detail) {
    return {BookWriteStatus::Failed, detail};
}

void Remove(const QString& path) {
    if (!path.isEmpty()) {
        QFile::remove(path);
    }
}
}  // namespace

BookWriteResult WriteBookFile(const Book& book, const QString& path,
                              const BookSaveOptions& options) {
    if (book.accounts.size() > size_t(limits::kMaxAccounts)) {
        return {BookWriteStatus::TooManyAccounts,
                QStringLiteral("勘定科目が%1を超えています").arg(limits::kMaxAccounts)};
    }
    if (path.isEmpty()) {
        return Failed(QStringLiteral("ファイル名がありません"));
    }
    const QString backups = options.backupFolder.isEmpty() ? BackupFolder() : options.backupFolder;
    FileReplacement replacement(path, FileReplacement::Route::InPlaceWhenNeeded);
    replacement.setOwnLinkFolder(backups);
    const bool keepOld = options.keepBackups > 0 && options.compressLater;
    replacement.keepOldFile(keepOld);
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
    // Writing over the only copy of a book is not done without a safe copy,
    // and a marker that tells the next open when this save is cut off.
    QString copy;
    QString marker;
    if (replacement.inPlace()) {
        error = MakeBackupCopy(replacement.oldFd(), replacement.target(), backups, &copy);
        if (error.isEmpty()) {
            error = MarkInPlaceSave(copy, &marker);
            if (!error.isEmpty()) {
                Remove(copy);
            }
        }
        if (!error.isEmpty()) {
            return Failed(replacement.inPlaceReason() + QStringLiteral("。") + error);
        }
    }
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
                return Failed(error + QStringLiteral("。元の帳簿は「") + copy +
                              QStringLiteral("」に残っています（戻せませんでした：") + restored +
                              QStringLiteral("）"));
            }
        }
        Remove(marker);
        Remove(copy);
        return Failed(error);
    }
    Remove(marker);
    ForgetInterruptedSaves(backups, replacement.target());
    BookWriteResult result{BookWriteStatus::Ok, {}};
    result.inPlace = replacement.inPlace();
    if (replacement.existed() && keepOld) {
        // The book is saved: a backup that cannot be kept is told, not a failure.
        if (!copy.isEmpty()) {
            // The in-place save's copy is the old book already.
            ::utimensat(AT_FDCWD, QFile::encodeName(copy).constData(), nullptr, 0);
            result.backup = copy;
            result.backupProblem = AttachCompanionCopy(copy, options.companionCopy);
            return result;
        }
        const QString oldFile = replacement.takeOldFile();
        QString problem = oldFile.isEmpty() ? QStringLiteral("古い帳簿を残せません")
                                            : KeepOldBook(oldFile, replacement.target(), backups,
                                                          options.companionCopy, &result.backup);
        if (result.backup.isEmpty()) {
            // Where the old file cannot simply move (the backups on another
            // disk, a file system that cannot swap two names), it is
            // compressed into the backup folder now, from its descriptor.
            QString made;
            problem = MakeBackup(replacement.oldFd(), replacement.target(), backups,
                                 options.companionCopy, {}, &made);
            result.backup = made;
        }
        result.backupProblem = problem;
        Remove(oldFile);
        return result;
    }
    if (replacement.existed() && options.keepBackups > 0) {
        // A renamed save left the old file's bytes alone: its descriptor still
        // reads them. An in-place save reads them from its copy.
        int from = replacement.oldFd();
        int copyFd = -1;
        if (!copy.isEmpty()) {
            copyFd = ::open(QFile::encodeName(copy).constData(), O_RDONLY | O_CLOEXEC);
            from = copyFd;
        }
        QString made;
        // The book is saved: a backup that cannot be made is told, not a failure.
        result.backupProblem = from < 0
                                   ? ErrnoText(errno)
                                   : MakeBackup(from, replacement.target(), backups,
                                                options.companionCopy, options.companionNow, &made);
        if (copyFd >= 0) {
            ::close(copyFd);
        }
        if (result.backupProblem.isEmpty()) {
            result.backup = made;
            TrimBackups(backups, replacement.target(), options.keepBackups);
        }
    }
    Remove(copy);
    return result;
}
