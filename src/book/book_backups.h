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

// Removes the oldest copies of the book until at most `keep` are left.
void TrimBackups(const QString& folder, const QString& bookPath, int keep);
