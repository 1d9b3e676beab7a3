// Settings files as people and crashes leave them: each reads without failing,
// takes the program's write without losing what else it holds, and refuses a
// value it cannot store faithfully without touching the file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QTemporaryDir>

#include "book/settings_file.h"
#include "child_process.h"
#include "test_books.h"

namespace reliability {
namespace {

QByteArray Repeat(char c, int n) {
    return QByteArray(n, c);
}

// The six entries of the exit flow.
std::vector<SettingEntry> ExitEntries() {
    return {{u"AutoLoad"_qs, u"Path"_qs, u"/home/keiri/帳簿/2024年度.trvo"_qs},
            {u"FormSize"_qs, u"Height"_qs, u"9000"_qs},
            {u"FormSize"_qs, u"Width"_qs, u"12000"_qs},
            {u"FormSize"_qs, u"Top"_qs, u"300"_qs},
            {u"FormSize"_qs, u"Left"_qs, u"450"_qs},
            {u"FormSize"_qs, u"WindowState"_qs, u"2"_qs}};
}

struct Case {
    const char* name;
    QByteArray file;
    QString optionZero;  // what Option/0 reads as
};

TEST(BadSettingsFile, ReadsThenTakesTheExitWrite) {
    QByteArray straddle =
        "[Option]\n0=" + Repeat('a', 1022) + "\x8C\xBB" + "\n";  // 現 at 1023-1024
    QByteArray garbage;
    for (int i = 0; i < 1024; ++i) {
        garbage += char((i * 37 + 11) & 0xFF);
    }
    const Case cases[] = {
        {"empty", "", u""_qs},
        {"garbage bytes", garbage, u""_qs},
        {"CRLF", "[Option]\r\n0=1\r\n1=0\r\n", u"1"_qs},
        {"LF", "[Option]\n0=1\n1=0\n", u"1"_qs},
        {"no trailing newline", "[Option]\r\n1=0\r\n0=1", u"1"_qs},
        {"section only, no newline", "[Option]", u""_qs},
        {"names in other case", "[OPTION]\n0=1\n[autoload]\npath=x\n", u"1"_qs},
        {"blanks and quotes", "  [ Option ]  \n 0 =  \"1\"  \n", u"1"_qs},
        {"key of another section", "[AutoLoad]\n0=1\n[Option]\n1=1\n", u""_qs},
        {"first of two sections", "[Option]\n0=1\n[Option]\n0=0\n", u"1"_qs},
        {"NUL inside the value", QByteArray("[Option]\n0=1\0002\n", 15), u"1"_qs},
        {"value not code page 932", "[Option]\n0=\xFF\xFF\n", u""_qs},
        {"huge value", "[Option]\n0=" + Repeat('7', 5000) + "\n", QString(1023, u'7')},
        {"double-byte character across 1023 bytes", straddle, QString(1022, u'a')},
        {"huge number", "[Option]\n0=99999999999999999999999\n", u"99999999999999999999999"_qs},
        {"long junk before the section", Repeat('x', 3 << 20) + "\n" + "[Option]\n0=1\n", u"1"_qs},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"iniFile.ini"_qs);
    const int files = OpenFileCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteBytes(path, c.file));
        EXPECT_EQ(ReadSetting(path, u"Option"_qs, u"0"_qs), c.optionZero);
        EXPECT_EQ(ReadSetting(path, u"AutoLoad"_qs, u"Missing"_qs), u""_qs);
        EXPECT_EQ(ReadSetting(path, u"Nowhere"_qs, u"0"_qs), u""_qs);

