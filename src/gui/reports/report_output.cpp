#include "gui/reports/report_output.h"

#include <QPrinter>
#include <QPrinterInfo>
#include <exception>
#include <new>

#include "book/output_target.h"
#include "gui/reports/print_target.h"
#include "gui/widgets/prompts.h"
#include "ledger/ledger_error.h"
#include "ledger/report_catalogue.h"
#include "ledger/report_table.h"
#include "reports/print/printed_reports.h"
#include "reports/progress.h"

namespace {

void ShowError(Prompts& prompts, const QString& text) {
    prompts.message(text, Prompts::Icon::Error, Prompts::Buttons::Ok, Prompts::Answer::Ok);
}

QString PdfWrittenText(const QString& path) {
    return QStringLiteral("「%1」に保存しました。").arg(path);
}

QString ComputationFailure(const QString& cause) {
    return QStringLiteral("帳票を作成できませんでした。\r\n") + cause;
}

// The report's rows into the table. A failure is told here; the rows written
// before it stay, so the user sees how far the report got.
bool Compute(const ReportRequest& request, const ReportOutputContext& context) {
    LedgerError error;
    ReportNotices notices;
    notices.inform = [&context](const QString& text) { context.prompts.inform(text); };
    notices.warn = [&context](const QString& text) { ShowError(context.prompts, text); };
    notices.tax = context.tax;
    notices.vouchers = context.vouchers;
    bool ok = false;
    try {
        ok = ComputeReport(context.book, request, &context.table, notices, &error);
    } catch (const std::bad_alloc&) {
        ShowError(context.prompts, ComputationFailure(QStringLiteral("メモリが足りません。")));
        return false;
    } catch (const std::exception& e) {
        ShowError(context.prompts, ComputationFailure(QString::fromLocal8Bit(e.what())));
        return false;
    }
    if (!ok) {
        const QString cause = error.message();
        ShowError(context.prompts,
                  ComputationFailure(
                      cause.isEmpty() ? QStringLiteral("計算を続けられませんでした。") : cause));
    }
    return ok;
}

bool PrintTable(const ReportRequest& request, const ReportOutputContext& context) {
    const PrintNotice notice = [&context](const QString& text) { context.prompts.inform(text); };
    PrintTargetOptions options;
    options.suggestedPdfName = ReportFileName(request.target, QStringLiteral(".pdf"));
    options.printerNames = context.printerNames;
    options.jobName = PrintJobName(request.kind, request.target);
    options.cancelRequested = [&context] { return context.progress.cancelRequested(); };
    options.handOverCheck = [&context] { return HandOverWanted(context.progress); };
    options.onPdfWritten = [&context, &request](const QString& path) {
        // Printed into a file: say where it is. A run with the progress window
        // says it there, a single report in a box.
        const QString text = PdfWrittenText(path);
        if (request.kind == ReportKind::AllLedgers) {
            context.progress.setDetail(text);
        } else {
            context.prompts.inform(text, Prompts::Icon::Information);
        }
    };
    const PrintJob job = [&](PageDevice& device) {
        return PrintReport(request, device, context.book, context.table, context.progress, notice);
    };
    const PrintOutcome outcome = RunPrintJob(context.printer, context.prompts, job, options);
    if (outcome != PrintOutcome::Printed && context.progress.cancelRequested()) {
        context.progress.setDetail(QStringLiteral("印刷はしていません。"));
    }
    return outcome == PrintOutcome::Printed;
}

// The spreadsheet writers have no stop of their own: once the user asked to
// stop, their next progress step (an account or a row done) throws. The output
// catches it like any failure, before saving or printing anything, and closes
// the spreadsheet application; the failure texts it then reports are not the
// user's news and are dropped.
class RunStopped : public std::exception {
  public:
    const char* what() const noexcept override { return "stopped by the user"; }
};

class StoppingProgress : public ProgressSink {
  public:
    explicit StoppingProgress(ProgressSink& inner) : inner_(inner) {}
    bool stopped() const { return stopped_; }

    void show() override { inner_.show(); }
    void setCaption(const QString& text) override {
        if (!stopped_) {
            inner_.setCaption(text);
        }
    }
    void setState(const QString& text) override {
        if (!stopped_) {
            inner_.setState(text);
        }
    }
    void setDetail(const QString& text) override {
        if (!stopped_) {
            inner_.setDetail(text);
        }
    }
    void setPercent(const QString& text) override {
        inner_.setPercent(text);
        stopHere();
    }
    void setMaximum(int maximum) override { inner_.setMaximum(maximum); }
    void setValue(int value) override {
        inner_.setValue(value);
        stopHere();
    }
    void setOkEnabled(bool enabled) override { inner_.setOkEnabled(enabled); }
    bool cancelRequested() const override { return inner_.cancelRequested(); }
    bool stopRequestedNow() override {
        if (!stopped_ && inner_.stopRequestedNow()) {
            stopped_ = true;
        }
        return stopped_;
    }
    void setStopEnabled(bool enabled) override { inner_.setStopEnabled(enabled); }

