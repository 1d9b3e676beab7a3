#include "journal/statement_profile.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

const QString kStatements = QStringLiteral(TORIVO_FIXTURE_DIR "/statements/");

QByteArray Fixture(const char* name) {
    QFile f(kStatements + QString::fromUtf8(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

Currency Yen(qint64 units) {
    return *Currency::FromUnits(units);
}

QByteArray Utf8(const char16_t* text) {
    return QString::fromUtf16(text).toUtf8();
}

// Each fixture read the way an import reads it: by a profile that names only
// the account, so the header is found by its names.
TEST(StatementProfile, ReadsEachFixtureByTheNamesOfItsHeader) {
    struct Case {
        const char* file;
        StatementEncoding encoding;
        QChar delimiter;
        size_t count;
        QDate firstDate;
        qint64 firstAmount;
        qint64 total;  // the lines' amounts added up
        std::optional<qint64> lastBalance;
        int skipped;  // titles, header, totals and notes
    };
    const Case cases[] = {
        {"bank_sjis_two_columns.csv", StatementEncoding::Cp932, u',', 3, QDate(2025, 4, 1), 120000,
         120000 - 8250 - 440, 611310, 4},
        {"bank_utf8bom_out_in_newest_first.csv", StatementEncoding::Utf8WithBom, u',', 3,
         QDate(2025, 4, 25), -440, 120000 - 8250 - 440, 611310, 1},
        {"card_utf8_era_dates.csv", StatementEncoding::Utf8, u',', 2, QDate(2025, 4, 5), -3980,
         -12180, std::nullopt, 3},
        {"bank_sjis_signed.tsv", StatementEncoding::Cp932, u'\t', 2, QDate(2025, 4, 1), 120000,
         120000 - 8250, 611750, 1},
    };
    StatementProfile profile;
    profile.account = u"普通預金"_qs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const StatementReadResult read = ReadStatementTable(Fixture(c.file));
        ASSERT_TRUE(read.table) << read.problem.text().toStdString();
        EXPECT_EQ(read.table->encoding, c.encoding);
        EXPECT_EQ(read.table->delimiter, c.delimiter);
        const StatementLayoutResult located = LocateStatement(*read.table, profile);
        ASSERT_TRUE(located.layout) << located.problem.text().toStdString();
        const StatementLinesResult lines =
            ReadStatementLines(*read.table, located.layout->headerRow, located.layout->columns);
        ASSERT_TRUE(lines.problems.empty()) << lines.problems[0].text().toStdString();
        ASSERT_EQ(lines.lines.size(), c.count);
        EXPECT_EQ(lines.lines[0].date, c.firstDate);
        EXPECT_EQ(lines.lines[0].amount, Yen(c.firstAmount));
        Currency total;
        for (const StatementLine& l : lines.lines) {
            total += l.amount;
        }
        EXPECT_EQ(total, Yen(c.total));
        EXPECT_EQ(lines.skipped, c.skipped);
        const std::optional<Currency> balance = lines.lines.back().balance;
        const std::optional<Currency> first = lines.lines.front().balance;
        // Newest first: the latest balance stands at the top.
        const std::optional<Currency> latest =
            lines.lines.back().date < lines.lines.front().date ? first : balance;
        EXPECT_EQ(latest, c.lastBalance ? std::optional(Yen(*c.lastBalance)) : std::nullopt);
    }
}

TEST(StatementProfile, ItsTextFormReadsBackAsItWas) {
    const QByteArray text = Utf8(
        u"# テスト銀行の明細\n"
        u"[取込設定]\n"
        u"名前 = 普通預金 テスト銀行\n"
        u"勘定科目 = 普通預金\n"
        u"文字コード = Shift_JIS\n"
        u"区切り = カンマ\n"
        u"見出し = 日付,摘要,お支払金額,お預り金額,差引残高\n"
        u"日付 = 1\n適用 = 2\n出金 = 3\n入金 = 4\n残高 = 5\n"
        u"\n[規則]\n含む = ﾃﾞﾝｷ\n金額 = 1,000～50,000\n向き = 出金\n相手科目 = 水道光熱費\n"
        u"適用の書き換え = 電気代\n税区分 = 課対仕入10%\n"
        u"\n[規則]\n正規表現 = ^振込 .*ｻｸﾗﾔ$\n相手科目 = 売掛金\n手数料 = 440\n手数料科目 = "
        u"支払手数料\n"
        u"\n[規則]\n始まる = ﾃｽｳﾘｮｳ\n金額 = ～880\n相手科目 = 支払手数料\n");
    const StatementProfileRead read = ReadStatementProfile(text);
    ASSERT_TRUE(read.profile) << read.problem.text().toStdString();
    const StatementProfile& p = *read.profile;
    EXPECT_EQ(p.name, u"普通預金 テスト銀行");
    EXPECT_EQ(p.account, u"普通預金");
    EXPECT_EQ(p.encoding, StatementEncoding::Cp932);
    EXPECT_EQ(p.delimiter, u',');
    EXPECT_EQ(p.header.size(), 5);
    ASSERT_TRUE(p.columns);
    EXPECT_EQ(p.columns->date, 0);
    EXPECT_EQ(p.columns->out, 2);
    EXPECT_EQ(p.columns->in, 3);
    EXPECT_EQ(p.columns->balance, 4);
    EXPECT_EQ(p.columns->amount, -1);
    ASSERT_EQ(p.rules.size(), 3u);
    EXPECT_EQ(p.rules[0].match, RuleMatch::Contains);
    EXPECT_EQ(p.rules[0].minAmount, Yen(1000));
    EXPECT_EQ(p.rules[0].maxAmount, Yen(50000));
    EXPECT_EQ(p.rules[0].direction, RuleDirection::Out);
    EXPECT_EQ(p.rules[0].rewrite, u"電気代");
    EXPECT_EQ(p.rules[0].taxCategory, u"課対仕入10%");
    EXPECT_EQ(p.rules[0].sourceLine, 14);
    EXPECT_EQ(p.rules[1].match, RuleMatch::Regex);
    EXPECT_EQ(p.rules[1].fee, Yen(440));
    EXPECT_EQ(p.rules[1].feeAccount, u"支払手数料");
    EXPECT_FALSE(p.rules[0].fee);
    EXPECT_EQ(p.rules[2].match, RuleMatch::StartsWith);
    EXPECT_FALSE(p.rules[2].minAmount);
    EXPECT_EQ(p.rules[2].maxAmount, Yen(880));

    const StatementProfileRead again = ReadStatementProfile(WriteStatementProfile(p).toUtf8());
    ASSERT_TRUE(again.profile) << again.problem.text().toStdString();
    EXPECT_EQ(WriteStatementProfile(*again.profile), WriteStatementProfile(p));
    EXPECT_EQ(again.profile->rules.size(), 3u);
    EXPECT_EQ(again.profile->columns->in, 3);
}

TEST(StatementProfile, RefusesWhatItCannotUnderstandWithTheLine) {
    struct Case {
        const char16_t* text;
        const char16_t* problem;
    };
    const Case cases[] = {
        {u"名前 = a\n", u"1行目: [取込設定] より前に設定があります。"},
        {u"[取込設定]\n名前 = a\n", u"[取込設定] に 勘定科目 がありません。"},
        {u"[取込設定]\n勘定科目 = 普通預金\n色 = 赤\n",
         u"3行目: [取込設定] に知らないキー「色」があります。"},
        {u"[取込設定]\n勘定科目 = 普通預金\n日付 = ゼロ\n",
         u"3行目: 列の番号「ゼロ」は1からの数ではありません。"},
        {u"[取込設定]\n勘定科目 = 普通預金\n適用 = 2\n",
         u"列を指定するときは 日付 と 金額（または 出金・入金）の列が要ります。"},
        {u"[取込設定]\n勘定科目 = 普通預金\n文字コード = EUC-JP\n",
         u"3行目: 文字コード「EUC-JP」は 自動・Shift_JIS・UTF-8 のどれでもありません。"},
        {u"[取込設定]\n勘定科目 = 普通預金\n[規則]\n相手科目 = 現金\n",
         u"3行目: 規則の条件（含む・始まる・正規表現）の文字がありません。"},
        {u"[取込設定]\n勘定科目 = 普通預金\n[規則]\n含む = a\n始まる = b\n",
         u"5行目: 一つの規則に条件（含む・始まる・正規表現）は一つです。"},
        {u"[取込設定]\n勘定科目 = 普通預金\n[規則]\n含む = a\n",
         u"3行目: 規則の相手科目がありません。"},
        {u"[取込設定]\n勘定科目 = 普通預金\n[規則]\n正規表現 = (ab\n相手科目 = 現金\n",
         u"3行目: 正規表現「(ab」が正しくありません"},
        {u"[取込設定]\n勘定科目 = 普通預金\n[規則]\n含む = a\n金額 = 900～100\n相手科目 = 現金\n",
         u"3行目: 規則の金額の範囲が逆です（下限が上限より大きい）。"},
        {u"[取込設定]\n勘定科目 = 普通預金\n[規則]\n含む = a\n相手科目 = 買掛金\n手数料 = 440\n",
         u"3行目: 規則に手数料があって手数料科目がありません。"},
        {u"[取込設定]\n勘定科目 = 普通預金\n[規則]\n含む = a\n相手科目 = 買掛金\n手数料科目 = "
         u"支払手数料\n",
         u"3行目: 規則に手数料科目があって手数料がありません。"},
        {u"[取込設定]\n勘定科目 = 普通預金\n[規則]\n含む = a\n相手科目 = 買掛金\n手数料 = 0\n"
         u"手数料科目 = 支払手数料\n",
         u"3行目: 規則の手数料は0より大きい金額です。"},
        {u"[取込設定]\n勘定科目 = 普通預金\n[規則]\n含む = a\n相手科目 = 買掛金\n手数料 = 440\n"
         u"手数料科目 = 普通預金\n",
         u"3行目: 規則の手数料科目「普通預金」は取り込む勘定科目そのものです。"},
        // A rule booking the account against itself, wherever the account is named.
        {u"[取込設定]\n勘定科目 = 普通預金\n[規則]\n含む = ATM\n相手科目 = 普通預金\n",
         u"3行目: 規則の相手科目「普通預金」は取り込む勘定科目そのものです。"},
        {u"[取込設定]\n[規則]\n含む = ATM\n相手科目 = 普通預金\n[取込設定]\n勘定科目 = 普通預金\n",
         u"5行目: [取込設定] が二つあります。"},
        {u"[取込設定]\n勘定科目 = 普通預金\n[その他]\n",
         u"3行目: 知らない見出し「[その他]」です。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        const StatementProfileRead read = ReadStatementProfile(Utf8(c.text));
        EXPECT_FALSE(read.profile);
        EXPECT_TRUE(read.problem.text().startsWith(QString::fromUtf16(c.problem)))
            << read.problem.text().toStdString();
    }
    EXPECT_FALSE(ReadStatementProfile(QByteArray("[\0]", 3)).profile);
}

TEST(StatementProfile, IsChosenByTheHeaderAndChecksTheFileAgainstItself) {
    const StatementReadResult read = ReadStatementTable(Fixture("bank_sjis_two_columns.csv"));
    ASSERT_TRUE(read.table);
    StatementProfile card;
    card.name = u"カード"_qs;
    card.header = QStringList{u"ご利用日"_qs, u"ご利用店名"_qs, u"ご利用金額"_qs};
    StatementProfile bank;
    bank.name = u"銀行"_qs;
    // Width and blanks as another download spelt them.
    bank.header =
        QStringList{u"日付"_qs, u"摘要"_qs, u"お支払金額"_qs, u"お預り金額"_qs, u"差引残高 "_qs};
    const std::vector<StatementProfile> profiles{card, bank};
    const StatementProfile* chosen = ChooseStatementProfile(profiles, *read.table);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->name, u"銀行");
    EXPECT_EQ(LocateStatement(*read.table, bank).layout->headerRow, 2);

    EXPECT_EQ(LocateStatement(*read.table, card).problem.why,
              u"取込設定「カード」の見出しの行がファイルにありません。");
    StatementProfile utf8 = bank;
    utf8.encoding = StatementEncoding::Utf8;
    EXPECT_EQ(LocateStatement(*read.table, utf8).problem.why,
              u"文字コードが取込設定（UTF-8）と違います（ファイルはShift_JIS）。");
    StatementProfile tabs = bank;
    tabs.delimiter = u'\t';
    EXPECT_EQ(LocateStatement(*read.table, tabs).problem.why,
              u"取込設定はタブ区切りですが、ファイルはカンマ区切りです。");
}

}  // namespace
