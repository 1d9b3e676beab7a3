#include "gui/app/recent_books.h"

#include <QUrl>

namespace {
const QString kSection = QStringLiteral("RecentBooks");

QString KeyOf(int i) {
    return QStringLiteral("Path%1").arg(i + 1);
}
}  // namespace

void RecentBooks::Load(const QString& iniFile) {
    paths_.clear();
    for (int i = 0; i < kMax; ++i) {
        const QString stored = ReadSetting(iniFile, kSection, KeyOf(i)).trimmed();
        const QString path = QString::fromUtf8(QByteArray::fromPercentEncoding(stored.toLatin1()));
        if (!path.isEmpty() && !paths_.contains(path)) {
            paths_.push_back(path);
        }
    }
}

void RecentBooks::Add(const QString& path) {
    if (path.isEmpty()) {
        return;
    }
    paths_.removeAll(path);
    paths_.push_front(path);
    while (paths_.size() > kMax) {
        paths_.pop_back();
    }
}

void RecentBooks::Remove(const QString& path) {
    paths_.removeAll(path);
}

std::vector<SettingEntry> RecentBooks::Entries() const {
    std::vector<SettingEntry> entries;
    for (int i = 0; i < kMax; ++i) {
        const QString value = i < paths_.size()
                                  ? QString::fromLatin1(QUrl::toPercentEncoding(paths_.at(i)))
                                  : QString();
        entries.push_back({kSection, KeyOf(i), value});
    }
    return entries;
}
