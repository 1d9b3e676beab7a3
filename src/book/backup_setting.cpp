#include "book/backup_setting.h"

#include "book/book_backups.h"
#include "book/settings_file.h"

namespace {
const QString kSection = QStringLiteral("Backup");
const QString kKey = QStringLiteral("Count");
}  // namespace

int ReadBackupCount(const QString& iniPath) {
    bool ok = false;
    const int count = ReadSetting(iniPath, kSection, kKey).toInt(&ok);
    return ok && count >= 0 && count <= kMaxBackupCount ? count : kDefaultBackupCount;
}

bool WriteBackupCount(const QString& iniPath, int count) {
    return WriteSettings(iniPath, {{kSection, kKey, QString::number(count)}});
}
