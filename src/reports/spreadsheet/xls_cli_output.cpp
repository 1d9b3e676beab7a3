/*
 * Offers spreadsheet saving as a command line option. It runs the same output routine as the
 * windowed program, with a progress sink that ignores every call and an error handler that prints
 * to the context's error stream.
 */
#include "reports/spreadsheet/xls_cli_output.h"

#include "reports/spreadsheet/libreoffice_app.h"
#include "reports/spreadsheet/spreadsheet_output.h"

namespace {

// No progress window on the command line.
class SilentProgress final : public ProgressSink {
  public:
    void show() override {}
    void setCaption(const QString&) override {}
    void setState(const QString&) override {}
    void setDetail(const QString&) override {}
    void setPercent(const QString&) override {}
    void setMaximum(int) override {}
    void setValue(int) override {}
    void setOkEnabled(bool) override {}
};

int WriteXls(const CliReport& report, const QString& path, CliContext& ctx) {
    return WriteXlsReport(report, path, ctx);
}

}  // namespace

CliOutputOption XlsCliOutputOption() {
    return {"--xls", "FILE",
            "write the report as a workbook from its template through LibreOffice Calc "
            "(.xls; .xlsx or .ods by the file's extension)",
            &WriteXls};
}

int WriteXlsReport(const CliReport& report, const QString& path, CliContext& ctx) {
    // A copy, because the output takes the table by non-const reference and clears it when an
    // all-ledgers run fails, while `report` is const.
    ReportTable table = report.table;
    SilentProgress progress;
    bool failed = false;
    const bool ok = RunSpreadsheetOutput(
        report.book, table, report.request, ReportRequest::SpreadsheetSave, path, progress,
        LibreOfficeFactory(), [&](const QString& message) {
            failed = true;
            // Messages separate their lines with "\r\n" for a message box; the terminal gets plain
            // "\n".
            ctx.err << QString(message).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                    << Qt::endl;
        });
    // Every failure, a missing template or a failed save included, ends in the same exit code.
    return ok && !failed ? kCliOk : kCliBookError;
}
