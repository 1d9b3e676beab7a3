#include "book/backup_setting.h"

#include "book/book_backups.h"
#include "book/settings_file.h"

#include <algorithm>
#include <limits>

namespace {
const QString kSection = QStringLiteral("Backup");
const QString kKey = QStringLiteral("Count");
}  // namespace

std::optional<int> StoredBackupCount(const QString& iniPath) {
    bool ok = false;
    const qlonglong value = ReadSetting(iniPath, kSection, kKey).trimmed().toLongLong(&ok);
    if (!ok) {
        return std::nullopt;
    }
    return int(std::clamp<qlonglong>(value, std::numeric_limits<int>::min(),
                                     std::numeric_limits<int>::max()));
}

int ReadBackupCount(const QString& iniPath) {
    // A number outside the range keeps as many as the range allows on its
    // side (above: the most; below: none made, none removed): never the
    // default, which would remove backups the user meant to keep.
    const std::optional<int> stored = StoredBackupCount(iniPath);
    return stored ? std::clamp(*stored, 0, kMaxBackupCount) : kDefaultBackupCount;
}

bool IsBackupCount(int count) {
    return count >= 0 && count <= kMaxBackupCount;
}

SettingEntry BackupCountEntry(int count) {
    return {kSection, kKey, QString::number(count)};
}

bool WriteBackupCount(const QString& iniPath, int count) {
    return WriteSettings(iniPath, {BackupCountEntry(count)});
}
