#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "reports/print/print_support.h"

class PageDevice;
class Prompts;
class QPrinter;

// Where a printed report goes. With a printer installed it goes to `printer`
// (the program's one printer, as the printer set-up left it; a set-up that
// chose a file prints into that file). Linux desktops often have no printer:
// then the user names a PDF file, asked only once the report has something to
// draw, and the pages go there.
enum class PrintOutcome { Printed, Cancelled, Failed };

struct PrintTargetOptions {
    QString suggestedPdfName;                 // the save dialog's initial name
    std::optional<QStringList> printerNames;  // installed printers; nullopt: ask the system
    QString jobName;                          // the print job's name: the report's title
    // Asked at every new page; true stops the job and drops what it printed.
    std::function<bool()> cancelRequested;
    // Asked once the last page is drawn, right before the document goes to the
    // printing (or the PDF file is finished): false drops it, as a stop does.
    std::function<bool()> handOverCheck;
    // Told the file's path when the pages went into a PDF file.
    std::function<void(const QString& pdfPath)> onPdfWritten;
};

using PrintJob = std::function<PrintResult(PageDevice& device)>;

// Runs `job` on the target. A failure with a text (the printer or file could
// not be used, the data could not be read) is shown in an error box. A failure
// without one (the file question was cancelled, or the job has told the user
// itself) is Cancelled and silent. A printer chosen in the set-up that is no
// longer installed is told in an error box (Failed) rather than swapped
// silently for another; a page range chosen in the printer dialog is honoured
// for this one job and then cleared, so the next report prints whole. A job
// that draws nothing tells "印刷する内容がないため、印刷しませんでした。" and is
// Cancelled.
PrintOutcome RunPrintJob(QPrinter& printer, Prompts& prompts, const PrintJob& job,
                         const PrintTargetOptions& options = {});

// The printer the program lays its pages out on: 1440 dpi, A4, positions
// measured from the paper's edge (the page is shrunk where the printer's
// hardware margins leave less than the layout needs).
void PreparePrinter(QPrinter& printer);

// A PDF the window writes goes under a temporary name beside its file (a
// link's target for a link: see ResolveOutputTarget) and takes the file's
// name only once complete: a stopped, failed or cut-off job leaves the file
// of that name as it was. The temporary is removed unless committed.
class PdfReplacement {
  public:
    explicit PdfReplacement(const QString& target);
    ~PdfReplacement();
    PdfReplacement(const PdfReplacement&) = delete;
    PdfReplacement& operator=(const PdfReplacement&) = delete;

    // Where the writer puts the pages.
    const QString& temporary() const { return temporary_; }
    // False when the PDF is not whole or cannot take its name.
    bool commit();

  private:
    QString target_;
    QString temporary_;
};

// The name of a vanished printer's message.
QString MissingPrinterMessage(const QString& printerName);
