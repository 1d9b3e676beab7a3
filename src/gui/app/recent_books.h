#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "book/settings_file.h"

// The books opened last, newest first, as the ファイル menu lists them. They are
// kept in the settings file in a section of their own ("RecentBooks", keys
// "Path1" to "Path5"), each path as percent-encoded UTF-8 so that any path
// survives the file's code page; the other sections are left as they are.
class RecentBooks {
  public:
    static constexpr int kMax = 5;

    void Load(const QString& iniFile);
    // Puts the path first, once.
    void Add(const QString& path);
    void Remove(const QString& path);
    const QStringList& paths() const { return paths_; }
    // All kMax keys, the unused ones emptied.
    std::vector<SettingEntry> Entries() const;

  private:
    QStringList paths_;
};
