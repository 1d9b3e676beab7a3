#pragma once

#include <QString>

#include "book/settings_file.h"

// Days after an entry's own date beyond which an added entry counts as entered
// late: the settings file's section "History", key "LateEntryDays". A missing or
// unreadable value gives kDefaultLateEntryDays.
constexpr int kDefaultLateEntryDays = 60;
int LateEntryDays(const QString& iniPath);
// The entry that stores `days`, for a caller writing it with other settings.
SettingEntry LateEntryDaysEntry(int days);
