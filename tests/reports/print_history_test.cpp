// The printed 訂正・削除履歴 as paper: rendered to PDF, its words located with
// pdftotext and its rules found in the rendered page, so that every cell's text
// is checked to lie inside its rules, at one size, with the heading an
// inspector needs on every page.

#include <gtest/gtest.h>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <map>

#include "book/book.h"
#include "reports/print/pdf_page_output.h"
#include "reports/print/printed_history.h"
#include "reports/print/qt_page_device.h"

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

QString RunTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A page's text without blanks and line ends, with the wave dash the PDF's
// font maps the full-width tilde to read back as the tilde.
QString Plain(QString text) {
    text.replace(QChar(0x301C), QChar(0xFF5E));
    text.removeIf([](QChar c) { return c.isSpace(); });
    return text;
}

JournalEntry Entry(const char* date, const char* debit, const char* amount, const char* credit,
                   const char* description) {
    return JournalEntry{S(date), S(debit), S(amount), S(credit), S(amount), S(description), {}};
}

HistoryChange Change(int serial, const char* kind, std::optional<JournalEntry> before,
                     std::optional<JournalEntry> after, bool late = false) {
    HistoryChange c;
    c.serial = serial;
    c.kind = S(kind);
    c.time = QDateTime(QDate(2025, 1, 20), QTime(9, 30, 5)).addSecs(serial * 61);
    c.before = std::move(before);
    c.after = std::move(after);
    c.late = late;
    return c;
}

// The cases the old print got wrong: a long description, the widest amounts,
// the longest account names, the marks; then enough ordinary changes to need
// further pages.
std::vector<HistoryChange> Changes() {
    std::vector<HistoryChange> changes{
        Change(1, "訂正", Entry("2025/01/10", "現金", "1,000", "売上", "商品売上"),
               Entry("2024/10/01", "繰越利益剰余金", "123,456,789,012", "売上",
                     "得意先みどり商事への商品売上の訂正（請求書番号の誤りを直した）"),
               true),
        Change(2, "追加", std::nullopt,
               Entry("2025/01/15", "減価償却累計額", "-98,765,432,100", "普通預金", "振替")),
        Change(3, "削除", Entry("2025/01/16", "現金", "500", "雑収入", "重複"), std::nullopt),
    };
    for (int k = 4; k < 70; ++k) {
        changes.push_back(Change(k, "訂正",
                                 Entry("2025/01/17", "旅費交通費", "1,200", "現金", "電車"),
                                 Entry("2025/01/17", "旅費交通費", "1,320", "現金", "電車代")));
    }
    return changes;
}

struct Word {
    double xMin, yMin, xMax, yMax;  // in pixels of the rendered page
    QString text;
};

// The words of one page with their boxes, scaled to `dpi`.
std::vector<Word> Words(const QString& pdf, int page, int dpi) {
    const QString html = RunTool(S("pdftotext"), {S("-bbox"), S("-f"), QString::number(page),
                                                  S("-l"), QString::number(page), pdf, S("-")});
    std::vector<Word> words;
    const QRegularExpression re(
        S("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
          "yMax=\"([\\d.]+)\">([^<]*)</word>"));
    const double k = dpi / 72.0;
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        words.push_back({m.captured(1).toDouble() * k, m.captured(2).toDouble() * k,
                         m.captured(3).toDouble() * k, m.captured(4).toDouble() * k,
                         m.captured(5)});
    }
    return words;
}

QImage Render(const QString& pdf, int page, int dpi, const QString& stem) {
    RunTool(S("pdftoppm"),
            {S("-gray"), S("-png"), S("-r"), QString::number(dpi), S("-f"), QString::number(page),
             S("-l"), QString::number(page), S("-singlefile"), pdf, stem});
    return QImage(stem + S(".png")).convertToFormat(QImage::Format_Grayscale8);
}

bool Dark(const QImage& image, int x, int y) {
    return x >= 0 && y >= 0 && x < image.width() && y < image.height() &&
           qGray(image.pixel(x, y)) < 140;
}

