#include "accounts/chart_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include "accounts/class_table.h"
#include "book/cp932.h"

namespace {

QString ShippedChart(const char* file) {
    return QStringLiteral(TORIVO_CHART_DIR "/") + QString::fromUtf8(file);
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

const QByteArray kHead = "科目表\tテスト\n勘定科目\t所属1\t所属2\t所属3\tコード\t税区分\n";

struct ShippedCase {
    const char* id;
    const char* file;
    const char* name;
    std::vector<const char16_t*> required;
    std::vector<const char16_t*> absent;
};

class ShippedChartTest : public testing::TestWithParam<ShippedCase> {};

TEST_P(ShippedChartTest, LoadsWithTableClassesUniqueCodesAndPresetTaxCategories) {
    const ShippedCase& c = GetParam();
    const ChartReadResult read = ReadChartFile(ShippedChart(c.file));
    ASSERT_TRUE(read.chart) << read.problem.toStdString();
    EXPECT_EQ(read.chart->name, QString::fromUtf8(c.name));
    QSet<QString> codes;
    QSet<QString> names;
    for (const ChartAccount& a : read.chart->accounts) {
        const Account& acc = a.account;
        SCOPED_TRACE(acc.name.toStdString());
        EXPECT_TRUE(ClassTable::Instance().IsClassRow(acc.class1, acc.class2, acc.class3));
        EXPECT_FALSE(codes.contains(acc.code));
        EXPECT_FALSE(names.contains(acc.name));
        EXPECT_LE(cp932::ByteLength(acc.name), limits::kAccountName);
        codes.insert(acc.code);
        names.insert(acc.name);
        // The chart's column and the presets the tax summary falls back on agree.
        const TaxCategoryPreset preset = PresetTaxCategory(acc.name, acc.class1);
        if (preset.category != TaxCategoryId::OutOfScope) {
            EXPECT_EQ(TaxCategoryCode(a.taxCategory), TaxCategoryCode(preset.category));
        }
        if (acc.class1 == u"資産" || acc.class1 == u"負債" || acc.class1 == u"資本") {
            EXPECT_EQ(a.taxCategory, TaxCategoryId::OutOfScope);
        }
    }
    for (const char16_t* name : c.required) {
        EXPECT_TRUE(names.contains(QString::fromUtf16(name)))
            << QString::fromUtf16(name).toStdString();
    }
    for (const char16_t* name : c.absent) {
        EXPECT_FALSE(names.contains(QString::fromUtf16(name)))
            << QString::fromUtf16(name).toStdString();
    }
    const std::vector<Account> accounts = ChartBookAccounts(*read.chart);
    ASSERT_EQ(accounts.size(), read.chart->accounts.size());
    for (const Account& a : accounts) {
        EXPECT_EQ(a.openingBalance, Currency());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Charts, ShippedChartTest,
    testing::Values(
        ShippedCase{"corporation",
                    "corporation.tsv",
                    "法人（一般）",
                    {u"現金", u"普通預金", u"売掛金", u"買掛金", u"資本金", u"繰越利益剰余金",
                     u"売上高", u"仕入高", u"給料手当", u"地代家賃", u"減価償却費", u"支払利息",
                     u"法人税等", u"仮払消費税", u"仮受消費税", u"未払消費税等"},
                    {u"元入金", u"事業主貸", u"事業主借"}},
        ShippedCase{"sole_proprietor",
                    "sole-proprietor.tsv",
                    "個人事業主（青色申告）",
                    {u"事業主貸",   u"事業主借",   u"元入金",     u"租税公課",   u"荷造運賃",
                     u"水道光熱費", u"旅費交通費", u"通信費",     u"広告宣伝費", u"接待交際費",
                     u"損害保険料", u"修繕費",     u"消耗品費",   u"減価償却費", u"福利厚生費",
                     u"給料賃金",   u"外注工賃",   u"利子割引料", u"地代家賃",   u"貸倒金",
                     u"雑費"},
                    {u"資本金", u"繰越利益剰余金", u"法人税等"}}),
    [](const testing::TestParamInfo<ShippedCase>& p) { return std::string(p.param.id); });

TEST(ChartFileTest, RefusesWhatTheAccountEditorsWouldRefuseNamingTheLine) {
    struct Case {
        const char* why;
        QByteArray bytes;
        const char* problem;  // part of the message
    };
    const std::vector<Case> cases = {
        {"class pair not in the table", kHead + "現金\t収益\t流動資産\t\t100\tOUT\n",
         "3行目: 勘定科目「現金」の所属「収益／流動資産／」は科目分類表にありません。"},
        {"no third level where the second has some", kHead + "建物\t資産\t固定資産\t\t100\t\n",
         "3行目"},
        {"third level where the second has none", kHead + "現金\t資産\t流動資産\t投資等\t100\t\n",
         "科目分類表にありません"},
        {"duplicate code",
         kHead + "現金\t資産\t流動資産\t\t100\t\n# note\n預金\t資産\t流動資産\t\t100\t\n",
         "5行目: コード「100」が二度あります"},
        {"duplicate name", kHead + "現金\t資産\t流動資産\t\t100\t\n現金\t資産\t流動資産\t\t101\t\n",
         "4行目: 勘定科目「現金」が二度あります"},
        {"name past 15 bytes", kHead + "一二三四五六七八\t資産\t流動資産\t\t100\t\n", "15バイト"},
        {"code not digits", kHead + "現金\t資産\t流動資産\t\t1A\t\n", "4桁までの数字"},
        {"code too long", kHead + "現金\t資産\t流動資産\t\t12345\t\n", "4桁までの数字"},
        {"unknown tax code", kHead + "売上高\t収益\t売上高\t\t400\tS99\n", "知らない税区分"},
        {"too few fields", kHead + "現金\t資産\t流動資産\n", "3行目: 項目は6つ"},
        {"no name line", "勘定科目\t所属1\t所属2\t所属3\tコード\t税区分\n", "1行目: 最初の行"},
        {"wrong heading", "科目表\tX\n科目\t所属1\n", "2行目: 見出し"},
        {"no accounts", kHead, "2行目: 勘定科目がありません"},
        {"no heading", "科目表\tX\n", "1行目: 見出しの行がありません"},
        {"nothing but comments", "# x\n\n", "2行目: 科目表の名前の行がありません"},
        {"not UTF-8", kHead + "\x8C\xBB\x8B\xE0\t資産\t流動資産\t\t100\t\n", "UTF-8"},
        {"unstorable name", kHead + "😀\t資産\t流動資産\t\t100\t\n", "保存できない文字"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const ChartReadResult r = ParseChart(c.bytes);
        EXPECT_FALSE(r.chart);
        EXPECT_TRUE(r.problem.contains(QString::fromUtf8(c.problem))) << r.problem.toStdString();
    }
}

TEST(ChartFileTest, ReadsCommentsBlankLinesCrLfBomAndAnEmptyTaxColumn) {
    const QByteArray bytes =
        "\xEF\xBB\xBF# a chart\r\n\r\n科目表\t自分の科目表\r\n"
        "勘定科目\t所属1\t所属2\t所属3\tコード\t税区分\r\n"
        "現金\t資産\t流動資産\t\t1\t\r\n"
        "建物\t資産\t固定資産\t有形固定資産\t2\tOUT\r\n"
        "売上高\t収益\t売上高\t\t3\tS08\r\n"
        "雑費\t費用\t販売費および一般管理費\t\t4\n";
    const ChartReadResult r = ParseChart(bytes);
    ASSERT_TRUE(r.chart) << r.problem.toStdString();
    EXPECT_EQ(r.chart->name, u"自分の科目表"_qs);
    ASSERT_EQ(r.chart->accounts.size(), 4u);
    EXPECT_EQ(r.chart->accounts[1].account.class3, u"有形固定資産"_qs);
    EXPECT_EQ(r.chart->accounts[2].taxCategory, TaxCategoryId::Sales8);
    EXPECT_EQ(r.chart->accounts[3].taxCategory, TaxCategoryId::OutOfScope);
    EXPECT_EQ(r.chart->accounts[3].account.code, u"4"_qs);
}

TEST(ChartFileTest, ListsEveryFolderInOrderAnEarlierNameHidingALaterFile) {
    QTemporaryDir program;
    QTemporaryDir user;
    ASSERT_TRUE(program.isValid() && user.isValid());
    ASSERT_TRUE(QFile::copy(ShippedChart("corporation.tsv"),
                            program.filePath(QStringLiteral("corporation.tsv"))));
    ASSERT_TRUE(QFile::copy(ShippedChart("sole-proprietor.tsv"),
                            program.filePath(QStringLiteral("sole-proprietor.tsv"))));
    const QByteArray office =
        "科目表\t会計事務所の科目表\n勘定科目\t所属1\t所属2\t所属3\tコード\t税区分\n"
        "現金\t資産\t流動資産\t\t1\t\n";
    WriteFile(user.filePath(QStringLiteral("a-office.tsv")), office);
    // The same name as a shipped chart: the program's folder wins.
    WriteFile(user.filePath(QStringLiteral("b-same.tsv")),
              "科目表\t法人（一般）\n勘定科目\t所属1\t所属2\t所属3\tコード\t税区分\n"
              "現金\t資産\t流動資産\t\t1\t\n");
    WriteFile(user.filePath(QStringLiteral("c-broken.tsv")), "科目表\t壊れた\n");
    WriteFile(user.filePath(QStringLiteral("notes.txt")), "not a chart");
    QStringList problems;
    const std::vector<ChartListing> list = ListCharts(
        {program.path(), QDir(program.path()).filePath(QStringLiteral("missing")), user.path()},
        &problems);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].name, u"法人（一般）"_qs);
    EXPECT_EQ(list[0].path, program.filePath(QStringLiteral("corporation.tsv")));
    EXPECT_EQ(list[1].name, u"個人事業主（青色申告）"_qs);
    EXPECT_EQ(list[2].name, u"会計事務所の科目表"_qs);
    EXPECT_EQ(list[2].path, user.filePath(QStringLiteral("a-office.tsv")));
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems[0].contains(u"c-broken.tsv"_qs));
}

}  // namespace
