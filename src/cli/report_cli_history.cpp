#include "cli/report_cli_history.h"

#include <QFileInfo>

#include "companion/companion_store.h"
#include "companion/history_query.h"
#include "companion/history_store.h"

namespace {
int RunHistoryCommand(CliContext& ctx) {
    const std::optional<CliPeriod> period = TakePeriodOptions(ctx);
    if (!period) {
        return kCliUsage;
    }
    const bool registrations = ctx.args.takeFlag(QStringLiteral("--registrations"));
    TextFormat format = TextFormat::Tsv;
    if (const std::optional<QString> f = ctx.args.takeValue(QStringLiteral("--format"))) {
        if (*f == u"csv") {
            format = TextFormat::Csv;
        } else if (*f != u"tsv") {
            ctx.args.fail(QStringLiteral("--format は csv か tsv です"));
        }
    }
    const std::optional<QString> path = TakeBookPath(ctx);
    if (!path) {
        return kCliUsage;
    }
    const std::optional<Book> book = LoadCliBook(ctx, *path);
    if (!book) {
        return kCliBookError;
    }
    // An empty list would read as "nothing was ever corrected"; without the
    // file beside the book nothing is known either way.
    const QString companion = CompanionPathFor(*path);
    if (!QFileInfo(companion).isFile()) {
        ctx.err << kCliPrefix << QStringLiteral("帳簿「") << *path
                << QStringLiteral("」には訂正・削除履歴がありません（") << companion
                << QStringLiteral(" がありません）。") << Qt::endl;
        return kCliBookError;
    }
    // Read only: a book that differs from its history is reported, not reconciled.
    if (HistoryMatchesBook(*path, *book) == std::optional<bool>(false)) {
        ctx.err << QStringLiteral(
                       "履歴と帳簿が一致しません。プログラムで開くと、違いが由来不明の変更として記"
                       "録されます。")
                << Qt::endl;
    }
    HistoryFilter filter;
    filter.registrations = registrations;
    if (period->fromGiven) {
        filter.changedFrom = QDateTime(period->from, QTime(0, 0));
    }
    if (period->given && period->to != QDate(9999, 12, 31)) {
        filter.changedTo = QDateTime(period->to.addDays(1), QTime(0, 0)).addMSecs(-1);
    }
    const HistoryReadResult read = ReadHistory(*path, filter);
    if (!read.ok) {
        ctx.err << kCliPrefix << QStringLiteral("訂正・削除履歴を読めませんでした。")
                << read.message << Qt::endl;
        return kCliBookError;
    }
    ReportTable table;
    BuildHistoryTable(read.changes, &table);
    WriteReportTable(table, format, ctx.out);
    return kCliOk;
}
}  // namespace

CliCommand HistoryCliCommand() {
    return CliCommand{"history",
                      "history BOOK [--from D] [--to D] [--registrations] [--format csv|tsv]",
                      "訂正・削除履歴 (--from/--to は変更した日、--registrations で最初の登録も)",
                      &RunHistoryCommand};
}
