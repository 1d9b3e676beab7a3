#include "reports/print/pdf_page_output.h"

#include <stdio.h>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <algorithm>
#include <random>

#include "book/owned_temp_files.h"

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
    : PdfPageOutput(path, ResolveOutputTarget(path)) {}

// The temporary file lies beside the file it replaces, a link's target for a
// link; a refused name gets none (beside /dev/full it would be in /dev).
PdfPageOutput::PdfPageOutput(const QString& path, const OutputTarget& target)
    : path_(target.path),
      problem_(target.problem),
      temporary_(problem_.isEmpty() ? OwnedTempFilePath(path_, std::random_device{}()) : QString()),
      writer_(temporary_),
      device_(Prepared(writer_),
              QStringLiteral("PDFファイル「%1」に書き込めませんでした。").arg(path)) {
    device_.setOutputFile(path);
    if (!problem_.isEmpty()) {
        device_.setStartHook([] { return false; });
        return;
    }
    RemoveStaleTempFiles(path_);
}

bool IsCompletePdf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const qint64 size = file.size();
    if (!file.seek(std::max<qint64>(0, size - 64))) {
        return false;
    }
    const QByteArray tail = file.read(64).trimmed();
    const qsizetype at = tail.lastIndexOf("startxref");
    if (at < 0 || !tail.endsWith("%%EOF")) {
        return false;
    }
    bool ok = false;
    const qint64 xref = tail.sliced(at + 9, tail.size() - 5 - at - 9).trimmed().toLongLong(&ok);
    return ok && xref > 0 && xref + 4 <= size && file.seek(xref) && file.read(4) == "xref";
}

QString PdfPageOutput::finish() {
    if (finished_) {
        return {};
    }
    finished_ = true;
    if (!device_.started() || device_.failed() || device_.aborted()) {
        if (!temporary_.isEmpty()) {
            QFile::remove(temporary_);
        }
        return {};
    }
    if (IsCompletePdf(temporary_) && ::rename(QFile::encodeName(temporary_).constData(),
                                              QFile::encodeName(path_).constData()) == 0) {
        return {};
    }
    QFile::remove(temporary_);
    return device_.failureText();
}

PdfPageOutput::~PdfPageOutput() {
    finish();
}
