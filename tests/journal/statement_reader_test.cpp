#include "journal/statement_reader.h"

#include <gtest/gtest.h>

#include "book/cp932.h"

namespace {

QByteArray Utf8(const char16_t* text) {
    return QString::fromUtf16(text).toUtf8();
}
QByteArray Sjis(const char16_t* text) {
    return cp932::Encode(QString::fromUtf16(text)).value();
}

Currency Yen(qint64 units) {
    return *Currency::FromUnits(units);
}

struct Expected {
    QDate date;
    const char16_t* text;
    qint64 amount;
    std::optional<qint64> balance;
};

struct FileCase {
    const char* what;
    QByteArray bytes;
    StatementEncoding encoding;
    QChar delimiter;
    std::vector<Expected> lines;
};

// Statements in the shapes banks and card companies use; the contents are ours.
TEST(StatementReader, ReadsTheShapesStatementsComeIn) {
    const FileCase cases[] = {
        {"bank, Shift_JIS, two amount columns, a title line and a totals line",
         Sjis(u"普通預金 入出金明細\r\n"
              u"日付,摘要,お支払金額,お預り金額,差引残高\r\n"
              u"2025/04/01,\"振込 ｶ)ｻｸﾗﾔ\",\"1,234\",,\"98,766\"\r\n"
              u"2025/04/25,給与,,\"250,000\",\"348,766\"\r\n"
              u"合計,,\"1,234\",\"250,000\",\r\n"),
         StatementEncoding::Cp932,
         u',',
         {{QDate(2025, 4, 1), u"振込 ｶ)ｻｸﾗﾔ", -1234, 98766},
          {QDate(2025, 4, 25), u"給与", 250000, 348766}}},
        {"bank, UTF-8 with BOM, 出金/入金, yyyymmdd",
         "\xEF\xBB\xBF" + Utf8(u"取引日,内容,出金,入金,残高\n"
                               u"20250402,ATM,10000,,90000\n"
                               u"20250403,利息,,12,90012\n"),
         StatementEncoding::Utf8WithBom,
         u',',
         {{QDate(2025, 4, 2), u"ATM", -10000, 90000}, {QDate(2025, 4, 3), u"利息", 12, 90012}}},
        {"card, UTF-8, one column of what was spent, era dates, quoted comma in a name",
         Utf8(u"ご利用日,ご利用店名,ご利用金額\n"
              u"R7.4.5,\"ｱﾏｿﾞﾝ, ﾏｰｹｯﾄ\",\"3,980\"\n"
              u"令和7年4月6日,〇〇電力,8200\n"),
         StatementEncoding::Utf8,
         u',',
         {{QDate(2025, 4, 5), u"ｱﾏｿﾞﾝ, ﾏｰｹｯﾄ", -3980, std::nullopt},
          {QDate(2025, 4, 6), u"〇〇電力", -8200, std::nullopt}}},
        {"TSV, one signed column, yyyy-mm-dd, unquoted comma in an amount, △ for minus",
         Utf8(u"日付\t摘要\t金額（円）\t残高\n"
              u"2025-04-07\t手数料\t△440\t1,000\n"
              u"2025-04-08\t入金\t1,000\t2,000\n"),
         StatementEncoding::Utf8,
         u'\t',
         {{QDate(2025, 4, 7), u"手数料", -440, 1000}, {QDate(2025, 4, 8), u"入金", 1000, 2000}}},
        {"a quoted field over two lines, blank lines, full-width figures",
         Sjis(u"日付,摘要,入出金\r\n\r\n2025/4/9,\"振込\r\nﾀﾅｶ\",－５００\r\n\r\n"),
         StatementEncoding::Cp932,
         u',',
         {{QDate(2025, 4, 9), u"振込\r\nﾀﾅｶ", -500, std::nullopt}}},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.what);
        const StatementReadResult read = ReadStatementTable(c.bytes);
        ASSERT_TRUE(read.table.has_value()) << read.problem.text().toStdString();
        EXPECT_EQ(read.table->encoding, c.encoding);
        EXPECT_EQ(read.table->delimiter, c.delimiter);
        const std::optional<StatementHeader> header = FindStatementHeader(*read.table);
        ASSERT_TRUE(header.has_value());
        const StatementLinesResult lines =
            ReadStatementLines(*read.table, header->row, header->columns);
        ASSERT_TRUE(lines.problems.empty()) << lines.problems[0].text().toStdString();
        ASSERT_EQ(lines.lines.size(), c.lines.size());
        for (size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_EQ(lines.lines[i].date, c.lines[i].date) << i;
            EXPECT_EQ(lines.lines[i].text, QString::fromUtf16(c.lines[i].text)) << i;
            EXPECT_EQ(lines.lines[i].amount, Yen(c.lines[i].amount)) << i;
            EXPECT_EQ(lines.lines[i].balance.has_value(), c.lines[i].balance.has_value()) << i;
            if (c.lines[i].balance) {
                EXPECT_EQ(*lines.lines[i].balance, Yen(*c.lines[i].balance)) << i;
            }
        }
    }
}

