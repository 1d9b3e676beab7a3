#include "reports/spreadsheet/spreadsheet_output.h"

#include <QFileInfo>
#include <exception>

#include "ledger/report_catalogue.h"
#include "ledger/report_comparison.h"
#include "reports/spreadsheet/report_sheets.h"
#include "reports/spreadsheet/template_files.h"
#include "reports/spreadsheet/xlsx_writer.h"

void SaveWorkbookAs(Workbook& workbook, const QString& path, ProgressSink& progress) {
    workbook.saveAs(path);
    progress.setDetail(QStringLiteral("ファイルの保存完了しました。"));
}

void CloseSpreadsheet(std::unique_ptr<SpreadsheetApp>& app, Workbook*& workbook,
                      std::unique_ptr<Worksheet>& sheet) {
    if (app) {
        app->quit();
    }
    sheet.reset();
    workbook = nullptr;
    app.reset();
}

QString SpreadsheetFailureMessage(const QString& cause) {
    return QStringLiteral("表計算ファイルの出力を中止しました。\r\n") + cause;
}

bool RunSpreadsheetOutput(const Book& book, ReportTable& table, const ReportRequest& request,
                          OutputMode mode, const QString& filePath, ProgressSink& progress,
                          const SpreadsheetAppFactory& createApp,
                          const SpreadsheetErrorHandler& onError,
                          const SpreadsheetOutputOptions& options) {
    if (mode != ReportRequest::SpreadsheetPrint && mode != ReportRequest::SpreadsheetSave) {
        return true;
    }
    std::unique_ptr<SpreadsheetApp> app;
    Workbook* workbook = nullptr;
    std::unique_ptr<Worksheet> sheet;
    QString cause;
    bool stopped = false;
    try {
        // A ledger of no account would be an empty sheet under a name the
        // book does not have.
        if (request.kind == ReportKind::Ledger && book.findAccount(request.target) < 0) {
            throw SpreadsheetError(QStringLiteral("「") + request.target +
                                   QStringLiteral("」は登録勘定科目ではありません。"));
        }
        // A report without a template has no sheet to write.
        if (const QString refusal = WorkbookRefusal(request.kind); !refusal.isEmpty()) {
            throw SpreadsheetError(refusal);
        }
        app = createApp();
        if (!app) {
            throw SpreadsheetError(QStringLiteral("表計算ソフトを起動できませんでした。"));
        }
        progress.setOkEnabled(false);
        progress.setPercent(QString());
        progress.setCaption(QStringLiteral("処理中..."));
        progress.setDetail(QStringLiteral("ひな形読み込み中"));
        progress.show();

        const QString fileName = TemplateFileName(request.kind);
        const QStringList folders =
            options.templateFolders.isEmpty() ? TemplateFolders() : options.templateFolders;
        const bool save = mode == ReportRequest::SpreadsheetSave;
        QString templatePath = FindTemplate(fileName, folders);
        // An .xlsx is made from our flat template, also where no .xls was made.
        if (templatePath.isEmpty() && save && IsXlsxPath(filePath)) {
            templatePath = FindTemplate(
                QFileInfo(fileName).completeBaseName() + QStringLiteral(".fods"), folders);
        }
        if (templatePath.isEmpty()) {
            throw SpreadsheetError(QStringLiteral("ひな形ファイル「") + fileName +
                                   QStringLiteral("」が見つかりません。\r\n探した場所: ") +
                                   folders.join(QStringLiteral("、")));
        }
        if (mode == ReportRequest::SpreadsheetSave && filePath.isEmpty()) {
            throw SpreadsheetError(QStringLiteral("保存先のファイル名が指定されていません。"));
        }

        if (save) {
            app->setSaveTarget(filePath);
        }
        app->setDisplayAlerts(false);
        app->setVisible(false);
        progress.setDetail(QStringLiteral("Excel起動中"));
        workbook = &app->openTemplate(templatePath);
        const int sheetIndex = TemplateSheetIndex(request.kind);
        if (workbook->sheetCount() < sheetIndex) {
            throw SpreadsheetError(TemplateDamagedMessage(templatePath));
        }
        sheet = workbook->sheet(sheetIndex);

        // The sheet writer of each kind. No default: a kind without a writer
        // does not build.
        switch (request.kind) {
            case ReportRequest::Ledger:
                WriteLedgerSheet(*sheet, book, table, request.target, false, progress);
                break;
            case ReportRequest::IncomeStatement:
                WriteIncomeSheet(*sheet, book, table, progress);
                break;
            case ReportRequest::BalanceSheet:
                WriteBalanceSheet(*sheet, book, table, progress);
                break;
            case ReportRequest::Journal:
                WriteJournalSheet(*sheet, book, table, progress,
                                  JournalPeriodText(book, request.startDate, request.endDate));
                break;
            case ReportRequest::TrialBalance:
                WriteTrialBalanceSheet(*sheet, book, table, progress);
                break;
            case ReportRequest::MonthlyTrend:
                WriteMonthlyTrendSheet(*sheet, book, table, progress);
                break;
            case ReportRequest::TaxSummary:
            case ReportRequest::TaxByAccount:
            case ReportRequest::TaxReturn:
                break;  // refused above
            case ReportRequest::AllLedgers:
                BuildAllLedgersWorkbook(
                    *workbook, sheet, book, table,
                    options.allLedgers ? options.allLedgers : BatchLedgerBuilder(book, request),
                    progress);
                break;
        }

        // The balance sheet's first table column is its merged headings; the
        // other sheets put table column k in sheet column k + 1.
        WriteAddedColumns(
            *sheet, table, FirstAddedColumn(table),
            FirstAddedColumn(table) + (request.kind == ReportKind::BalanceSheet ? 0 : 1));

        // Up to the hand-over the user's 中止 keeps the workbook back; after
        // it the file is in place or the job is printing, and 中止 is gone.
        workbook->setHandOverCheck([&progress] { return HandOverWanted(progress); });
        if (mode == ReportRequest::SpreadsheetPrint) {
            app->setPrintTarget(options.printTarget);
            if (request.kind == ReportRequest::AllLedgers) {
                PrintLedgerSheets(*workbook, progress);
            } else {
                workbook->printSheets({sheetIndex});
                progress.setDetail(QStringLiteral("印刷データをプリンタに送信しました。"));
            }
        } else {
            SaveWorkbookAs(*workbook, filePath, progress);
        }

        progress.setOkEnabled(true);
        progress.setState(QStringLiteral("処理が完了しました。"));
        CloseSpreadsheet(app, workbook, sheet);
        if (options.returnFocus) {
            options.returnFocus();
        }
        return true;
    } catch (const SpreadsheetStopped&) {
        stopped = true;
    } catch (const SpreadsheetError& e) {
        cause = e.message();
    } catch (const std::bad_alloc&) {
        cause = QStringLiteral("メモリが足りません。");
    } catch (const std::exception& e) {
        cause = QStringLiteral("予期しないエラーが起きました（") +
                QString::fromLocal8Bit(e.what()) + QStringLiteral("）。");
    }

    // The office must not outlive a failed output.
    try {
        CloseSpreadsheet(app, workbook, sheet);
    } catch (...) {
        sheet.reset();
        app.reset();
    }
    if (request.kind == ReportRequest::AllLedgers) {
        table.clear();
    }
    progress.setStopEnabled(false);
    if (stopped) {
        progress.setDetail(QStringLiteral("ワークブックは保存も印刷もしていません。"));
        progress.setState(QStringLiteral("中止しました。"));
        progress.setOkEnabled(true);
        return false;
    }
    progress.setDetail(QStringLiteral("エラーのため中止しました。"));
    progress.setState(QStringLiteral("処理を中止しました。"));
    progress.setOkEnabled(true);
    if (onError) {
        onError(SpreadsheetFailureMessage(cause));
    }
    return false;
}

QString WorkbookRefusal(ReportKind kind) {
    if (!TemplateFileName(kind).isEmpty()) {
        return {};
    }
    return QStringLiteral("「") + ReportEntry(kind).title +
           QStringLiteral("」はExcelに出力できません。表示して印刷するか、PDFに印刷してください。");
}
