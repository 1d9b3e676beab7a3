#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// Copies of a book as it was before a save replaced it, in one folder shared
// by all books. A copy is named after the book and the time of the save:
// "NAME.yyyyMMdd-HHmmss-zzz.HASH.trvo", where NAME is the book's name without
// its extension and HASH stands for the book's full path, so two books of the
// same name in different folders keep their copies apart.

// $XDG_STATE_HOME/torivo/backups, by default ~/.local/state/torivo/backups.
QString BackupFolder();

// How many copies per book are kept when the settings do not say.
constexpr int kDefaultBackupCount = 10;

// The copy's file name for the book at `bookPath`, saved at `time`.
QString BackupFileName(const QString& bookPath, const QDateTime& time);

// The copies of the book at `bookPath` in `folder`, oldest first (full paths).
QStringList BackupsOf(const QString& folder, const QString& bookPath);

// Copies the whole file open as `fd` (read from offset 0) to a new copy of
// `bookPath` in `folder`, flushed to disk. Empty on success, else why; `copy`
// receives the copy's path.
QString MakeBackupCopy(int fd, const QString& bookPath, const QString& folder, QString* copy);

// Makes the copy a second name of the book's own file, when the folder is on
// the book's file system and the file may be linked: for a save that renames a
// new file over the book, which leaves the old file's bytes untouched, that is
// a whole copy at no cost. Empty on success, else why (then copy instead).
QString LinkBackupCopy(const QString& bookPath, const QString& folder, QString* copy);

// Removes the oldest copies of the book until at most `keep` are left.
void TrimBackups(const QString& folder, const QString& bookPath, int keep);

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
