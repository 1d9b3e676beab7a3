#include "app/report_cli.h"
#include "book/date_text.h"

int RunJournalCommand(CliContext& ctx) {
    const std::optional<CliPeriod> period = TakePeriodOptions(ctx);
    if (!period) {
        return kCliUsage;
    }
    const std::optional<CliOutputChoice> output = TakeOutputOptions(ctx);
    if (!output) {
        return kCliUsage;
    }
    const std::optional<QString> path = TakeBookPath(ctx);
    if (!path) {
        return kCliUsage;
    }
    const std::optional<Book> book = LoadCliBook(ctx, *path);
    if (!book) {
        return kCliBookError;
    }

    CliReport report{*book, {}, {}};
    report.request.kind = ReportRequest::Journal;
    report.request.outputMode = ReportRequest::Display;
    report.request.periodKind = period->given ? ReportRequest::Range : ReportRequest::All;
    report.request.startDate = period->from;
    report.request.endDate = period->to;
    ReportTable& table = report.table;
    table.setCaption({});
    using A = ReportTable::Align;
    table.addColumn(QStringLiteral("日付"), A::Left);
    table.addColumn(QStringLiteral("借方"), A::Center);
    table.addColumn(QStringLiteral("借方金額"), A::Right);
    table.addColumn(QStringLiteral("貸方"), A::Center);
    table.addColumn(QStringLiteral("貸方金額"), A::Right);
    table.addColumn(QStringLiteral("適用"), A::Left, 3000);
    qsizetype n = 0;
    for (const JournalEntry& e : book->journal) {
        ++n;
        // Without a period every row is listed as stored; with one, a row
        // whose date is no date cannot be placed and is named on stderr.
        if (period->given) {
            const std::optional<QDate> date = ParseDateText(e.date);
            if (!date) {
                ctx.err << QStringLiteral("日付が正しくない仕訳 (%1 行目): ").arg(n) << e.date
                        << '\n';
                continue;
            }
            if (*date < period->from || *date > period->to) {
                continue;
            }
        }
        table.appendRow({e.date, e.debitAccount, e.debitAmount, e.creditAccount, e.creditAmount,
                         e.description});
    }
    return EmitReport(report, *output, ctx);
}
