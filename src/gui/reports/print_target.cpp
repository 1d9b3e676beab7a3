#include "gui/reports/print_target.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include "gui/widgets/prompts.h"
#include "reports/print/pdf_page_output.h"
#include "reports/print/qt_page_device.h"

namespace {

PrintOutcome Finish(Prompts& prompts, const PrintResult& result) {
    if (result.ok) {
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
// drop it when it did not.
void Close(QtPageDevice& device, const PrintResult& result) {
    if (result.ok) {
        device.endDocument();
    } else {
        device.abortDocument();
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

}  // namespace

void PreparePrinter(QPrinter& printer) {
    printer.setResolution(PdfPageOutput::kResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    // Clamped to what the printer can reach; the journal needs the width.
    printer.setPageMargins(PdfPageOutput::Margins(), QPageLayout::Millimeter);
}

PrintOutcome RunPrintJob(QPrinter& printer, Prompts& prompts, const PrintJob& job,
                         const PrintTargetOptions& options) {
    const QStringList names =
        options.printerNames ? *options.printerNames : QPrinterInfo::availablePrinterNames();
    const bool setUpToFile =
        printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
    if (setUpToFile || !names.isEmpty()) {
        if (!setUpToFile && !names.contains(printer.printerName())) {
            const QString fallback = QPrinterInfo::defaultPrinterName();
            printer.setPrinterName(names.contains(fallback) ? fallback : names.first());
        }
        PreparePrinter(printer);
        QtPageDevice device(printer, PrinterFailure(printer), [&printer] { printer.abort(); });
        PrintResult result = job(device);
        Close(device, result);
        if (setUpToFile && result.ok && device.started() && !device.failed() &&
            !IsCompletePdf(printer.outputFileName())) {
            QFile::remove(printer.outputFileName());
            result = PrintResult::Failure(device.failureText());
        }
        return Finish(prompts, result);
    }

    // No printer: a PDF file, named when the first page is about to be drawn.
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    PreparePrinter(pdf);
    QString path;
    QtPageDevice device(pdf, QString());
    device.setStartHook([&] {
        Prompts::FileRequest request;
        request.filter = QStringLiteral("PDFファイル(*.pdf)|*.pdf");
        request.initialName = options.suggestedPdfName;
        request.confirmOverwrite = true;
        const std::optional<QString> chosen = prompts.saveFile(request);
        if (!chosen || chosen->isEmpty()) {
            return false;
        }
        path = *chosen;
        pdf.setOutputFileName(path);
        device.setFailureText(
            QStringLiteral("PDFファイル「%1」に書き込めませんでした。").arg(path));
        return true;
    });
    PrintResult result = job(device);
    Close(device, result);
    if (device.aborted() && !path.isEmpty()) {
        QFile::remove(path);
    }
    // The writer does not notice a full disk; a file cut short is no PDF.
    if (result.ok && device.started() && !device.failed() && !IsCompletePdf(path)) {
        QFile::remove(path);
        result = PrintResult::Failure(device.failureText());
    }
    return Finish(prompts, result);
}
