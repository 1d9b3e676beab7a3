#include "cli/report_cli_compare.h"

#include "book/book_file.h"
#include "companion/previous_book_link.h"
#include "ledger/report_catalogue.h"

std::optional<CliExtras> TakeExtrasOptions(CliContext& ctx, ReportKind kind) {
    CliExtras result;
    // The bare flag first: "--compare BOOK" must not take BOOK for its value.
    const bool remembered = ctx.args.takeFlag(QStringLiteral("--compare"));
    const std::optional<QString> named = ctx.args.takeValue(QStringLiteral("--compare"));
    result.extras.previousYear = remembered || named.has_value();
    result.previousPath = named.value_or(QString());
    result.extras.sameMonth = ctx.args.takeFlag(QStringLiteral("--same-month"));
    result.extras.composition = ctx.args.takeFlag(QStringLiteral("--composition"));
    if (named && named->isEmpty()) {
        ctx.args.fail(QStringLiteral("--compare= に前期の帳簿がありません"));
        return std::nullopt;
    }
    if ((result.extras.previousYear || result.extras.sameMonth) && !KindTakesPreviousYear(kind)) {
        ctx.args.fail(QStringLiteral("この帳票は前期と比較できません"));
        return std::nullopt;
    }
    if (result.extras.sameMonth && kind != ReportKind::MonthlyTrend) {
        ctx.args.fail(QStringLiteral("--same-month は月次推移表だけに使えます"));
        return std::nullopt;
    }
    if (result.extras.composition && !KindTakesComposition(kind)) {
        ctx.args.fail(QStringLiteral("--composition は損益計算書と貸借対照表だけに使えます"));
        return std::nullopt;
    }
    return result;
}

int AddCliExtras(CliContext& ctx, const QString& bookPath, const CliExtras& extras,
                 CliReport* report) {
    std::optional<Book> previous;
    ReportTable previousTable;
    if (extras.extras.previousYear || extras.extras.sameMonth) {
        QString path = extras.previousPath;
        if (path.isEmpty()) {
            const PreviousBookLinkLoad load = LoadPreviousBookLink(bookPath);
            if (!load.message.isEmpty()) {
                ctx.err << kCliPrefix << load.message << Qt::endl;
                return kCliBookError;
            }
            if (!load.link) {
                ctx.err << kCliPrefix
                        << QStringLiteral(
                               "この帳簿には前期の帳簿が記録されていません。"
                               "--compare=OLDBOOK で指定してください。")
                        << Qt::endl;
                return kCliUsage;
            }
            const PreviousBookState state = CheckPreviousBook(*load.link);
            if (state == PreviousBookState::Missing) {
                ctx.err << kCliPrefix << PreviousBookStateText(state, load.link->path) << Qt::endl;
                return kCliBookError;
            }
            // A changed book is still last year's book: said, and compared.
            if (state == PreviousBookState::Changed) {
                ctx.err << kCliPrefix << PreviousBookStateText(state, load.link->path) << Qt::endl;
            }
            path = load.link->path;
        }
        // Only read: the old book's lock and companion stay as they are.
        previous = LoadCliBook(ctx, path);
        if (!previous) {
            return kCliBookError;
        }
        LedgerError error;
        if (!ComputeReport(*previous, PreviousYearRequest(report->request), &previousTable, {},
                           &error)) {
            ctx.err << kCliPrefix << QStringLiteral("前期: ") << error.message() << Qt::endl;
            return kCliBookError;
        }
    }
    LedgerError error;
    const AccountMatch match = previous ? MatchAccounts(report->book, *previous) : AccountMatch{};
    if (!AddReportExtras(report->request.kind, extras.extras, report->book,
                         previous ? &*previous : nullptr, previous ? &previousTable : nullptr,
                         match, &report->table, &error)) {
        ctx.err << kCliPrefix << error.message() << Qt::endl;
        return kCliBookError;
    }
    return kCliOk;
}
