#pragma once

#include <QString>

// A consistent copy of the companion file at `companion` into the new file
// `copy`: what the last committed transaction left, never a torn page. With
// a write-ahead log still beside it, through SQLite's online backup. Empty on
// success, else why (the copy is then removed).
QString BackupCompanionTo(const QString& companion, const QString& copy);
