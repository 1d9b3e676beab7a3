#pragma once

#include <QPdfWriter>
#include <QString>

#include "book/output_target.h"
#include "reports/print/qt_page_device.h"

// A PDF file as the page device: A4 at 1440 dpi, no side margins (the 10 mm
// left edge of every table is margin enough, and the journal, the widest
// table, then fits the sheet) and 5 mm above and below. The PDF is written
// beside the file when the report draws its first line and moved over it
// only when it is complete, so a failed or aborted output never replaces an
// older PDF.
// Whether the file is a whole PDF: it ends with "%%EOF" after a "startxref"
// offset that points at its cross-reference table. Qt's PDF writer does not
// report failed writes (a full disk); a file it could not finish fails this.
bool IsCompletePdf(const QString& path);

class PdfPageOutput {
  public:
    // A link is written through to its file; a name that is no regular file is
    // refused (problem()), and then nothing is written anywhere.
    explicit PdfPageOutput(const QString& path);
    ~PdfPageOutput();
    PdfPageOutput(const PdfPageOutput&) = delete;
    PdfPageOutput& operator=(const PdfPageOutput&) = delete;

    QtPageDevice& device() { return device_; }
    // The document's title, as a viewer shows it (the report's job name).
    void setTitle(const QString& title) { writer_.setTitle(title); }

    // Why the file cannot be written (ResolveOutputTarget), checked before
    // anything is drawn; empty when it can.
    const QString& problem() const { return problem_; }

    // After the document ended: empty when the file was written completely and
    // is in place (or nothing was drawn and so no file made); else the failure
    // text, and the cut-short file is removed. The destructor does the same.
    QString finish();

    // The margins and resolution every printed page is laid out with.
    static constexpr int kResolution = 1440;
    static QMarginsF Margins() { return QtPageDevice::LayoutMargins(); }  // millimetres

  private:
    PdfPageOutput(const QString& path, const OutputTarget& target);

    QString path_;
    QString problem_;
    QString temporary_;
    bool finished_ = false;
    QPdfWriter writer_;
    QtPageDevice device_;
};
