#include "cli/xls_cli_output.h"

#include "reports/progress.h"
#include "reports/spreadsheet/libreoffice_app.h"
#include "reports/spreadsheet/spreadsheet.h"
#include "reports/spreadsheet/spreadsheet_output.h"

namespace {

int WriteXls(const CliReport& report, const QString& path, CliContext& ctx) {
    return WriteXlsReport(report, path, ctx);
}

}  // namespace

CliOutputOption XlsCliOutputOption() {
    return {"--xls", "FILE",
            "ひな形からワークブックに出力 (.xls、拡張子が .xlsx・.ods ならその形式。"
            ".xlsx は LibreOffice なしで書き出す)",
            &WriteXls};
}

int WriteXlsReport(const CliReport& report, const QString& path, CliContext& ctx) {
    // Refused before the office starts: a device, a pipe or a folder is never replaced.
    if (const QString problem = SaveTargetProblem(path); !problem.isEmpty()) {
        ctx.err << kCliPrefix << problem << Qt::endl;
        return kCliBookError;
    }
    ReportTable table = report.table;
    NoProgress progress;  // no progress window on the command line
    bool failed = false;
    const bool ok = RunSpreadsheetOutput(
        report.book, table, report.request, ReportRequest::SpreadsheetSave, path, progress,
        SpreadsheetFactoryFor(path), [&](const QString& message) {
            failed = true;
            ctx.err << QString(message).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                    << Qt::endl;
        });
    return ok && !failed ? kCliOk : kCliBookError;
}
