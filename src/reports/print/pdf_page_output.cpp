#include "reports/print/pdf_page_output.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>

namespace {

QPdfWriter& Prepared(QPdfWriter& writer) {
    writer.setResolution(PdfPageOutput::kResolution);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(PdfPageOutput::Margins(), QPageLayout::Millimeter);
    writer.setCreator(QStringLiteral("Torivo"));
    return writer;
}

}  // namespace

PdfPageOutput::PdfPageOutput(const QString& path)
    : path_(path),
      writer_(path),
      device_(Prepared(writer_),
              QStringLiteral("PDFファイル「%1」に書き込めませんでした。").arg(path)) {}

PdfPageOutput::~PdfPageOutput() {
    if (device_.aborted()) {
        QFile::remove(path_);
    }
}
