#include "book/late_entry_setting.h"

#include <limits>

namespace {
const QString kSection = QStringLiteral("History");
const QString kKey = QStringLiteral("LateEntryDays");
}  // namespace

int LateEntryDays(const QString& iniPath) {
    return ReadIntSetting(iniPath, kSection, kKey, 0, std::numeric_limits<int>::max(),
                          kDefaultLateEntryDays);
}

SettingEntry LateEntryDaysEntry(int days) {
    return {kSection, kKey, QString::number(days)};
}