        ASSERT_TRUE(WriteSettings(path, ExitEntries()));
        for (const SettingEntry& e : ExitEntries()) {
            EXPECT_EQ(ReadSetting(path, e.section, e.key), e.value) << e.key.toStdString();
        }
        EXPECT_EQ(ReadSetting(path, u"Option"_qs, u"0"_qs), c.optionZero) << "Option changed";
        const QByteArray after = FileBytes(path);
        const bool hasExitSections = c.file.toLower().contains("[autoload]");
        if (!hasExitSections) {
            // New sections go after everything the file held.
            EXPECT_TRUE(after.startsWith(c.file.left(c.file.size() - 1))) << "bytes lost";
        }
        if (c.file.contains('\n') && !c.file.contains("\r\n")) {
            EXPECT_FALSE(after.contains("\r\n")) << "line breaks mixed";
        }
        // Writing the same again changes nothing: the keys are found where they are.
        ASSERT_TRUE(WriteSettings(path, ExitEntries()));
        EXPECT_EQ(FileBytes(path), after);
        EXPECT_EQ(FolderEntries(dir.path()), QStringList{u"iniFile.ini"_qs});
        EXPECT_EQ(OpenFileCount(), files);
    }
}

TEST(BadSettingsFile, LastLineEndingInALoneCarriageReturn) {
    // Found by fuzz_settings_file: a file cut between "\r" and "\n" took the new
    // key onto its last line ("6=1\rPath=..."), so the key never read back.
    struct Case {
        const char* name;
        QByteArray file;
    } cases[] = {
        {"in the section that gets the key", "[AutoLoad]\r\nOther=1\r"},
        {"in another section", "[Option]\r\n0=1\r"},
        {"LF file", "[Option]\n0=1\r"},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"iniFile.ini"_qs);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteBytes(path, c.file));
        const QString before0 = ReadSetting(path, u"Option"_qs, u"0"_qs);
        const QString beforeOther = ReadSetting(path, u"AutoLoad"_qs, u"Other"_qs);
        ASSERT_TRUE(WriteSettings(path, ExitEntries()));
        for (const SettingEntry& e : ExitEntries()) {
            EXPECT_EQ(ReadSetting(path, e.section, e.key), e.value) << e.key.toStdString();
        }
        EXPECT_EQ(ReadSetting(path, u"Option"_qs, u"0"_qs), before0);
        EXPECT_EQ(ReadSetting(path, u"AutoLoad"_qs, u"Other"_qs), beforeOther);
    }
}

TEST(BadSettingsFile, AKeyPastManyOddLinesIsReadAndWritten) {
    // Found reading the reader: each line searched the rest of the whole file for
    // its "]" or "=", so a few megabytes of such lines took hours.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"iniFile.ini"_qs);
    QByteArray file;
    for (int i = 0; i < 500000; ++i) {
        file += "[\n";  // a header line without its "]"
    }
    file += "[Option]\n";
    for (int i = 0; i < 500000; ++i) {
        file += "x\n";  // a line without "="
    }
    file += "0=1\n";
    ASSERT_TRUE(WriteBytes(path, file));
    // The key past all of them is found and rewritten; the time it takes is
    // measured in bench/settings_file_bench (the old quadratic search took
    // well over ten seconds here).
    EXPECT_EQ(ReadSetting(path, u"Option"_qs, u"0"_qs), u"1"_qs);
    EXPECT_TRUE(WriteSettings(path, {{u"Option"_qs, u"0"_qs, u"0"_qs}}));
    EXPECT_EQ(ReadSetting(path, u"Option"_qs, u"0"_qs), u"0"_qs);
}

TEST(BadSettingsFile, RefusedWritesLeaveTheFileAlone) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"iniFile.ini"_qs);
    const QByteArray original = "[Option]\r\n0=1\r\n[AutoLoad]\r\nPath=/old.trvo\r\n";
    struct Refused {
        const char* name;
        SettingEntry entry;
    } cases[] = {
        {"line break in a value (would forge a key)",
         {u"AutoLoad"_qs, u"Path"_qs, u"x\r\n[Option]\r\n0=0"_qs}},
        {"bare LF in a value", {u"AutoLoad"_qs, u"Path"_qs, u"a\nb"_qs}},
        {"NUL in a value", {u"AutoLoad"_qs, u"Path"_qs, QString::fromUtf16(u"a\0b", 3)}},
        {"character outside the code page", {u"AutoLoad"_qs, u"Path"_qs, u"/home/😀.trvo"_qs}},
        {"lone surrogate", {u"AutoLoad"_qs, u"Path"_qs, QString(QChar(0xD800))}},
        {"empty key", {u"AutoLoad"_qs, u""_qs, u"1"_qs}},
        {"\"=\" in a key", {u"AutoLoad"_qs, u"Pa=th"_qs, u"1"_qs}},
        {"\"]\" in a section", {u"Auto]Load"_qs, u"Path"_qs, u"1"_qs}},
    };
    const int files = OpenFileCount();
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteBytes(path, original));
        // A good entry before the bad one is not written either: all or nothing.
        EXPECT_FALSE(WriteSettings(path, {{u"FormSize"_qs, u"Top"_qs, u"1"_qs}, c.entry}));
        EXPECT_EQ(FileBytes(path), original);
        EXPECT_EQ(FolderEntries(dir.path()), QStringList{u"iniFile.ini"_qs});
        EXPECT_EQ(OpenFileCount(), files);
    }
}

