#pragma once

#include <QPdfWriter>
#include <QString>

#include "reports/print/qt_page_device.h"

// A PDF file as the page device: A4 at 1440 dpi, no side margins (the 10 mm
// left edge of every table is margin enough, and the journal, the widest
// table, then fits the sheet) and 5 mm above and below. The file is written
// when the report draws its first line and finished by endDocument; the file
// of an aborted document is removed.
// Whether the file is a whole PDF: it ends with "%%EOF" after a "startxref"
// offset that points at its cross-reference table. Qt's PDF writer does not
// report failed writes (a full disk); a file it could not finish fails this.
bool IsCompletePdf(const QString& path);

class PdfPageOutput {
  public:
    explicit PdfPageOutput(const QString& path);
    ~PdfPageOutput();
    PdfPageOutput(const PdfPageOutput&) = delete;
    PdfPageOutput& operator=(const PdfPageOutput&) = delete;

    QtPageDevice& device() { return device_; }

    // After the document ended: empty when the file was written completely (or
    // nothing was drawn and so no file made); else the failure text, and the
    // cut-short file is removed.
    QString finish();

    // The margins and resolution every printed page is laid out with.
    static constexpr int kResolution = 1440;
    static QMarginsF Margins() { return QtPageDevice::LayoutMargins(); }  // millimetres

  private:
    QString path_;
    QPdfWriter writer_;
    QtPageDevice device_;
};
