#pragma once

#include <QString>

#include <optional>

#include "book/settings_file.h"

// How many earlier versions of each book are kept in the backup folder: the
// settings file's section "Backup", key "Count"; 0 keeps none. A missing or
// unreadable value gives kDefaultBackupCount; a number outside 0 to
// kMaxBackupCount the nearest end of that range.
int ReadBackupCount(const QString& iniPath);
// The number as the settings file holds it, whatever its range; nullopt when
// there is none (missing, or not a number).
std::optional<int> StoredBackupCount(const QString& iniPath);
// Whether `count` may be stored: 0 to kMaxBackupCount.
bool IsBackupCount(int count);
bool WriteBackupCount(const QString& iniPath, int count);
// The entry that stores `count`, for a caller writing it with other settings.
SettingEntry BackupCountEntry(int count);

constexpr int kMaxBackupCount = 999;
