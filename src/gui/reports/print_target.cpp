#include "gui/reports/print_target.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageRanges>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSet>

#include <stdio.h>

#include <optional>
#include <random>

#include "book/output_target.h"
#include "book/owned_temp_files.h"
#include "gui/widgets/prompts.h"
#include "reports/print/pdf_page_output.h"
#include "reports/print/qt_page_device.h"

namespace {

PrintOutcome Finish(Prompts& prompts, const PrintResult& result, const QtPageDevice& device,
                    const QString& pdfPath, const PrintTargetOptions& options) {
    if (result.ok && !device.started()) {
        prompts.inform(QStringLiteral("印刷する内容がないため、印刷しませんでした。"));
        return PrintOutcome::Cancelled;
    }
    if (result.ok) {
        if (!pdfPath.isEmpty() && options.onPdfWritten) {
            options.onPdfWritten(pdfPath);
        }
        return PrintOutcome::Printed;
    }
    if (result.message.isEmpty()) {
        return PrintOutcome::Cancelled;
    }
    prompts.message(result.message, Prompts::Icon::Error, Prompts::Buttons::Ok,
                    Prompts::Answer::Ok);
    return PrintOutcome::Failed;
}

// A job may stop with its document still open: finish it when it succeeded,
// drop it when it did not. A document the hand-over check kept back is a stop.
void Close(QtPageDevice& device, PrintResult& result) {
    if (result.ok) {
        device.endDocument();
    } else {
        device.abortDocument();
    }
    if (result.ok && device.aborted()) {
        result = PrintResult{false, QString()};  // stopped by the user: nothing to tell
    }
}

QString PrinterFailure(const QPrinter& printer) {
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        return QStringLiteral("PDFファイル「%1」に書き込めませんでした。")
            .arg(printer.outputFileName());
    }
    return QStringLiteral(
               "プリンタ「%1」で印刷を開始できませんでした。プリンタの設定を確認してください。")
        .arg(printer.printerName());
}

// The regular files this process has open in the temporary folders.
QSet<QString> OpenTempFiles() {
    QSet<QString> files;
    const QStringList folders = {QDir::tempPath(), QStringLiteral("/tmp"),
                                 QStringLiteral("/var/tmp")};
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        const QFileInfo target(QFileInfo(fds.filePath(fd)).symLinkTarget());
        if (target.isFile() && folders.contains(target.absolutePath())) {
            files.insert(target.absoluteFilePath());
        }
    }
    return files;
}

// Qt's printer cannot abort a job: ending the painter always hands the spool
// file it wrote to CUPS, so a stopped run would still print what it had drawn.
// The spool file is the one temporary file opened since the job began;
// removed, CUPS cannot read it and drops the job.
class SpoolWatch {
  public:
    void jobStarts() { before_ = OpenTempFiles(); }
    void dropSpool() const {
        for (const QString& file : OpenTempFiles()) {
            if (!before_.contains(file)) {
                QFile::remove(file);
            }
        }
    }

  private:
    QSet<QString> before_;
};

// A page range chosen in the printer set-up is meant for the report printed
// next, not for every later one.
void ForgetPageRange(QPrinter& printer) {
    printer.setPageRanges(QPageRanges());
    printer.setPrintRange(QPrinter::AllPages);
}

}  // namespace