TEST(StatementReader, LinesKeepTheirFileLineNumbers) {
    const StatementReadResult read =
        ReadStatementTable(Utf8(u"明細\n\n日付,摘要,金額\n2025/4/1,\"a\nb\",1\n2025/4/2,c,2\n"));
    ASSERT_TRUE(read.table);
    const std::optional<StatementHeader> header = FindStatementHeader(*read.table);
    ASSERT_TRUE(header);
    const StatementLinesResult lines =
        ReadStatementLines(*read.table, header->row, header->columns);
    ASSERT_EQ(lines.lines.size(), 2u);
    EXPECT_EQ(lines.lines[0].line, 4);
    EXPECT_EQ(lines.lines[1].line, 6);
}

TEST(StatementReader, RefusesWhatIsNoStatementNamingLineAndWhy) {
    struct Case {
        const char* what;
        QByteArray bytes;
        const char16_t* problem;  // of the table, or of the lines
    };
    const Case cases[] = {
        {"binary data", QByteArray("PK\x03\x04\x00\x01", 6),
         u"文字のファイルではありません（バイナリのデータが含まれています）。"},
        {"neither encoding", QByteArray("\x82\xa0\xff\xfe,1\n"),
         u"文字コードを読めません（Shift_JISでもUTF-8でもありません）。"},
        {"a quote left open", Utf8(u"日付,摘要,金額\n2025/4/1,\"振込,1\n2025/4/2,x,2\n"),
         u"2行目: 引用符（\"）が閉じられていません。"},
        {"text after a closing quote", Utf8(u"日付,摘要,金額\n2025/4/1,\"振込\"x,1\n"),
         u"2行目: 引用符（\"）で囲んだ欄のあとに文字があります。"},
        // No row names a date and an amount: the columns are the user's to say.
        {"no header", Utf8(u"a,b,c\n1,2,3\n"), u"(no header)"},
        {"a date that cannot be read between dated lines",
         Utf8(u"日付,摘要,金額\n2025/4/1,a,1\n2025/4/31,b,2\n2025/4/3,c,3\n"),
         u"3行目: 日付「2025/4/31」を読めません。"},
        {"an amount that is no amount", Utf8(u"日付,摘要,金額\n2025/4/1,a,1O0\n"),
         u"2行目: 金額「1O0」を読めません。"},
        {"an amount out of range", Utf8(u"日付,摘要,金額\n2025/4/1,a,99999999999999999999\n"),
         u"2行目: 金額「99999999999999999999」が大きすぎます。"},
        {"no dated line at all", Utf8(u"日付,摘要,金額\n合計,,0\n"),
         u"日付の読める明細の行がありません。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const StatementReadResult read = ReadStatementTable(c.bytes);
        QString problem;
        if (!read.table) {
            problem = read.problem.text();
        } else if (const std::optional<StatementHeader> header = FindStatementHeader(*read.table)) {
            const StatementLinesResult lines =
                ReadStatementLines(*read.table, header->row, header->columns);
            ASSERT_FALSE(lines.problems.empty());
            EXPECT_TRUE(lines.lines.empty()) << "nothing of a statement half read is kept";
            problem = lines.problems[0].text();
        } else {
            problem = u"(no header)"_qs;
        }
        EXPECT_EQ(problem, QString::fromUtf16(c.problem));
    }
}

TEST(StatementReader, RefusesAFileTooLargeBeforeReadingIt) {
    const QByteArray big(int(kMaxStatementBytes) + 1, 'a');
    const StatementReadResult read = ReadStatementTable(big);
    EXPECT_FALSE(read.table);
    EXPECT_TRUE(read.problem.why.startsWith(u"ファイルが大きすぎます"_qs));
}

}  // namespace
