#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <functional>
#include <optional>
#include <vector>

#include "book/book.h"
#include "cli/cli_args.h"
#include "cli/text_records.h"
#include "ledger/ledger_error.h"
#include "ledger/report_request.h"
#include "ledger/report_table.h"

// torivo-report: the book's reports as text, for scripts. A subcommand reads
// its options from CliArgs with the shared helpers below, loads the book, fills
// a ReportTable and hands it to EmitReport, which writes it in the chosen text
// format or through one of the output options (the printed form, a workbook).
//
// Adding a subcommand: a Run...Command function in a file of its own and one
// entry in CliCommands() (report_cli_commands.cpp). Adding an output option:
// one entry in CliOutputOptions() (report_cli_outputs.cpp).

enum CliExit : int {
    kCliOk = 0,
    kCliBookError = 1,    // the book could not be read (or an output failed)
    kCliUsage = 2,        // wrong arguments: usage, a date, an unknown account, an output
    kCliCheckFailed = 3,  // written, but the report's check failed (trial, bs)
};

// Every message of the program starts so on stderr.
inline constexpr char kCliPrefix[] = "torivo-report: ";

struct CliContext {
    CliArgs& args;
    QTextStream& out;
    QTextStream& err;
};

// The period options --from D and --to D ("yyyy/mm/dd" or "yyyy/m/d"); an
// absent end is the open end 1900/01/01 or 9999/12/31.
struct CliPeriod {
    QDate from = QDate(1900, 1, 1);
    QDate to = QDate(9999, 12, 31);
    bool given = false;  // at least one of the two was given
    bool fromGiven = false;
};
// The report period the options name: none = すべて (kind 2, the open ends);
// --to alone = 期首から任意の日まで (kind 0, from the open start); --from, with or
// without --to = 任意の期間 (kind 1), to the open end 9999/12/31 without --to
// (the usage says so).
void ApplyCliPeriod(const CliPeriod& period, ReportRequest* request);
// nullopt, a usage error naming the option, for a date that is no date.
std::optional<CliPeriod> TakePeriodOptions(CliContext& ctx);
// The one wording of a bad date: the argument, what was given and the form.
QString BadDateMessage(const QString& argument, const QString& given);

// The report window's check of the period the options name (a start after the
// end, a date before 1900/01/01): false, a usage error with the window's
// message, when the period cannot be.
bool CheckCliPeriod(const CliPeriod& period, CliContext& ctx);

// The one positional argument BOOK, after all options were taken; nullopt (a
// usage error) for none, several or an unknown option.
std::optional<QString> TakeBookPath(CliContext& ctx);

// Reads the book; on failure writes the program's message to stderr, with the
// path: a file that is not there and a folder are told apart.
std::optional<Book> LoadCliBook(CliContext& ctx, const QString& path,
                                qint64* accountRecords = nullptr);

// "# caption" when the table has a caption, then the header line and the rows.
// TSV: tab-separated, a tab or line break inside a cell becomes a blank.
// CSV: RFC 4180 (quoted where needed, CRLF line ends).
void WriteReportTable(const ReportTable& table, TextFormat format, QTextStream& out);
void WriteRecord(const QStringList& cells, TextFormat format, QTextStream& out);

// What a report subcommand produced, for the output options that need more
// than the table (the printed form needs the book and the request).
struct CliReport {
    const Book& book;
    ReportRequest request;
    ReportTable table;
};

struct CliOutputOption {
    const char* name;       // "--pdf"
    const char* valueName;  // "FILE"
    const char* help;
    // Writes the report to `value`; returns the exit code (errors on ctx.err).
    int (*write)(const CliReport& report, const QString& value, CliContext& ctx);
    // The report kinds it can write; the others refuse it before any work.
    bool (*writes)(ReportKind kind) = nullptr;  // nullptr: every report kind
};
// --pdf, --xls and --png, in the order the usage lists them.
const std::vector<CliOutputOption>& CliOutputOptions();
// One more option, for a test that writes its own way; a name is added once.
void AddCliOutputOption(const CliOutputOption& option);

// --format csv|tsv and the output options above.
struct CliOutputChoice {
    TextFormat format = TextFormat::Tsv;
    const CliOutputOption* option = nullptr;  // nullptr: text on stdout
    QString value;
};
// `kind`: the report the command writes; nullopt for a command that writes
// text only (balance), which refuses every output option.
std::optional<CliOutputChoice> TakeOutputOptions(CliContext& ctx, std::optional<ReportKind> kind);
int EmitReport(const CliReport& report, const CliOutputChoice& choice, CliContext& ctx);

// A report of BOOK [--from D] [--to D] [OUTPUT]: takes those arguments, loads
// the book, has `build` fill the table for the request's period (shown on
// screen) and emits it. A failed build's message goes to stderr (exit 1); a
// check that failed while building (`*checkFailed`) makes the exit code
// kCliCheckFailed once the report was written.
using CliTableBuilder = std::function<bool(const Book& book, const ReportRequest& request,
                                           ReportTable* table, LedgerError* error)>;
int RunPeriodReport(CliContext& ctx, ReportRequest request, const CliTableBuilder& build,
                    const bool* checkFailed = nullptr);
// The same, for a report that reads what the companion beside the book holds;
// it may note on the rows what the companion says of them (their serials and
// vouchers), which changes no figure.
using CliBookTableBuilder =
    std::function<bool(const QString& path, Book& book, const ReportRequest& request,
                       ReportTable* table, LedgerError* error)>;
int RunPeriodReportOf(CliContext& ctx, ReportRequest request, const CliBookTableBuilder& build,
                      const bool* checkFailed = nullptr);

struct CliCommand {
    const char* name;   // "journal"
    const char* usage;  // "journal BOOK [--from D] [--to D] [--format csv|tsv]"
    const char* help;
    int (*run)(CliContext& ctx);
};
const std::vector<CliCommand>& CliCommands();
// One more command, for a test; a name is added once.
void AddCliCommand(const CliCommand& command);

// `args` are the arguments after the program's name. Returns the exit code.
int RunReportCli(const QStringList& args, QTextStream& out, QTextStream& err);

// The subcommands of this file set.
int RunInfoCommand(CliContext& ctx);
int RunJournalCommand(CliContext& ctx);
int RunLedgerCommand(CliContext& ctx);
int RunIncomeStatementCommand(CliContext& ctx);
int RunBalanceSheetCommand(CliContext& ctx);
int RunBalanceCommand(CliContext& ctx);
int RunTrialBalanceCommand(CliContext& ctx);
int RunMonthlyTrendCommand(CliContext& ctx);
int RunTaxCommand(CliContext& ctx);
