#include "cli/report_cli.h"

#include <QFileInfo>

#include "book/app_state.h"
#include "book/book_file.h"
#include "book/date_text.h"
#include "cli/report_cli_compare.h"
#include "companion/closing_marks.h"
#include "ledger/closing_entries.h"
#include "ledger/report_catalogue.h"
#include "ledger/report_period_check.h"

QString BadDateMessage(const QString& argument, const QString& given) {
    return argument + QStringLiteral(" の日付「") + given +
           QStringLiteral("」は正しくありません。yyyy/mm/dd の形で指定してください");
}

std::optional<CliPeriod> TakePeriodOptions(CliContext& ctx) {
    CliPeriod period;
    const std::optional<QString> from = ctx.args.takeValue(QStringLiteral("--from"));
    const std::optional<QString> to = ctx.args.takeValue(QStringLiteral("--to"));
    const struct {
        const std::optional<QString>* text;
        QDate* date;
        const char* name;
    } ends[] = {{&from, &period.from, "--from"}, {&to, &period.to, "--to"}};
    for (const auto& end : ends) {
        if (!end.text->has_value()) {
            continue;
        }
        const std::optional<QDate> parsed = ParseDateText(**end.text);
        if (!parsed) {
            ctx.args.fail(BadDateMessage(QString::fromLatin1(end.name), **end.text));
            return std::nullopt;
        }
        *end.date = *parsed;
        period.given = true;
        period.fromGiven = period.fromGiven || end.date == &period.from;
    }
    if (ctx.args.failed()) {
        return std::nullopt;
    }
    return period;
}

void ApplyCliPeriod(const CliPeriod& period, ReportRequest* request) {
    request->startDate = period.from;
    request->endDate = period.to;
    if (period.fromGiven) {
        request->periodKind = ReportRequest::Range;
    } else if (period.given) {
        request->periodKind = ReportRequest::UpToDate;
    } else {
        request->periodKind = ReportRequest::All;
    }
}

bool CheckCliPeriod(const CliPeriod& period, CliContext& ctx) {
    ReportRequest request;
    ApplyCliPeriod(period, &request);
    if (const QString problem = ReportPeriodProblem(request); !problem.isEmpty()) {
        ctx.args.fail(problem);
        return false;
    }
    return true;
}

std::optional<QString> TakeBookPath(CliContext& ctx) {
    const QStringList rest = ctx.args.takePositional();
    if (!ctx.args.failed() && rest.size() != 1) {
        ctx.args.fail(QStringLiteral("BOOK を一つ指定してください"));
    }
    if (ctx.args.failed()) {
        return std::nullopt;
    }
    return rest[0];
}

std::optional<Book> LoadCliBook(CliContext& ctx, const QString& path, qint64* accountRecords) {
    if (QFileInfo(path).isDir()) {
        ctx.err << kCliPrefix << path
                << QStringLiteral(" はフォルダーです。帳簿ファイル (.trvo) を指定してください。")
                << Qt::endl;
        return std::nullopt;
    }
    BookReadResult r = ReadBookFile(path);
    switch (r.status) {
        case BookReadStatus::Ok:
            if (accountRecords != nullptr) {
                *accountRecords = r.accountRecords;
            }
            return std::move(r.book);
        case BookReadStatus::Missing:
            ctx.err << kCliPrefix
                    << QStringLiteral("ファイルが存在しません。ファイル名を確認してください: ")
                    << path << Qt::endl;
            break;
        case BookReadStatus::Unreadable:
            ctx.err << kCliPrefix << QStringLiteral("ファイルを開けませんでした: ") << path
                    << Qt::endl;
            if (!r.detail.isEmpty()) {
                ctx.err << kCliPrefix << r.detail << Qt::endl;
            }
            break;
    }
    return std::nullopt;
}

void WriteRecord(const QStringList& cells, TextFormat format, QTextStream& out) {
    TextRecordWriter writer(format, out);
    for (const QString& c : cells) {
        writer.cell(c);
    }
    writer.endRecord();
}

void WriteReportTable(const ReportTable& table, TextFormat format, QTextStream& out) {
    TextRecordWriter writer(format, out);
    if (!table.caption().isEmpty()) {
        writer.raw(u"# ");
        // A caption is one line: TSV blanks its breaks, CSV leaves it as it is.
        if (format == TextFormat::Csv) {
            writer.raw(table.caption());
        } else {
            writer.cell(table.caption());
        }
        writer.endRecord();
    }
    for (const ReportTable::Column& c : table.columns()) {
        writer.cell(c.header);
    }
    writer.endRecord();
    for (int i = 0; i < table.rowCount(); ++i) {
        for (const QString& c : table.row(i)) {
            writer.cell(c);
        }
        writer.endRecord();
        writer.flushIfLarge();
    }
}

std::optional<CliOutputChoice> TakeOutputOptions(CliContext& ctx, std::optional<ReportKind> kind) {
    CliOutputChoice choice;
    if (const std::optional<QString> f = ctx.args.takeValue(QStringLiteral("--format"))) {
        if (*f == u"csv") {
            choice.format = TextFormat::Csv;
        } else if (*f == u"tsv") {
            choice.format = TextFormat::Tsv;
        } else {
            ctx.args.fail(QStringLiteral("--format は csv か tsv です: ") + *f);
            return std::nullopt;
        }
    }
    for (const CliOutputOption& o : CliOutputOptions()) {
        if (std::optional<QString> v = ctx.args.takeValue(QString::fromLatin1(o.name))) {
            if (choice.option != nullptr) {
                ctx.args.fail(QStringLiteral("出力オプションは一つだけです"));
                return std::nullopt;
            }
            if (!kind || (o.writes != nullptr && !o.writes(*kind))) {
                ctx.args.fail(QString::fromLatin1(o.name) +
                              QStringLiteral(" はこのコマンドでは使えません"));
                return std::nullopt;
            }
            choice.option = &o;
            choice.value = *v;
        }
    }
    if (ctx.args.failed()) {
        return std::nullopt;
    }
    return choice;
}