  private:
    void stopHere() {
        if (!stopped_ && inner_.cancelRequested()) {
            stopped_ = true;
            throw RunStopped();
        }
    }
    ProgressSink& inner_;
    bool stopped_ = false;
};

bool Spreadsheet(const ReportRequest& request, OutputMode mode, const QString& filePath,
                 const ReportOutputContext& context) {
    SpreadsheetOutputOptions options;
    options.templateFolders = context.templateFolders;
    options.returnFocus = context.returnFocus;
    if (mode == ReportRequest::SpreadsheetPrint) {
        const std::optional<SpreadsheetPrintTarget> target = ChooseSpreadsheetPrintTarget(
            context.printer, context.prompts,
            ReportFileName(request.target, QStringLiteral(".pdf")), context.printerNames);
        if (!target) {
            return false;
        }
        options.printTarget = *target;
        options.printTarget.jobName = PrintJobName(request.kind, request.target);
    }
    const SpreadsheetAppFactory factory =
        context.spreadsheetApp
            ? context.spreadsheetApp
            : SpreadsheetAppFactory([] { return std::unique_ptr<SpreadsheetApp>(); });
    StoppingProgress progress(context.progress);
    const bool done = RunSpreadsheetOutput(
        context.book, context.table, request, mode, filePath, progress, factory,
        [&context, &progress](const QString& text) {
            if (!progress.stopped()) {
                ShowError(context.prompts, text);
            }
        },
        options);
    if (done && !progress.stopped() && mode == ReportRequest::SpreadsheetPrint &&
        !options.printTarget.pdfPath.isEmpty()) {
        // Printed into a file: say where it is, not that a printer has it.
        context.progress.setDetail(PdfWrittenText(options.printTarget.pdfPath));
    }
    if (progress.stopped()) {
        context.table.clear();
        context.progress.setDetail(QStringLiteral("ワークブックは保存も印刷もしていません。"));
        context.progress.setState(QStringLiteral("中止しました。"));
        context.progress.setOkEnabled(true);
    }
    return done && !progress.stopped();
}

// A PDF the office or the chart writes goes through a link to its file and
// never in place of what is no regular file (a device, a pipe, a folder).
std::optional<SpreadsheetPrintTarget> CheckedPdfTarget(Prompts& prompts, const QString& path) {
    const OutputTarget target = ResolveOutputTarget(path);
    if (!target.problem.isEmpty()) {
        prompts.message(target.problem, Prompts::Icon::Error, Prompts::Buttons::Ok,
                        Prompts::Answer::Ok);
        return std::nullopt;
    }
    return SpreadsheetPrintTarget{QString(), target.path};
}

}  // namespace

bool PrintComputedReport(const ReportRequest& request, const ReportOutputContext& context) {
    return PrintTable(request, context);
}

std::optional<SpreadsheetPrintTarget> ChooseSpreadsheetPrintTarget(
    QPrinter& printer, Prompts& prompts, const QString& suggestedName,
    const std::optional<QStringList>& printerNames) {
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        return CheckedPdfTarget(prompts, printer.outputFileName());
    }
    const QStringList names = printerNames ? *printerNames : QPrinterInfo::availablePrinterNames();
    if (!names.isEmpty()) {
        // An empty name is the system's default queue.
        const QString chosen = printer.printerName();
        if (!chosen.isEmpty() && !names.contains(chosen)) {
            // The printer chosen in the set-up is gone: another one would
            // print unnoticed.
            prompts.message(MissingPrinterMessage(chosen), Prompts::Icon::Error,
                            Prompts::Buttons::Ok, Prompts::Answer::Ok);
            return std::nullopt;
        }
        return SpreadsheetPrintTarget{chosen, QString()};
    }
    Prompts::FileRequest file;
    file.filter = QStringLiteral("PDFファイル(*.pdf)|*.pdf");
    file.initialName = suggestedName;
    file.confirmOverwrite = true;
    const std::optional<QString> path = prompts.saveFile(file);
    if (!path || path->isEmpty()) {
        return std::nullopt;
    }
    return CheckedPdfTarget(prompts, *path);
}

bool RunReportOutput(const ReportRequest& request, OutputMode mode, const QString& filePath,
                     const ReportOutputContext& context) {
    if (!Compute(request, context)) {
        return false;
    }
    if (request.extras.any() && context.addExtras && !context.addExtras(request, context.table)) {
        return false;
    }
    switch (mode) {
        case OutputMode::SpreadsheetPrint:
        case OutputMode::SpreadsheetSave:
            return Spreadsheet(request, mode, filePath, context);
        case OutputMode::Print:
            return PrintTable(request, context);
        case OutputMode::Display:
            break;
    }
    return true;  // 表示: the table stays on screen
}
