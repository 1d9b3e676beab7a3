#include "cli/pdf_cli_output.h"

#include <QFile>
#include <QGuiApplication>
#include <cstring>

#include "reports/print/pdf_page_output.h"
#include "reports/print/printed_reports.h"

CliOutputOption PdfCliOutputOption() {
    return CliOutputOption{"--pdf", "FILE", "印刷の体裁で PDF に出力", &WritePdfReport};
}

bool PdfRequested(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--pdf") == 0 || std::strncmp(argv[i], "--pdf=", 6) == 0) {
            return true;
        }
    }
    return false;
}

int WritePdfReport(const CliReport& report, const QString& path, CliContext& ctx) {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        ctx.err << QStringLiteral("PDF 出力には文字の描画環境が必要です。") << Qt::endl;
        return kCliBookError;
    }
    if (path.isEmpty()) {
        ctx.err << QStringLiteral("--pdf には出力するファイル名を指定してください。") << Qt::endl;
        return kCliUsage;
    }
    ReportTable table = report.table;  // the all-ledgers run recomputes into it
    NoProgress progress;               // a command line has no progress window
    PdfPageOutput pdf(path);
    pdf.setTitle(PrintJobName(report.request.kind, report.request.target));
    if (!pdf.problem().isEmpty()) {
        ctx.err << kCliPrefix << pdf.problem() << Qt::endl;
        return kCliBookError;
    }
    const PrintResult result =
        PrintReport(report.request, pdf.device(), report.book, table, progress,
                    [&ctx](const QString& notice) { ctx.err << notice << Qt::endl; });
    if (!result.ok) {
        if (!result.message.isEmpty()) {
            ctx.err << result.message << Qt::endl;
        }
        pdf.device().abortDocument();
        return kCliBookError;
    }
    // The writer does not notice a full disk; a file cut short is no PDF.
    if (const QString problem = pdf.finish(); !problem.isEmpty()) {
        ctx.err << problem << Qt::endl;
        return kCliBookError;
    }
    if (!pdf.device().started()) {
        ctx.err << QStringLiteral("印刷する内容がないため、PDF ファイルは作成しませんでした。")
                << Qt::endl;
    }
    return kCliOk;
}
