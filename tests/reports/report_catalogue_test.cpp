#include <gtest/gtest.h>

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <map>

#include "book/book_file.h"
#include "ledger/report_catalogue.h"
#include "ledger/report_request.h"
#include "ledger/report_table.h"
#include "ledger/tax_report_inputs.h"
#include "print_recording_device.h"
#include "reports/print/printed_reports.h"
#include "reports/spreadsheet/memory_workbook.h"
#include "reports/spreadsheet/spreadsheet_output.h"
#include "spreadsheet_test_support.h"
#include "support/cli_run.h"

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

const QString kBook = QStringLiteral(TORIVO_FIXTURE_DIR "/small.trvo");

// What each kind must give in every output. A kind in the catalogue that is
// missing here fails the suite; a kind missing from the catalogue does not
// build (the catalogue's and the outputs' switches have no default).
struct Expected {
    const char* target;   // Combo4's text, the request's target
    const char* jobName;  // print job and PDF title
    QStringList cli;      // torivo-report's arguments after the book
};

const std::map<ReportKind, Expected>& ExpectedByKind() {
    static const std::map<ReportKind, Expected> expected{
        {ReportKind::Ledger, {"現金", "総勘定元帳 現金", {S("ledger"), kBook, S("現金")}}},
        {ReportKind::IncomeStatement, {"損益計算書", "損益計算書", {S("pl"), kBook}}},
        {ReportKind::BalanceSheet, {"貸借対照表", "貸借対照表", {S("bs"), kBook}}},
        {ReportKind::Journal, {"仕訳帳", "仕訳帳", {S("journal"), kBook}}},
        {ReportKind::AllLedgers, {"全勘定科目", "総勘定元帳", {S("ledger"), kBook, S("--all")}}},
        {ReportKind::TrialBalance, {"合計残高試算表", "合計残高試算表", {S("trial"), kBook}}},
        {ReportKind::MonthlyTrend, {"月次推移表", "月次推移表", {S("monthly"), kBook}}},
        {ReportKind::TaxSummary, {"消費税集計表", "消費税集計表", {S("tax"), kBook}}},
        {ReportKind::TaxByAccount,
         {"税区分別", "税区分別集計表", {S("tax"), kBook, S("--by-account")}}},
        {ReportKind::TaxReturn,
         {"消費税申告書の計算", "消費税申告書の計算", {S("tax"), kBook, S("--return")}}},
    };
    return expected;
}

class BorrowedApp : public SpreadsheetApp {
  public:
    explicit BorrowedApp(MemorySpreadsheetApp& app) : app_(app) {}
    void setDisplayAlerts(bool on) override { app_.setDisplayAlerts(on); }
    void setVisible(bool on) override { app_.setVisible(on); }
    void setPrintTarget(const SpreadsheetPrintTarget& t) override { app_.setPrintTarget(t); }
    Workbook& openTemplate(const QString& path) override { return app_.openTemplate(path); }
    void quit() override { app_.quit(); }

  private:
    MemorySpreadsheetApp& app_;
};

ReportRequest RequestOf(const ReportCatalogueEntry& entry, const Expected& expected) {
    ReportRequest request;
    request.kind = entry.kind;
    request.target = S(expected.target);
    request.periodKind = PeriodKind::All;
    request.startDate = QDate(1900, 1, 1);
    request.endDate = QDate(9999, 12, 31);
    return request;
}

QString TabLine(const QStringList& cells) {
    return cells.join(QLatin1Char('\t'));
}

}  // namespace

TEST(ReportCatalogue, EachEntryIsFoundByItsKindAndItsName) {
    QSet<int> kinds;
    QSet<QString> names;
    for (const ReportCatalogueEntry& entry : ReportCatalogue()) {
        EXPECT_EQ(&ReportEntry(entry.kind), &entry);
        kinds.insert(int(entry.kind));
        EXPECT_FALSE(entry.title.isEmpty());
        // Only the consumption-tax reports have no workbook.
        EXPECT_EQ(entry.templateFile.isEmpty(), entry.kind == ReportKind::TaxSummary ||
                                                    entry.kind == ReportKind::TaxByAccount ||
                                                    entry.kind == ReportKind::TaxReturn);
        if (entry.group == ReportTargetGroup::Account) {
            EXPECT_TRUE(entry.name.isEmpty());  // the account's name picks it
            continue;
        }
        EXPECT_FALSE(names.contains(entry.name)) << entry.name.toStdString();
        names.insert(entry.name);
        EXPECT_EQ(ReportKindNamed(entry.name), entry.kind);
    }
    EXPECT_EQ(kinds.size(), qsizetype(ReportCatalogue().size()));
    EXPECT_EQ(ReportKindNamed(S("現金")), std::nullopt);
    EXPECT_EQ(ReportKindNamed(QString()), std::nullopt);
    EXPECT_EQ(ReportKindNamed(S("損益計算書 ")), std::nullopt);  // exact text only
}