void PreparePrinter(QPrinter& printer) {
    printer.setResolution(PdfPageOutput::kResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    // Margins the printer would clamp to its own minimum moved the whole page
    // right and cut the journal's right edge; from the paper's edge the device
    // knows the hardware margins and shrinks the page into them instead.
    printer.setFullPage(true);
}

PdfReplacement::PdfReplacement(const QString& target)
    : target_(target), temporary_(OwnedTempFilePath(target, std::random_device{}())) {
    RemoveStaleTempFiles(target);
}

PdfReplacement::~PdfReplacement() {
    if (!temporary_.isEmpty()) {
        QFile::remove(temporary_);
    }
}

bool PdfReplacement::commit() {
    if (!IsCompletePdf(temporary_) || ::rename(QFile::encodeName(temporary_).constData(),
                                               QFile::encodeName(target_).constData()) != 0) {
        return false;
    }
    temporary_.clear();
    return true;
}

QString MissingPrinterMessage(const QString& printerName) {
    return QStringLiteral(
               "プリンタ「%1」が見つかりません。\r\n"
               "「印刷設定」でプリンタを選び直してください。")
        .arg(printerName);
}

PrintOutcome RunPrintJob(QPrinter& printer, Prompts& prompts, const PrintJob& job,
                         const PrintTargetOptions& options) {
    const QStringList names =
        options.printerNames ? *options.printerNames : QPrinterInfo::availablePrinterNames();
    const bool setUpToFile =
        printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
    if (setUpToFile || !names.isEmpty()) {
        const QString userFile = printer.outputFileName();
        const OutputTarget file = ResolveOutputTarget(userFile);
        if (setUpToFile && !file.problem.isEmpty()) {
            prompts.message(file.problem, Prompts::Icon::Error, Prompts::Buttons::Ok,
                            Prompts::Answer::Ok);
            return PrintOutcome::Failed;
        }
        if (!setUpToFile && !names.contains(printer.printerName())) {
            if (!printer.printerName().isEmpty()) {
                // Printing on another printer than the one chosen would go
                // unnoticed until the paper is missing.
                prompts.message(MissingPrinterMessage(printer.printerName()), Prompts::Icon::Error,
                                Prompts::Buttons::Ok, Prompts::Answer::Ok);
                return PrintOutcome::Failed;
            }
            const QString fallback = QPrinterInfo::defaultPrinterName();
            printer.setPrinterName(names.contains(fallback) ? fallback : names.first());
        }
        PreparePrinter(printer);
        if (!options.jobName.isEmpty()) {
            printer.setDocName(options.jobName);
        }
        SpoolWatch spool;
        QtPageDevice device(printer, PrinterFailure(printer), [&printer, &spool, setUpToFile] {
            if (!printer.abort() && !setUpToFile) {
                spool.dropSpool();
            }
        });
        device.setCancelCheck(options.cancelRequested);
        device.setHandOverCheck(options.handOverCheck);
        std::optional<PdfReplacement> replacement;
        if (setUpToFile) {
            device.setOutputFile(userFile);
            replacement.emplace(file.path);
            printer.setOutputFileName(replacement->temporary());
        } else {
            device.setStartHook([&spool] {
                spool.jobStarts();
                return true;
            });
        }
        PrintResult result = job(device);
        Close(device, result);
        ForgetPageRange(printer);
        if (setUpToFile) {
            // The set-up keeps the file the user named.
            printer.setOutputFileName(userFile);
            if (result.ok && device.started() && !device.failed() && !replacement->commit()) {
                result = PrintResult::Failure(device.failureText());
            }
        }
        return Finish(prompts, result, device, setUpToFile ? userFile : QString(), options);
    }

    // No printer: a PDF file, named when the first page is about to be drawn.
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    PreparePrinter(pdf);
    pdf.setDocName(options.jobName);
    QString path;
    std::optional<PdfReplacement> replacement;
    QtPageDevice device(pdf, QString());
    device.setCancelCheck(options.cancelRequested);
    device.setHandOverCheck(options.handOverCheck);
    device.setStartHook([&] {
        Prompts::FileRequest request;
        request.filter = QStringLiteral("PDFファイル(*.pdf)|*.pdf");
        request.initialName = options.suggestedPdfName;
        request.confirmOverwrite = true;
        const std::optional<QString> chosen = prompts.saveFile(request);
        if (!chosen || chosen->isEmpty()) {
            return false;
        }
        const OutputTarget file = ResolveOutputTarget(*chosen);
        if (!file.problem.isEmpty()) {
            prompts.message(file.problem, Prompts::Icon::Error, Prompts::Buttons::Ok,
                            Prompts::Answer::Ok);
            return false;
        }
        path = file.path;
        replacement.emplace(path);
        pdf.setOutputFileName(replacement->temporary());
        device.setOutputFile(path);
        device.setFailureText(
            QStringLiteral("PDFファイル「%1」に書き込めませんでした。").arg(path));
        return true;
    });
    PrintResult result = job(device);
    Close(device, result);
    // The writer does not notice a full disk; a file cut short is no PDF.
    if (result.ok && device.started() && !device.failed() && !replacement->commit()) {
        result = PrintResult::Failure(device.failureText());
    }
    return Finish(prompts, result, device, path, options);
}
