#include "book/settings_file.h"
#include "support/scoped_environment.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

class SettingsFile : public ::testing::Test {
  protected:
    QString ini() const { return dir.filePath(u"iniFile.ini"_qs); }
    void put(const QByteArray& bytes) const {
        QFile f(ini());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray bytes() const {
        QFile f(ini());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString read(const char16_t* section, const char16_t* key) const {
        return ReadSetting(ini(), QString::fromUtf16(section), QString::fromUtf16(key));
    }
    QTemporaryDir dir;
};

const std::vector<SettingEntry> kExitEntries = {
    {u"AutoLoad"_qs, u"Path"_qs, u"/home/経理/帳簿.trvo"_qs},
    {u"FormSize"_qs, u"Height"_qs, u"7200"_qs},
    {u"FormSize"_qs, u"Width"_qs, u"9600"_qs},
    {u"FormSize"_qs, u"Top"_qs, u"600"_qs},
    {u"FormSize"_qs, u"Left"_qs, u"900"_qs},
    {u"FormSize"_qs, u"WindowState"_qs, u"0"_qs},
};

TEST_F(SettingsFile, NothingBeforeTheFileExistsAndTheFirstWriteCreatesIt) {
    EXPECT_FALSE(SettingsFileExists(ini()));
    EXPECT_EQ(read(u"Option", u"0"), u"");
    const QString nested = dir.filePath(u"config/torivo/iniFile.ini"_qs);
    ASSERT_TRUE(WriteSettings(nested, {{u"Option"_qs, u"0"_qs, u"1"_qs}}));
    EXPECT_TRUE(SettingsFileExists(nested));
    EXPECT_EQ(ReadSetting(nested, u"option"_qs, u"0"_qs), u"1");
}

TEST_F(SettingsFile, ExitEntriesAddTheirSectionsAndLeaveOptionAsItWas) {
    const QByteArray option =
        "[Option]\r\n0=1\r\n1=0\r\n2=0\r\n3=1\r\n4=0\r\n5=0\r\n6=1\r\n7=1\r\n8=1\r\n";
    put(option);
    ASSERT_TRUE(WriteSettings(ini(), kExitEntries));
    EXPECT_EQ(
        bytes(),
        option + QByteArray("[AutoLoad]\r\nPath=/home/\x8c\x6f\x97\x9d/\x92\xa0\x95\xeb.trvo\r\n"
                            "[FormSize]\r\nHeight=7200\r\nWidth=9600\r\nTop=600\r\n"
                            "Left=900\r\nWindowState=0\r\n"));
    EXPECT_EQ(read(u"AUTOLOAD", u"path"), u"/home/経理/帳簿.trvo");
    EXPECT_EQ(read(u"Option", u"1"), u"0");
}

TEST_F(SettingsFile, AWriteChangesOnlyTheValueOrAddsTheKeyAtTheEndOfItsSection) {
    put("; kept as it is\n[formsize]\nHEIGHT = 100 \nTop=5\n\n[Other]\nx=1\n[FormSize]\nWidth=1");
    ASSERT_TRUE(WriteSettings(ini(), {{u"FormSize"_qs, u"Height"_qs, u"7200"_qs},
                                      {u"FormSize"_qs, u"Left"_qs, u"900"_qs},
                                      {u"FormSize"_qs, u"Top"_qs, u""_qs}}));
    // The first section of the name counts; the line breaks stay the file's own.
    EXPECT_EQ(bytes(), QByteArray("; kept as it is\n[formsize]\nHEIGHT =7200\nTop=\nLeft=900\n\n"
                                  "[Other]\nx=1\n[FormSize]\nWidth=1"));
    EXPECT_EQ(read(u"FormSize", u"Height"), u"7200");
    EXPECT_EQ(read(u"FormSize", u"Width"), u"");
    EXPECT_EQ(read(u"Other", u"X"), u"1");
}

TEST_F(SettingsFile, ValuesAreTrimmedUnquotedCutAtNulAndAt1023Bytes) {
    const QByteArray longValue(1500, 'p');
    // 1022 single bytes and one double-byte character: its second byte would be
    // byte 1024, so the whole character goes.
    const QByteArray straddling = QByteArray(1022, 'q') + "\x82\xa0" + "rest";
    put("[AutoLoad]\r\nPath=  \"/tmp/a b.trvo\"  \r\nNul=abc" + QByteArray(1, '\0') +
        "def\r\nLong=" + longValue + "\r\nWide=" + straddling + "\r\nBad=\x81\r\n");
    EXPECT_EQ(read(u"AutoLoad", u"Path"), u"/tmp/a b.trvo");
    EXPECT_EQ(read(u"AutoLoad", u"Nul"), u"abc");
    EXPECT_EQ(read(u"AutoLoad", u"Long"), QString(1023, u'p'));
    EXPECT_EQ(read(u"AutoLoad", u"Wide"), QString(1022, u'q'));
    EXPECT_EQ(read(u"AutoLoad", u"Bad"), u"");
    EXPECT_EQ(read(u"AutoLoad", u"Missing"), u"");
    EXPECT_EQ(read(u"Missing", u"Path"), u"");
}

TEST_F(SettingsFile, TextsThatCannotBeStoredFaithfullyWriteNothing) {
    put("[AutoLoad]\r\nPath=/old.trvo\r\n");
    const QByteArray before = bytes();
    const std::vector<SettingEntry> refused[] = {
        {{u"AutoLoad"_qs, u"Path"_qs, u"/tmp/x.trvo\r\n[Option]\r\n6=0"_qs}},  // forged lines
        {{u"AutoLoad"_qs, u"Path"_qs, u"/tmp/café.trvo"_qs}},  // no code in the page
        {{u"Auto]Load"_qs, u"Path"_qs, u"x"_qs}},
        {{u"AutoLoad"_qs, u"Pa=th"_qs, u"x"_qs}},
        {{u""_qs, u"Path"_qs, u"x"_qs}},
        {{u"FormSize"_qs, u"Top"_qs, u"1"_qs}, {u"AutoLoad"_qs, u"Path"_qs, QString(QChar(0))}},
    };
    for (const auto& entries : refused) {
        EXPECT_FALSE(WriteSettings(ini(), entries));
        EXPECT_EQ(bytes(), before);
    }
    EXPECT_FALSE(WriteSettings(dir.path(), {{u"Option"_qs, u"0"_qs, u"1"_qs}}));
}

TEST(SettingsLocation, ThePortableCopyBesideTheProgramElseTheUserConfigurationFolder) {
    QTemporaryDir program;
    QTemporaryDir config;
    const QString portable = program.filePath(u"iniFile.ini"_qs);
    const QString personal = config.filePath(u"torivo/iniFile.ini"_qs);
    // A writable program folder alone does not make it the settings' place.
    EXPECT_EQ(SettingsPathIn(program.path(), config.path()), personal);
    EXPECT_EQ(SettingsPathIn(QString(), config.path()), personal);
    // A folder of that name is no portable copy.
    ASSERT_TRUE(QDir(program.path()).mkdir(u"iniFile.ini"_qs));
    EXPECT_EQ(SettingsPathIn(program.path(), config.path()), personal);
    ASSERT_TRUE(QDir(program.path()).rmdir(u"iniFile.ini"_qs));
    {
        QFile f(portable);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(SettingsPathIn(program.path(), config.path()), portable);
    // An unwritable program folder with a copy in it still names the copy:
    // closing then asks whether to end without saving.
    ASSERT_TRUE(QFile::setPermissions(program.path(), QFile::ReadOwner | QFile::ExeOwner));
    EXPECT_EQ(SettingsPathIn(program.path(), config.path()), portable);
    QFile::setPermissions(program.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(SettingsLocation, FollowsXdgConfigHome) {
    QTemporaryDir config;
    const ScopedEnvironment environment("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    const QString path = DefaultSettingsPath();
    EXPECT_EQ(path, config.filePath(u"torivo/iniFile.ini"_qs));
}

TEST(SettingsLocation, AByteOrderMarkDoesNotHideTheFirstSection) {
    QTemporaryDir dir;
    const QString ini = dir.filePath(u"iniFile.ini"_qs);
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\xEF\xBB\xBF[FormSize]\r\nWidth=9000\r\n");
    }
    EXPECT_EQ(ReadSetting(ini, u"FormSize"_qs, u"Width"_qs), u"9000");
    ASSERT_TRUE(WriteSettings(ini, {{u"FormSize"_qs, u"Width"_qs, u"8000"_qs}}));
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("\xEF\xBB\xBF[FormSize]\r\nWidth=8000\r\n"));
}

}  // namespace