int EmitReport(const CliReport& report, const CliOutputChoice& choice, CliContext& ctx) {
    if (choice.option != nullptr) {
        return choice.option->write(report, choice.value, ctx);
    }
    WriteReportTable(report.table, choice.format, ctx.out);
    ctx.out.flush();
    return kCliOk;
}

int RunPeriodReport(CliContext& ctx, ReportRequest request, const CliTableBuilder& build,
                    const bool* checkFailed) {
    return RunPeriodReportOf(
        ctx, std::move(request),
        [&build](const QString&, const Book& book, const ReportRequest& r, ReportTable* table,
                 LedgerError* error) { return build(book, r, table, error); },
        checkFailed);
}

int RunPeriodReportOf(CliContext& ctx, ReportRequest request, const CliBookTableBuilder& build,
                      const bool* checkFailed) {
    const std::optional<CliPeriod> period = TakePeriodOptions(ctx);
    if (!period) {
        return kCliUsage;
    }
    const std::optional<CliOutputChoice> output = TakeOutputOptions(ctx, request.kind);
    if (!output) {
        return kCliUsage;
    }
    const std::optional<CliExtras> extras = TakeExtrasOptions(ctx, request.kind);
    if (!extras) {
        return kCliUsage;
    }
    const bool withoutClosing =
        LeavesOutClosingEntries(request.kind) && ctx.args.takeFlag(QStringLiteral("--no-closing"));
    const std::optional<QString> path = TakeBookPath(ctx);
    if (!path || !CheckCliPeriod(*period, ctx)) {
        return kCliUsage;
    }
    std::optional<Book> book = LoadCliBook(ctx, *path);
    if (!book) {
        return kCliBookError;
    }
    // The 決算整理 marks are kept beside the book; only the reports that read
    // them look there.
    if (withoutClosing || request.kind == ReportKind::MonthlyTrend) {
        const ClosingMarksResult marks = ReadClosingMarksBeside(*path, *book);
        if (!marks.message.isEmpty()) {
            ctx.err << kCliPrefix << marks.message << Qt::endl;
        }
    }
    request.outputMode = ReportRequest::Display;
    request.withoutClosing = withoutClosing ? 1 : 0;
    ApplyCliPeriod(*period, &request);
    CliReport report{*book, request, {}};
    LedgerError error;
    Book without;
    if (withoutClosing) {
        without = WithoutClosingEntries(*book);
    }
    const bool built =
        build(*path, withoutClosing ? without : *book, report.request, &report.table, &error);
    if (!built) {
        ctx.err << kCliPrefix << error.message() << Qt::endl;
        return kCliBookError;
    }
    if (withoutClosing) {
        NoteWithoutClosing(&report.table);
    }
    if (extras->extras.any()) {
        if (const int added = AddCliExtras(ctx, *path, *extras, &report); added != kCliOk) {
            return added;
        }
    }
    const int code = EmitReport(report, *output, ctx);
    return code == kCliOk && checkFailed != nullptr && *checkFailed ? kCliCheckFailed : code;
}

namespace {

void WriteUsage(QTextStream& to) {
    to << "使い方: torivo-report COMMAND BOOK [OPTIONS]\n";
    for (const CliCommand& c : CliCommands()) {
        to << "  torivo-report " << QString::fromUtf8(c.usage) << "\n      "
           << QString::fromUtf8(c.help) << '\n';
    }
    to << "PERIOD: なし = すべて, --to D = 期首から任意の日まで, --from D --to D = 任意の期間,"
          " --from D だけ = D から帳簿の最後まで (D は yyyy/mm/dd)\n";
    to << "OUTPUT: --format csv|tsv (既定は tsv)";
    for (const CliOutputOption& o : CliOutputOptions()) {
        to << ", " << o.name << ' ' << o.valueName << " (" << QString::fromUtf8(o.help) << ')';
    }
    to << '\n';
    to << "終了コード: 0 成功, 1 帳簿を読めない・出力できない, 2 使い方や引数の誤り"
          " (日付、不明な勘定科目、使えない出力オプション), 3 出力したが検査が不一致"
          " (trial の貸借、bs の利益)\n";
    to << "  torivo-report --version   版数を表示\n";
}

}  // namespace

int RunReportCli(const QStringList& args, QTextStream& out, QTextStream& err) {
    if (args.isEmpty()) {
        WriteUsage(err);
        return kCliUsage;
    }
    if (args[0] == u"--help" || args[0] == u"-h" || args[0] == u"help") {
        WriteUsage(out);
        return kCliOk;
    }
    if (args[0] == u"--version") {
        out << "torivo-report " << ProgramVersion() << Qt::endl;
        return kCliOk;
    }
    for (const CliCommand& c : CliCommands()) {
        if (args[0] != QLatin1String(c.name)) {
            continue;
        }
        CliArgs rest(args.mid(1));
        CliContext ctx{rest, out, err};
        const int code = c.run(ctx);
        out.flush();
        if (code == kCliUsage && rest.failed()) {
            err << kCliPrefix << rest.error() << '\n'
                << "使い方: torivo-report " << QString::fromUtf8(c.usage) << Qt::endl;
        }
        err.flush();
        return code;
    }
    err << kCliPrefix << "不明なコマンド: " << args[0] << '\n';
    WriteUsage(err);
    return kCliUsage;
}