// One cleaning of a report's name into a file name, for every button that
// proposes one.
TEST(ReportCatalogue, FileNamesFromReportNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"現金", "現金.pdf"},
        {"A/B", "A_B.pdf"},
        {"..\\秘密", "_._秘密.pdf"},
        {".hidden", "_hidden.pdf"},
        {"a:b*c?d\"e<f>g|h", "a_b_c_d_e_f_g_h.pdf"},
        {"改行\n入り", "改行_入り.pdf"},
        {"", ""},
    };
    for (const auto& [name, file] : cases) {
        EXPECT_EQ(ReportFileName(S(name), QStringLiteral(".pdf")), S(file)) << name;
    }
    EXPECT_EQ(ReportFileName(S("A/B"), QString()), S("A_B"));
}

// Every kind through every output: the screen's table, the printed pages and
// the job's name, the workbook's template and sheet, torivo-report's text.
TEST(ReportCatalogue, EveryKindReachesEveryOutput) {
    const BookReadResult read = ReadBookFile(kBook);
    ASSERT_EQ(read.status, BookReadStatus::Ok) << read.detail.toStdString();
    const Book& book = read.book;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const ReportCatalogueEntry& entry : ReportCatalogue()) {
        const auto found = ExpectedByKind().find(entry.kind);
        ASSERT_NE(found, ExpectedByKind().end()) << "no case for kind " << int(entry.kind);
        const Expected& expected = found->second;
        const ReportRequest request = RequestOf(entry, expected);
        SCOPED_TRACE(entry.title.toStdString() + " " + expected.target);

        // The screen.
        ReportTable table;
        LedgerError error;
        QStringList told;
        // The fixture has no companion: every account its preset.
        TaxReportInputs presets;
        presets.accountDefaults = PresetAccountTaxDefaults(book);
        const ReportNotices notices{[&](const QString& t) { told.append(t); },
                                    [&](const QString& t) { told.append(t); }, &presets};
        ASSERT_TRUE(ComputeReport(book, request, &table, notices, &error))
            << error.message().toStdString();
        const bool onScreen = entry.compute != nullptr;
        EXPECT_EQ(table.rowCount() > 0, onScreen);

        // torivo-report's text holds the screen's headings and its last row
        // (it may add columns at the end: the journal's 伝票番号 and 連番).
        const CliRun cli = RunCli(expected.cli);
        // The fixture's opening balances do not balance: the checks of the
        // trial balance and the balance sheet fail, after the report was written.
        EXPECT_TRUE(cli.code == kCliOk || cli.code == kCliCheckFailed) << cli.err.toStdString();
        EXPECT_FALSE(cli.out.isEmpty());
        if (onScreen) {
            QStringList headers;
            for (const ReportTable::Column& column : table.columns()) {
                headers.append(column.header);
            }
            EXPECT_TRUE(cli.out.contains(QLatin1Char('\n') + TabLine(headers)) ||
                        cli.out.startsWith(TabLine(headers)));
            EXPECT_TRUE(cli.out.contains(TabLine(table.row(table.rowCount() - 1))));
        }

        // Paper.
        EXPECT_EQ(PrintJobName(entry.kind, request.target), S(expected.jobName));
        RecordingPageDevice device;
        NoProgress progress;
        ReportTable printed = table;
        const PrintResult result = PrintReport(request, device, book, printed, progress,
                                               [&](const QString& t) { told.append(t); });
        EXPECT_TRUE(result.ok) << result.message.toStdString();
        EXPECT_GE(device.pageCount(), 1);

        // The workbook, from the kind's template; a kind without one is refused
        // by name before the office starts.
        if (!entry.templateFile.isEmpty()) {
            QFile(folder.filePath(entry.templateFile)).open(QIODevice::WriteOnly);
        }
        MemorySpreadsheetApp app;
        RecordingProgress steps;
        QStringList errors;
        SpreadsheetOutputOptions options;
        options.templateFolders = {folder.path()};
        ReportTable sheetTable = table;
        const QString path = folder.filePath(S("out.xls"));
        if (entry.templateFile.isEmpty()) {
            bool started = false;
            EXPECT_FALSE(RunSpreadsheetOutput(
                book, sheetTable, request, OutputMode::SpreadsheetSave, path, steps,
                [&app, &started] {
                    started = true;
                    return std::make_unique<BorrowedApp>(app);
                },
                [&](const QString& m) { errors.append(m); }, options));
            EXPECT_FALSE(started);
            EXPECT_TRUE(errors.join(QString()).contains(entry.title))
                << errors.join(QString()).toStdString();
            EXPECT_FALSE(QFile::exists(path));
            continue;
        }
        ASSERT_TRUE(RunSpreadsheetOutput(
            book, sheetTable, request, OutputMode::SpreadsheetSave, path, steps,
            [&app] { return std::make_unique<BorrowedApp>(app); },
            [&](const QString& m) { errors.append(m); }, options))
            << errors.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(app.openedPath().endsWith(QLatin1Char('/') + entry.templateFile));
        ASSERT_NE(app.workbook(), nullptr);
        EXPECT_EQ(app.workbook()->savedPaths(), std::vector<QString>{path});
        EXPECT_GT(app.workbook()->sheetData(entry.templateSheet).lastTouchedRow(), 0);
    }
}
