#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Copies of a book as it was before a save replaced it, in one folder shared
// by all books. A backup is the book compressed with gzip,
// "NAME.yyyyMMdd-HHmmss-zzz.HASH.trvo.gz", and beside it the companion file of
// that moment, "….trvo.history.gz" (when the book had one): gunzip gives back
// the pair under names a program opens as one book. NAME is the book's name
// without its extension and HASH stands for the book's full path, so two books
// of the same name in different folders keep their backups apart; the book's
// full path is also in the gzip header. Uncompressed backups ("….trvo", with
// "….trvo.history") count as backups too: a save keeps the old book so at
// first and compresses it afterwards, and a copy of a book written in place
// whose save was cut off stays so.

// $XDG_STATE_HOME/torivo/backups, by default ~/.local/state/torivo/backups.
QString BackupFolder();

// How many backups per book are kept when the settings do not say.
constexpr int kDefaultBackupCount = 10;

// The backup's file name for the book at `bookPath`, saved at `time`.
QString BackupFileName(const QString& bookPath, const QDateTime& time);
// The name of the companion's copy that belongs to the backup `backup`, and
// the name of the same kept as the blocks in which it differs from the
// companion of the next newer backup (see MakeBackup).
QString BackupCompanionName(const QString& backup);
QString BackupCompanionDeltaName(const QString& backup);

struct BookBackup {
    QString path;                 // the book's copy
    QString companion;            // the companion's copy, empty when the backup has none
    bool companionDelta = false;  // kept as a delta against the next newer backup's
    QString bookPath;             // the book it was made of, as the backup says; may be empty
    QDateTime time;               // when it was made: the file's own time
    qint64 size = 0;              // bytes on disk, both files together
};

// The backups of the book at `bookPath` in `folder`, oldest first by the
// files' own times (a name's time may have come from a clock that was ahead).
QStringList BackupsOf(const QString& folder, const QString& bookPath);
// Every backup in `folder`, newest first.
std::vector<BookBackup> AllBackups(const QString& folder);
// What one backup file is (nullopt when `path` is none of ours).
std::optional<BookBackup> DescribeBackup(const QString& path);

// Makes a backup of the book open as `fd` (read from offset 0; the old file
// after a save renamed a new one over it, which leaves the old bytes alone),
// together with the companion's copy at `companionCopy` (a plain file made
// for it; empty: none). Both are written under temporary names and take
// their own names only when both are complete. Empty on success, else why;
// `made` receives the backup's path.
//
// The newest backup keeps its companion whole. With `companionNow` (the
// companion as this save left it) the blocks in which the copy differs from
// it are kept too; once the next save's copy turns out to be exactly that
// file, the whole copy goes and the few blocks stand for it, restored from the
// next newer backup's companion. So ten backups of a large history take
// little more than one.
QString MakeBackup(int fd, const QString& bookPath, const QString& folder,
                   const QString& companionCopy, const QString& companionNow, QString* made);

// Keeps, beside the newest backup `backup`, the blocks in which its
// companion's copy `companionCopy` differs from `companionNow`, the companion
// as the save finally left it (for a save that writes the companion again
// after the book: see MakeBackup). Empty on success, else why.
QString KeepCompanionDelta(const QString& backup, const QString& companionCopy,
                           const QString& companionNow);

// Copies the whole file open as `fd` (read from offset 0), uncompressed, to a
// new copy of `bookPath` in `folder`, flushed to disk: the copy that an
// in-place save puts back when it fails. Empty on success, else why; `copy`
// receives the copy's path.
QString MakeBackupCopy(int fd, const QString& bookPath, const QString& folder, QString* copy);

// Keeps the old book, after a save put a new one in its place, as an
// uncompressed backup of `bookPath` in `folder`: the old file `oldFile` (the
// old contents under a temporary name beside the book) takes the backup's
// name, with the companion's copy `companionCopy` (empty: none) beside it.
// Nothing is copied, so a save can wait for it; CompressPendingBackups does
// the rest later. Refused (the old file left where it is) when the two
// folders are on different file systems. Empty on success, else why; `made`
// receives the path once the book part is kept.
QString KeepOldBook(const QString& oldFile, const QString& bookPath, const QString& folder,
                    const QString& companionCopy, QString* made);
// Puts the plain companion copy `companionCopy` beside the uncompressed
// backup `backup` under its name (both in one folder). Empty on success.
QString AttachCompanionCopy(const QString& backup, const QString& companionCopy);

// The uncompressed backups of the book that are waiting to be compressed:
// those no save marker names and no other name shares, oldest first.
QStringList PendingBackupsOf(const QString& folder, const QString& bookPath);
// Compresses each of them (with its companion's copy) into a ".trvo.gz"
// backup of the same name and time, and removes the uncompressed files. The
// companion of the backup before each one is then kept as the blocks in
// which it differs from that one's copy, as MakeBackup does; only the files
// in the backup folder are read, never the book's companion itself. Whatever
// is cut off stays a readable uncompressed backup, done again next time.
// Empty when all went well, else the last problem.
QString CompressPendingBackups(const QString& folder, const QString& bookPath);

// Removes the oldest backups of the book (with their companions) until at
// most `keep` are left.
void TrimBackups(const QString& folder, const QString& bookPath, int keep);

// Puts the backup back as the pair "NAME.trvo" (+ ".history") in `toFolder`,
// replacing what an earlier restore left there. Empty on success, else why;
// `book` receives the restored book's path. With `companionProblem`, a
// companion that cannot be put back does not take the book with it: the book
// alone is restored and companionProblem says why the companion was not.
QString RestoreBackup(const BookBackup& backup, const QString& toFolder, QString* book,
                      QString* companionProblem = nullptr);

// A fresh path in `folder` for a temporary file of this process, removed
// again by RemoveStaleBackupTemps once this process no longer runs.
QString BackupTempPath(const QString& folder, const QString& purpose);
void RemoveStaleBackupTemps(const QString& folder);

// While a book is written over itself, a marker "COPY.PID.saving" beside the
// copy of its old contents says so; it goes when the save ends, whatever the
// outcome. A marker whose process no longer runs tells of a save that was cut
// off (a crash, a kill, a power cut): the book may be half new, half old, and
// the copy holds it as it was. Empty on success, else why.
QString MarkInPlaceSave(const QString& copy, QString* marker);
// The copy named by a marker of the book at `bookPath` whose writer no longer
// runs, or empty.
QString InterruptedSaveCopy(const QString& folder, const QString& bookPath);
// Removes the markers of cut-off saves of the book (after it was saved whole).
void ForgetInterruptedSaves(const QString& folder, const QString& bookPath);