// The x of every vertical rule: columns of dark pixels at least `minLength` tall.
std::vector<int> VerticalRules(const QImage& image, int minLength) {
    std::vector<int> rules;
    for (int x = 0; x < image.width(); ++x) {
        int run = 0, longest = 0;
        for (int y = 0; y < image.height(); ++y) {
            run = Dark(image, x, y) ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        if (longest >= minLength && (rules.empty() || x > rules.back() + 2)) {
            rules.push_back(x);
        }
    }
    return rules;
}

// Whether a horizontal rule runs through the inside of the box.
bool RuleThrough(const QImage& image, const Word& w) {
    // The middle of the box: an underline below the letters is no rule.
    const double margin = (w.yMax - w.yMin) * 0.15;
    for (int y = int(w.yMin + margin) + 1; y < int(w.yMax - margin); ++y) {
        int dark = 0;
        for (int x = int(w.xMin); x <= int(w.xMax); ++x) {
            dark += Dark(image, x, y) ? 1 : 0;
        }
        if (dark > 0.95 * (w.xMax - w.xMin + 1) && w.xMax - w.xMin > 4) {
            return true;
        }
    }
    return false;
}

class PrintHistoryPaper : public ::testing::Test {
  protected:
    void SetUp() override {
        book.company.companyName = S("株式会社みどり商事");
        filter.changedFrom = QDateTime(QDate(2025, 1, 1), QTime(0, 0));
        filter.text = S("現金");
        pdf = dir.filePath(S("history.pdf"));
        PdfPageOutput output(pdf);
        const PrintResult r =
            PrintHistory(output.device(), book, Changes(), filter, QDate(2025, 2, 3));
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        ASSERT_TRUE(output.finish().isEmpty());
        if (qEnvironmentVariableIsSet("TORIVO_KEEP_HISTORY_PDF")) {
            QFile::copy(pdf, qEnvironmentVariable("TORIVO_KEEP_HISTORY_PDF"));
        }
    }

    QTemporaryDir dir;
    Book book;
    HistoryFilter filter;
    QString pdf;
};

TEST_F(PrintHistoryPaper, EveryPageSaysWhatItIsWhenAndUnderWhichConditions) {
    const QString info = RunTool(S("pdfinfo"), {pdf});
    const int pages = QRegularExpression(S("Pages:\\s+(\\d+)")).match(info).captured(1).toInt();
    ASSERT_GE(pages, 2);
    EXPECT_TRUE(info.contains(S("842 x 595"))) << "landscape A4: " << info.toStdString();
    for (int page = 1; page <= pages; ++page) {
        const QString text = Plain(RunTool(S("pdftotext"), {S("-f"), QString::number(page), S("-l"),
                                                            QString::number(page), pdf, S("-")}));
        const QString where = QStringLiteral("page %1").arg(page);
        EXPECT_TRUE(text.contains(page == 1 ? S("訂正・削除履歴") : S("訂正・削除履歴（続き）")))
            << where.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("%1頁").arg(page))) << where.toStdString();
        EXPECT_TRUE(text.contains(S("株式会社みどり商事"))) << where.toStdString();
        EXPECT_TRUE(text.contains(S("印刷日2025/02/03"))) << where.toStdString();
        EXPECT_TRUE(
            text.contains(S("抽出条件：変更日2025/01/01～、勘定科目・適用「現金」を含む"
                            "（最初の保存での登録を除く）")))
            << where.toStdString();
        EXPECT_TRUE(text.contains(S("借方金額"))) << where.toStdString();  // the headings again
        EXPECT_EQ(text.contains(S("以上69件の変更（136行）")), page == pages)
            << where.toStdString();
    }
}

