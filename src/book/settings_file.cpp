#include "book/settings_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <optional>

#include "book/cp932.h"
#include "book/file_replacement.h"

namespace {

constexpr qsizetype kMaxValueBytes = 1023;

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
bool IsLeadByte(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// One line of the file: [begin, contentEnd) is its text, [contentEnd, end) its
// line break (empty on a last line without one).
struct Line {
    qsizetype begin;
    qsizetype contentEnd;
    qsizetype end;
};

std::vector<Line> SplitLines(const QByteArray& data) {
    std::vector<Line> lines;
    // An editor that saved the file with a UTF-8 byte-order mark must not hide
    // the first section; the mark stays in the file untouched.
    qsizetype at = data.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (at < data.size()) {
        qsizetype nl = data.indexOf('\n', at);
        const qsizetype end = nl < 0 ? data.size() : nl + 1;
        qsizetype contentEnd = nl < 0 ? data.size() : nl;
        if (contentEnd > at && data[contentEnd - 1] == '\r') {
            --contentEnd;
        }
        lines.push_back({at, contentEnd, end});
        at = end;
    }
    return lines;
}

// [begin, end) of `data` without the blanks around it.
std::pair<qsizetype, qsizetype> Trim(const QByteArray& data, qsizetype begin, qsizetype end) {
    while (begin < end && IsBlank(data[begin])) {
        ++begin;
    }
    while (end > begin && IsBlank(data[end - 1])) {
        --end;
    }
    return {begin, end};
}

bool SameName(const QByteArray& data, qsizetype begin, qsizetype end, const QString& name) {
    const std::optional<QString> text =
        cp932::Decode(QByteArrayView(data).sliced(begin, end - begin));
    return text && text->compare(name, Qt::CaseInsensitive) == 0;
}

// The section's name when the line is a "[name]" header.
std::optional<std::pair<qsizetype, qsizetype>> SectionName(const QByteArray& data, const Line& l) {
    auto [b, e] = Trim(data, l.begin, l.contentEnd);
    if (b == e || data[b] != '[') {
        return std::nullopt;
    }
    // Searched within the line only: a search through the rest of the file made
    // a file of many such lines quadratic.
    const qsizetype close = QByteArrayView(data).sliced(b + 1, e - b - 1).indexOf(']');
    const qsizetype nameEnd = close < 0 ? e : b + 1 + close;
    return Trim(data, b + 1, nameEnd);
}

// Where a section's lines are: the header's index and one past its last line.
struct SectionSpan {
    size_t header;
    size_t end;
};

std::optional<SectionSpan> FindSection(const QByteArray& data, const std::vector<Line>& lines,
                                       const QString& section) {
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto name = SectionName(data, lines[i]);
        if (name && SameName(data, name->first, name->second, section)) {
            size_t end = i + 1;
            while (end < lines.size() && !SectionName(data, lines[end])) {
                ++end;
            }
            return SectionSpan{i, end};
        }
    }
    return std::nullopt;
}

// The first line of the section whose key matches, and the position of its "=".
std::optional<std::pair<size_t, qsizetype>> FindKey(const QByteArray& data,
                                                    const std::vector<Line>& lines,
                                                    SectionSpan span, const QString& key) {
    for (size_t i = span.header + 1; i < span.end; ++i) {
        const Line& l = lines[i];
        const qsizetype at =
            QByteArrayView(data).sliced(l.begin, l.contentEnd - l.begin).indexOf('=');
        if (at < 0) {
            continue;
        }
        const qsizetype eq = l.begin + at;
        const auto [b, e] = Trim(data, l.begin, eq);
        if (b < e && SameName(data, b, e, key)) {
            return std::pair{i, eq};
        }
    }
    return std::nullopt;
}

QByteArray ReadWholeFile(const QString& path, bool* ok) {
    // Only a regular file: a pipe would block start-up, a device never end.
    if (!QFileInfo(path).isFile()) {
        *ok = false;
        return {};
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *ok = false;
        return {};
    }
    QByteArray data = file.readAll();
    *ok = file.error() == QFileDevice::NoError;
    return data;
}

// The line break the file already uses; Windows' own for a new file.
QByteArray LineBreakOf(const QByteArray& data) {
    const qsizetype nl = data.indexOf('\n');
    if (nl > 0 && data[nl - 1] != '\r') {
        return QByteArrayLiteral("\n");
    }
    return QByteArrayLiteral("\r\n");
}

bool HasLineBreakOrNul(const QString& text) {
    return text.contains(u'\n') || text.contains(u'\r') || text.contains(QChar(0));
}

}  // namespace

