// The report window's 前期比較, 前年同月 and 構成比 over two books made with
// torivo-book: what the list, the printed page and the workbook show is what
// torivo-report --compare writes.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include "book/book_file.h"
#include "cli/book_cli.h"
#include "gui/reports/report_window.h"
#include "gui/widgets/app_context.h"
#include "gui/widgets/common_dialog.h"
#include "reports/spreadsheet/memory_workbook.h"
#include "support/cli_run.h"
#include "support/fake_prompts.h"

namespace {

using Icon = Prompts::Icon;

class ReportComparisonWindowTest : public ::testing::Test {
  protected:
    ReportComparisonWindowTest() {
        oldBook = dir.filePath(u"2024.trvo"_qs);
        newBook = dir.filePath(u"2025.trvo"_qs);
        Book({u"new"_qs, oldBook, u"--chart"_qs,
              QStringLiteral(TORIVO_CHART_DIR "/corporation.tsv"), u"--company"_qs,
              u"テスト商事"_qs, u"--period"_qs, u"3月期末"_qs});
        Add(oldBook, u"2024/04/10"_qs, u"現金"_qs, u"資本金"_qs, u"1000000"_qs);
        Add(oldBook, u"2024/05/10"_qs, u"売掛金"_qs, u"売上高"_qs, u"500000"_qs);
        Add(oldBook, u"2024/07/10"_qs, u"消耗品費"_qs, u"現金"_qs, u"30000"_qs);
        Book({u"carry-over"_qs, oldBook, newBook});
        Add(newBook, u"2025/05/10"_qs, u"売掛金"_qs, u"売上高"_qs, u"800000"_qs);
        Add(newBook, u"2025/07/10"_qs, u"地代家賃"_qs, u"現金"_qs, u"60000"_qs);

        BookReadResult read = ReadBookFile(newBook);
        EXPECT_EQ(read.status, BookReadStatus::Ok);
        ctx.book = std::move(read.book);
        ctx.state.FilePath = newBook;
        window = new Form12(ctx);
        window->printerNames = QStringList();
        for (const char* name : {"plfile.xls", "bsfile.xls", "tbfile.xls", "trendfile.xls"}) {
            QFile file(dir.filePath(QString::fromLatin1(name)));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        }
        window->templateFolders = {dir.path()};
    }
    ~ReportComparisonWindowTest() override {
        delete window;
        EXPECT_TRUE(prompts.allConsumed());
    }

    void Book(const QStringList& args) {
        QString out, err;
        QTextStream o(&out), e(&err);
        ASSERT_EQ(RunBookCli(args, o, e, dir.filePath(u"iniFile.ini"_qs)), 0)
            << args.join(u' ').toStdString();
    }
    void Add(const QString& book, const QString& date, const QString& debit, const QString& credit,
             const QString& amount) {
        Book({u"add"_qs, book, u"--date"_qs, date, u"--debit"_qs, debit, u"--credit"_qs, credit,
              u"--amount"_qs, amount, u"--desc"_qs, u"取引"_qs});
    }
    void Run(const QString& target) {
        window->Combo4->setText(target);
        window->Command2->click();
    }
    // The list as torivo-report writes it: the caption, the header, the rows.
    QString Listed() const {
        const ReportTable& table = window->table();
        QStringList lines{u"# "_qs + table.caption()};
        QStringList headers;
        for (const ReportTable::Column& c : table.columns()) {
            headers << c.header;
        }
        lines << headers.join(u'\t');
        for (int r = 0; r < table.rowCount(); ++r) {
            lines << table.row(r).join(u'\t');
        }
        return lines.join(u'\n') + u'\n';
    }