TEST_F(PrintHistoryPaper, EveryCellHoldsItsTextInsideItsRulesAtOneSize) {
    constexpr int kDpi = 150;
    const QImage page = Render(pdf, 1, kDpi, dir.filePath(S("page1")));
    ASSERT_FALSE(page.isNull());
    const std::vector<int> rules = VerticalRules(page, kDpi);  // an inch or more
    ASSERT_EQ(rules.size(), 12u) << "eleven columns";
    const std::vector<Word> words = Words(pdf, 1, kDpi);
    ASSERT_FALSE(words.empty());

    // The words of the table: those between the first and last rule, below the
    // column headings.
    const auto heading =
        std::find_if(words.begin(), words.end(), [](const Word& w) { return w.text == S("連番"); });
    ASSERT_NE(heading, words.end());
    std::map<int, QStringList> columns;
    std::vector<double> heights;
    for (const Word& w : words) {
        if (w.yMin < heading->yMin) {
            continue;
        }
        if (w.text.startsWith(S("以上"))) {
            continue;  // the end line under the table
        }
        const auto right = std::upper_bound(rules.begin(), rules.end(), int(w.xMin));
        ASSERT_TRUE(right != rules.begin() && right != rules.end()) << w.text.toStdString();
        EXPECT_GT(w.xMin, *(right - 1) + 1) << w.text.toStdString() << " touches its left rule";
        EXPECT_LT(w.xMax, *right - 1) << w.text.toStdString() << " runs over its right rule";
        EXPECT_FALSE(RuleThrough(page, w)) << w.text.toStdString() << " is cut by a rule";
        columns[int(right - rules.begin()) - 1] << w.text;
        if (w.yMin > heading->yMax) {
            heights.push_back(w.yMax - w.yMin);
        }
    }
    ASSERT_FALSE(heights.empty());
    const auto [low, high] = std::minmax_element(heights.begin(), heights.end());
    EXPECT_LT(*high - *low, 1.0) << "font sizes differ between cells";

    // The cells of the first change, each whole in its own column.
    EXPECT_TRUE(columns[1].contains(S("2025/01/20"))) << columns[1].join(u' ').toStdString();
    EXPECT_TRUE(columns[4].contains(S("2024/10/01")));
    EXPECT_TRUE(columns[5].contains(S("繰越利益剰余金")));
    EXPECT_TRUE(columns[6].contains(S("123,456,789,012")));
    EXPECT_TRUE(columns[8].contains(S("-98,765,432,100")));
    EXPECT_TRUE(columns[9].join(QString()).contains(
        S("得意先みどり商事への商品売上の訂正（請求書番号の誤りを直した）")))
        << "the description breaks into lines inside its own column";
    EXPECT_TRUE(columns[10].contains(S("遅延入力")));
}

TEST(PrintHistory, ChangedFieldsAreUnderlinedInBothRows) {
    const HistoryChange c = Changes()[0];
    EXPECT_EQ(ChangedFields(c), (std::vector<bool>{true, true, true, false, true, true}));
    EXPECT_EQ(ChangedFields(Changes()[1]), std::vector<bool>(6, false));
}

TEST(PrintHistory, FilterTextNamesEveryCondition) {
    struct Case {
        HistoryFilter filter;
        const char* text;
    };
    HistoryFilter all;
    all.changedFrom = QDateTime(QDate(2025, 1, 1), QTime(0, 0));
    all.changedTo = QDateTime(QDate(2025, 1, 31), QTime(0, 0)).addDays(1).addMSecs(-1);
    all.entryFrom = QDate(2024, 4, 1);
    all.amountMin = *Currency::FromUnits(1000);
    all.amountMax = *Currency::FromUnits(2500000);
    all.text = S("旅費");
    all.serial = 42;
    all.registrations = true;
    const Case cases[] = {
        {HistoryFilter{}, "すべての変更（最初の保存での登録を除く）"},
        {all,
         "変更日 2025/01/01～2025/01/31、仕訳の日付 2024/04/01～、金額 1,000～2,500,000、"
         "勘定科目・適用「旅費」を含む、連番 42（最初の保存での登録を含む）"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HistoryFilterText(c.filter), S(c.text));
    }
}

}  // namespace