QString ReadSetting(const QString& iniPath, const QString& section, const QString& key) {
    bool ok = false;
    const QByteArray data = ReadWholeFile(iniPath, &ok);
    if (!ok) {
        return {};
    }
    const std::vector<Line> lines = SplitLines(data);
    const std::optional<SectionSpan> span = FindSection(data, lines, section);
    if (!span) {
        return {};
    }
    const auto found = FindKey(data, lines, *span, key);
    if (!found) {
        return {};
    }
    auto [b, e] = Trim(data, found->second + 1, lines[found->first].contentEnd);
    if (e - b >= 2 && (data[b] == '"' || data[b] == '\'') && data[e - 1] == data[b]) {
        ++b;
        --e;
    }
    QByteArrayView value = QByteArrayView(data).sliced(b, e - b);
    const qsizetype nul = value.indexOf('\0');
    if (nul >= 0) {
        value = value.first(nul);
    }
    if (value.size() > kMaxValueBytes) {
        // Cut at 1023 bytes; a character whose second byte falls beyond goes.
        qsizetype n = 0;
        while (n < kMaxValueBytes) {
            const qsizetype step = IsLeadByte(uchar(value[n])) ? 2 : 1;
            if (n + step > kMaxValueBytes) {
                break;
            }
            n += step;
        }
        value = value.first(n);
    }
    return cp932::Decode(value).value_or(QString());
}

bool WriteSettings(const QString& iniPath, const std::vector<SettingEntry>& entries) {
    struct Encoded {
        QByteArray section, key, value;
    };
    std::vector<Encoded> encoded;
    for (const SettingEntry& e : entries) {
        // A line break in a value would forge other keys; "]" or "=" would move
        // where a name ends. Such texts cannot be stored faithfully, so nothing is.
        if (e.section.isEmpty() || e.key.isEmpty() || HasLineBreakOrNul(e.section) ||
            HasLineBreakOrNul(e.key) || HasLineBreakOrNul(e.value) || e.section.contains(u']') ||
            e.key.contains(u'=') || e.key.startsWith(u'[')) {
            return false;
        }
        const auto s = cp932::Encode(e.section);
        const auto k = cp932::Encode(e.key);
        const auto v = cp932::Encode(e.value);
        if (!s || !k || !v) {
            return false;
        }
        encoded.push_back({*s, *k, *v});
    }

    QByteArray data;
    if (QFileInfo::exists(iniPath)) {
        bool ok = false;
        data = ReadWholeFile(iniPath, &ok);
        if (!ok) {
            return false;
        }
    }
    const QByteArray eol = LineBreakOf(data);
    for (size_t n = 0; n < encoded.size(); ++n) {
        const Encoded& e = encoded[n];
        const std::vector<Line> lines = SplitLines(data);
        const std::optional<SectionSpan> span = FindSection(data, lines, entries[n].section);
        const QByteArray keyLine = e.key + '=' + e.value;
        if (!span) {
            if (!data.isEmpty() && !data.endsWith('\n')) {
                // A file cut between "\r" and "\n" only needs its "\n".
                data += data.endsWith('\r') ? QByteArrayLiteral("\n") : eol;
            }
            data += '[' + e.section + ']' + eol + keyLine + eol;
            continue;
        }
        const auto found = FindKey(data, lines, *span, entries[n].key);
        if (found) {
            const qsizetype from = found->second + 1;
            data.replace(from, lines[found->first].contentEnd - from, e.value);
            continue;
        }
        // After the section's last line that holds anything.
        size_t last = span->header;
        for (size_t i = span->header + 1; i < span->end; ++i) {
            const auto [b, end] = Trim(data, lines[i].begin, lines[i].contentEnd);
            if (b < end) {
                last = i;
            }
        }
        const Line& l = lines[last];
        if (data[l.end - 1] != '\n') {  // the file's last line, without a break
            // A lone "\r" (a cut "\r\n") is completed; a new line after it would
            // otherwise join the last line.
            const QByteArray lineBreak = l.contentEnd < l.end ? QByteArrayLiteral("\n") : eol;
            data.insert(l.end, lineBreak + keyLine + eol);
        } else {
            data.insert(l.end, keyLine + eol);
        }
    }

    const QString folder = QFileInfo(iniPath).absolutePath();
    if (!QDir().mkpath(folder)) {
        return false;
    }
    FileReplacement file(iniPath);
    if (!file.begin().isEmpty() || !file.write(data.constData(), data.size()).isEmpty()) {
        return false;
    }
    return file.commit().isEmpty();
}

bool SettingsFileExists(const QString& iniPath) {
    const QFileInfo info(iniPath);
    return info.exists() && info.isFile();
}

QString SettingsPathIn(const QString& programFolder, const QString& configFolder) {
    if (!programFolder.isEmpty()) {
        const QString portable = programFolder + QStringLiteral("/iniFile.ini");
        if (QFileInfo(portable).isFile()) {
            return portable;
        }
    }
    return configFolder + QStringLiteral("/torivo/iniFile.ini");
}

QString DefaultSettingsPath() {
    // GenericConfigLocation is $XDG_CONFIG_HOME, or ~/.config without it.
    return SettingsPathIn(QCoreApplication::applicationDirPath(),
                          QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

int ReadIntSetting(const QString& iniPath, const QString& section, const QString& key, int low,
                   int high, int fallback) {
    bool ok = false;
    const int value = ReadSetting(iniPath, section, key).toInt(&ok);
    return ok && value >= low && value <= high ? value : fallback;
}