    QTemporaryDir dir;
    QString oldBook, newBook;
    FakePrompts prompts;
    CommonDialog dialog{prompts};
    QPrinter printer;
    AppContext ctx{prompts, dialog, printer};
    Form12* window = nullptr;
};

TEST_F(ReportComparisonWindowTest, TheListShowsWhatTheCommandLineWrites) {
    window->Option2->setChecked(true);  // 財務諸表
    const struct {
        const char* name;
        QStringList options;
        bool compare, sameMonth, composition;
    } cases[] = {
        {"損益計算書", {u"pl"_qs, u"--compare"_qs, u"--composition"_qs}, true, false, true},
        {"貸借対照表", {u"bs"_qs, u"--composition"_qs}, false, false, true},
        {"合計残高試算表", {u"trial"_qs, u"--compare"_qs}, true, false, false},
        {"月次推移表", {u"monthly"_qs, u"--compare"_qs, u"--same-month"_qs}, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window->CheckCompare->setChecked(c.compare);
        window->CheckSameMonth->setChecked(c.sameMonth);
        window->CheckComposition->setChecked(c.composition);
        Run(QString::fromUtf8(c.name));
        const CliRun cli = RunCli(QStringList{c.options[0], newBook} + c.options.mid(1));
        ASSERT_EQ(cli.code, 0) << cli.err.toStdString();
        EXPECT_EQ(Listed(), cli.out);
    }
    // Unticked, the statement is as it always was.
    window->CheckCompare->setChecked(false);
    window->CheckSameMonth->setChecked(false);
    window->CheckComposition->setChecked(false);
    Run(u"損益計算書"_qs);
    EXPECT_EQ(Listed(), RunCli({u"pl"_qs, newBook}).out);
}

TEST_F(ReportComparisonWindowTest, PrintAndWorkbookCarryTheAddedColumns) {
    window->CheckCompare->setChecked(true);
    window->CheckComposition->setChecked(true);
    // 印刷 without a printer: into a PDF on a landscape page with every column.
    const QString pdf = dir.filePath(u"pl.pdf"_qs);
    window->Option11->setChecked(true);
    prompts.expectSaveFile(pdf);
    prompts.expectOk(u"「"_qs + pdf + u"」に保存しました。"_qs, Icon::Information);
    Run(u"損益計算書"_qs);
    QProcess p;
    p.start(u"pdftotext"_qs, {u"-layout"_qs, pdf, u"-"_qs});
    p.waitForFinished();
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    for (const QString& seen : {u"前期"_qs, u"増減率"_qs, u"構成比"_qs, u"60.0%"_qs, u"800,000"_qs,
                                u"500,000"_qs, u"消耗品費"_qs}) {
        EXPECT_TRUE(text.contains(seen)) << seen.toStdString() << "\n" << text.toStdString();
    }

    // Excel保存: the added columns after the template's own, amounts and
    // percentages as numbers, captions in row 5.
    std::vector<MemorySheet> written;
    window->spreadsheetApp = [&written] {
        auto app = std::make_unique<MemorySpreadsheetApp>();
        MemorySpreadsheetApp* raw = app.get();
        app->setHook([raw, &written](const QString& operation) {
            if (operation == u"saveAs"_qs) {
                written.push_back(raw->workbook()->sheetData(1));
            }
        });
        return std::unique_ptr<SpreadsheetApp>(std::move(app));
    };
    window->Option5->setChecked(true);
    prompts.expectSaveFile(dir.filePath(u"pl.xls"_qs));
    Run(u"損益計算書"_qs);
    ASSERT_EQ(written.size(), 1u);
    const MemorySheet& sheet = written[0];
    EXPECT_EQ(sheet.value(5, 5).text, u"構成比(%)");
    EXPECT_EQ(sheet.value(5, 6).text, u"前期");
    EXPECT_EQ(sheet.value(5, 9).text, u"増減率(%)");
    int sales = -1;
    for (int r = 6; r <= sheet.lastUsedRow(); ++r) {
        if (sheet.value(r, 2).text == u"売上高") {
            sales = r;
        }
    }
    ASSERT_GT(sales, 0);
    EXPECT_EQ(sheet.value(sales, 3), CellValue::Number(800000));
    EXPECT_EQ(sheet.value(sales, 5), CellValue::Number(100));
    EXPECT_EQ(sheet.value(sales, 6), CellValue::Number(500000));
    EXPECT_EQ(sheet.value(sales, 8), CellValue::Number(300000));
    EXPECT_EQ(sheet.value(sales, 9), CellValue::Number(60));
}

TEST_F(ReportComparisonWindowTest, AMovedOldBookIsSaidAndNothingIsCompared) {
    ASSERT_TRUE(QFile::rename(oldBook, dir.filePath(u"elsewhere.trvo"_qs)));
    window->CheckCompare->setChecked(true);
    prompts.expectMessage(u"前期の帳簿「"_qs + oldBook +
                              u"」が見つかりません。移動または削除された可能性があります。"
                              u"前期の帳簿を指定し直してください。"_qs,
                          Icon::Error, Prompts::Buttons::Ok, Prompts::Answer::Ok,
                          Prompts::Answer::Ok);
    Run(u"損益計算書"_qs);
    EXPECT_EQ(window->table().columnCount(), 4);  // the statement alone
}

}  // namespace
