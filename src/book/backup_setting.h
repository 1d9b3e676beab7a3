#pragma once

#include <QString>

// How many earlier versions of each book are kept in the backup folder: the
// settings file's section "Backup", key "Count"; 0 keeps none. A missing or
// unreadable value gives kDefaultBackupCount.
int ReadBackupCount(const QString& iniPath);
bool WriteBackupCount(const QString& iniPath, int count);

constexpr int kMaxBackupCount = 999;
