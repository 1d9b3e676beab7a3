#include "cli/report_cli.h"

int RunInfoCommand(CliContext& ctx) {
    // Five lines of text: an output option is refused by name.
    for (const CliOutputOption& o : CliOutputOptions()) {
        if (ctx.args.takeValue(QString::fromLatin1(o.name))) {
            ctx.args.fail(QString::fromLatin1(o.name) +
                          QStringLiteral(" はこのコマンドでは使えません"));
            return kCliUsage;
        }
    }
    const std::optional<QString> path = TakeBookPath(ctx);
    if (!path) {
        return kCliUsage;
    }
    qint64 accountRecords = 0;
    const std::optional<Book> book = LoadCliBook(ctx, *path, &accountRecords);
    if (!book) {
        return kCliBookError;
    }
    const QStringList lines[] = {
        {QStringLiteral("会社名"), book->company.companyName},
        {QStringLiteral("決算期"), book->company.closingPeriod},
        {QStringLiteral("年度"), book->company.fiscalYear},
        {QStringLiteral("勘定科目数"), QString::number(accountRecords)},
        {QStringLiteral("仕訳数"), QString::number(book->journal.size())},
    };
    for (const QStringList& line : lines) {
        WriteRecord(line, TextFormat::Tsv, ctx.out);
    }
    return kCliOk;
}