TEST(BadSettingsFile, UnwritablePlaces) {
    QTemporaryDir parent;
    ASSERT_TRUE(parent.isValid());
    ASSERT_EQ(::chmod(QFile::encodeName(parent.path()).constData(), 0755), 0);
    const QString folder = parent.filePath(u"program"_qs);
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString path = folder + u"/iniFile.ini"_qs;
    const QByteArray original = "[Option]\n0=1\n";
    ASSERT_TRUE(WriteBytes(path, original));
    const QByteArray folderName = QFile::encodeName(folder);
    const uid_t user = ::geteuid() == 0 ? 65534 : ::geteuid();
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(folderName.constData(), user, user), 0);
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), user, user), 0);
    }
    struct Place {
        const char* name;
        mode_t folderMode;
        mode_t fileMode;
    } places[] = {{"read-only file", 0755, 0444}, {"read-only folder", 0555, 0644}};
    for (const Place& p : places) {
        SCOPED_TRACE(p.name);
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), p.fileMode), 0);
        ASSERT_EQ(::chmod(folderName.constData(), p.folderMode), 0);
        const ChildResult res = RunInChild([&]() -> std::string {
            if (::geteuid() == 0 && (::setgid(user) != 0 || ::setuid(user) != 0)) {
                return "SKIP: cannot give up root";
            }
            const int files = OpenFileCount();
            if (WriteSettings(path, ExitEntries())) {
                return "the write did not fail";
            }
            if (OpenFileCount() != files) {
                return "file handles leaked";
            }
            if (FolderEntries(folder) != QStringList{u"iniFile.ini"_qs}) {
                return "a temporary file was left";
            }
            return {};
        });
        ::chmod(folderName.constData(), 0755);
        ASSERT_TRUE(res.finished) << res.report;
        if (IsSkip(res.report)) {
            GTEST_SKIP() << res.report;
        }
        EXPECT_EQ(res.report, "");
        EXPECT_EQ(FileBytes(path), original);
    }
    // A pipe or a device where the file should be: reads give "" at once
    // (found reading the reader: a pipe blocked start-up), writes are refused.
    const QString pipe = parent.filePath(u"pipe.ini"_qs);
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
    const QString zero = parent.filePath(u"zero.ini"_qs);
    ASSERT_TRUE(QFile::link(u"/dev/zero"_qs, zero));
    for (const QString& odd : {pipe, zero}) {
        EXPECT_EQ(ReadSetting(odd, u"Option"_qs, u"0"_qs), u""_qs);
        EXPECT_FALSE(WriteSettings(odd, ExitEntries()));
        EXPECT_FALSE(SettingsFileExists(odd));
    }
    // A folder where the file should be.
    const QString asFolder = parent.filePath(u"iniFolder"_qs);
    ASSERT_TRUE(QDir().mkdir(asFolder));
    EXPECT_FALSE(WriteSettings(asFolder, ExitEntries()));
    EXPECT_EQ(ReadSetting(asFolder, u"Option"_qs, u"0"_qs), u""_qs);
    EXPECT_FALSE(SettingsFileExists(asFolder));
}

}  // namespace
}  // namespace reliability
