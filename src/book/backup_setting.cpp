/*
 * Stores and reads the backup count through the settings-file helpers; both directions share one
 * section and key, so a written count is found again.
 */
#include "book/backup_setting.h"

#include "book/book_backups.h"
#include "book/settings_file.h"

namespace {
const QString kSection = QStringLiteral("Backup");
const QString kKey = QStringLiteral("Count");
}  // namespace

int ReadBackupCount(const QString& iniPath) {
    return ReadIntSetting(iniPath, kSection, kKey, 0, kMaxBackupCount, kDefaultBackupCount);
}

SettingEntry BackupCountEntry(int count) {
    return {kSection, kKey, QString::number(count)};
}

bool WriteBackupCount(const QString& iniPath, int count) {
    return WriteSettings(iniPath, {BackupCountEntry(count)});
}
