#pragma once

#include <QString>
#include <vector>

// The settings file: an INI file of [section] headers and key=value lines in
// code page 932. Section and key names match without regard to case; the
// first matching section and, in it, the first matching key count. The file is
// opened only inside one read or one write.

// The value of `key` in `section`, or "" when the file, the section or the key
// is missing (or the value is not code page 932). Blanks around the value and
// one pair of enclosing quotes are dropped; at most 1023 bytes come back and the
// value ends at its first NUL.
QString ReadSetting(const QString& iniPath, const QString& section, const QString& key);
// A whole number from ReadSetting within [low, high]; `fallback` for a value
// that is missing, not a number or out of range.
int ReadIntSetting(const QString& iniPath, const QString& section, const QString& key, int low,
                   int high, int fallback);

struct SettingEntry {
    QString section;
    QString key;
    QString value;
};

// Writes the entries in order: a key's value is replaced where it stands, a
// missing key is added at the end of its section, a missing section at the end
// of the file; every other byte stays as it was. The file (and its folder) is
// created when missing and replaced through a temporary file and a rename.
// False when nothing was written: the file could not be written, or a text
// cannot be stored (a character outside code page 932, a line break or NUL,
// "]" in a section name, "=" in a key, an empty section or key).
bool WriteSettings(const QString& iniPath, const std::vector<SettingEntry>& entries);

// Key of section "AutoLoad" beside "Path" for a last book whose path code page
// 932 cannot hold: the path's UTF-8 bytes, percent-encoded.
inline constexpr char kUtf8PathKey[] = "PathUtf8";

bool SettingsFileExists(const QString& iniPath);

// Where the settings file is: "iniFile.ini" beside the program when one is
// already there (a portable copy), else "torivo/iniFile.ini" in the user's
// configuration folder. A program folder is never chosen just because it is
// writable: after an install that is a bin folder shared by everything.
QString SettingsPathIn(const QString& programFolder, const QString& configFolder);
// SettingsPathIn for this program and $XDG_CONFIG_HOME (default ~/.config).
QString DefaultSettingsPath();
