#pragma once

#include <QString>

#include "book/settings_file.h"

// How many earlier versions of each book are kept in the backup folder: the
// settings file's section "Backup", key "Count"; 0 keeps none. A missing or
// unreadable value gives kDefaultBackupCount.
int ReadBackupCount(const QString& iniPath);
bool WriteBackupCount(const QString& iniPath, int count);
// The entry that stores `count`, for a caller writing it with other settings.
SettingEntry BackupCountEntry(int count);

constexpr int kMaxBackupCount = 999;
