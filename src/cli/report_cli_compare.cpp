#include "cli/report_cli_compare.h"

#include "companion/previous_year_report.h"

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
    report->request.extras = extras.extras;
    PreviousBookOpen previous;
    if (extras.extras.previousYear || extras.extras.sameMonth) {
        previous = OpenPreviousBook(bookPath, extras.previousPath);
        if (previous.refusal == PreviousBookOpen::Refusal::NotRemembered) {
            ctx.err << kCliPrefix
                    << QStringLiteral(
                           "この帳簿には前期の帳簿が記録されていません。"
                           "--compare=OLDBOOK で指定してください。")
                    << Qt::endl;
            return kCliUsage;
        }
        if (previous.refusal != PreviousBookOpen::Refusal::None) {
            ctx.err << kCliPrefix << previous.message << Qt::endl;
            return kCliBookError;
        }
        // A changed book is still last year's book: said, and compared.
        if (!previous.warning.isEmpty()) {
            ctx.err << kCliPrefix << previous.warning << Qt::endl;
        }
    }
    LedgerError error;
    if (!AddRequestedExtras(report->book, report->request,
                            previous.book ? &*previous.book : nullptr, &report->table, &error)) {
        ctx.err << kCliPrefix << error.message() << Qt::endl;
        return kCliBookError;
    }
    return kCliOk;
}
