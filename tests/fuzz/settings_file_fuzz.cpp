// The settings file over any bytes: reads never fail, a write of the program's
// own entries then reads back what was written, every other key of the file
// reads as before, and a write that is refused leaves the file's bytes alone.
//
// Input: the first byte picks which of the program's keys are written (and how
// many); the next 32 bytes (a value text, see TextFromBytes) are the value; the
// rest is the file.
#include <algorithm>

#include "book/cp932.h"
#include "book/settings_file.h"
#include "fuzz_files.h"
#include "fuzz_support.h"

namespace {

struct Key {
    const char16_t* section;
    const char16_t* key;
};
constexpr Key kProgramKeys[] = {
    {u"Option", u"0"},      {u"Option", u"4"},        {u"Option", u"8"},
    {u"AutoLoad", u"Path"}, {u"FormSize", u"Height"}, {u"FormSize", u"Width"},
    {u"FormSize", u"Top"},  {u"FormSize", u"Left"},   {u"FormSize", u"WindowState"},
    {u"option", u"0"},      {u"AUTOLOAD", u"path"},
};

bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// What a read gives back for a written value: blanks around and one pair of
// enclosing quotes go, and at most 1023 bytes remain.
QString AsRead(const QString& value) {
    QString v = value;
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (!v.isEmpty() && blank(v.front())) {
        v.remove(0, 1);
    }
    while (!v.isEmpty() && blank(v.back())) {
        v.chop(1);
    }
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front()) {
        v = v.mid(1, v.size() - 2);
    }
    return cp932::TruncateToBytes(v, 1023);
}

// (section, key) pairs that the file seems to hold, found the crude way: the
// reader's own rules decide what they really are, the checks only compare.
std::vector<std::pair<QString, QString>> KeysInFile(const QByteArray& bytes) {
    std::vector<std::pair<QString, QString>> keys;
    QString section;
    for (const QByteArray& raw : bytes.split('\n')) {
        const QString line = QString::fromLatin1(raw).trimmed();
        if (line.startsWith(u'[')) {
            section = line.mid(1).section(u']', 0, 0).trimmed();
        } else if (line.contains(u'=') && keys.size() < 16) {
            keys.emplace_back(section, line.section(u'=', 0, 0).trimmed());
        }
    }
    return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const std::uint8_t pick = data[0];
    const std::size_t valueBytes = std::min<std::size_t>(size - 1, 32);
    const QString value = fuzz::TextFromBytes(data + 1, valueBytes);
    const QByteArray file = fuzz::Bytes(data + 1 + valueBytes, size - 1 - valueBytes);
    const QString path = fuzz::ScratchFolder() + QStringLiteral("/iniFile.ini");
    FUZZ_CHECK(fuzz::WriteFile(path, file));

    const int files = fuzz::OpenFileCount();
    std::vector<std::pair<QString, QString>> others = KeysInFile(file);
    std::vector<QString> before;
    for (const auto& [s, k] : others) {
        const QString v = ReadSetting(path, s, k);
        FUZZ_CHECK(cp932::ByteLength(v) <= 1023 && !v.contains(QChar(0)));
        before.push_back(v);
    }
    for (const Key& k : kProgramKeys) {
        const QString v =
            ReadSetting(path, QString::fromUtf16(k.section), QString::fromUtf16(k.key));
        FUZZ_CHECK(cp932::ByteLength(v) <= 1023 && !v.contains(QChar(0)));
    }

    // One to four of the program's keys, the same value each time.
    std::vector<SettingEntry> entries;
    const int count = 1 + (pick >> 6);
    for (int i = 0; i < count; ++i) {
        const Key& k = kProgramKeys[(pick + i * 3) % std::size(kProgramKeys)];
        entries.push_back({QString::fromUtf16(k.section), QString::fromUtf16(k.key), value});
    }
    const bool storable = cp932::IsStorable(value) && !value.contains(u'\n') &&
                          !value.contains(u'\r') && !value.contains(QChar(0));
    const bool written = WriteSettings(path, entries);
    FUZZ_CHECK(fuzz::OpenFileCount() == files);
    FUZZ_CHECK(written == storable);
    FUZZ_CHECK(QDir(fuzz::ScratchFolder()).entryList(QDir::Files | QDir::Hidden).size() == 1);
    if (!written) {
        FUZZ_CHECK(fuzz::ReadFile(path) == file);
        return 0;
    }
    for (const SettingEntry& e : entries) {
        FUZZ_CHECK(ReadSetting(path, e.section, e.key) == AsRead(value));
    }
    for (size_t i = 0; i < others.size(); ++i) {
        const QString& section = others[i].first;
        const QString& key = others[i].second;
        const bool overwritten =
            std::any_of(entries.begin(), entries.end(), [&](const SettingEntry& e) {
                return SameName(e.section, section) && SameName(e.key, key);
            });
        if (!overwritten) {
            FUZZ_CHECK(ReadSetting(path, section, key) == before[i]);
        }
    }
    return 0;
}
