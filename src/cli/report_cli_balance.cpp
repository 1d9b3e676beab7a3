#include "book/amount_text.h"
#include "book/date_text.h"
#include "cli/report_cli.h"
#include "ledger/period_balances.h"

// The balance inquiry of the main window: the account's balance at the end of
// DATE, counted from the start of the book, as one line "name, DATE as given,
// balance".
int RunBalanceCommand(CliContext& ctx) {
    // One line of text: no printed form, workbook or picture of it exists.
    const std::optional<CliOutputChoice> output = TakeOutputOptions(ctx, std::nullopt);
    if (!output) {
        return kCliUsage;
    }
    const QStringList rest = ctx.args.takePositional();
    if (ctx.args.failed()) {
        return kCliUsage;
    }
    if (rest.size() != 3) {
        ctx.args.fail(QStringLiteral("BOOK と ACCOUNT と DATE を指定してください"));
        return kCliUsage;
    }
    const QString& account = rest[1];
    const QString& dateText = rest[2];
    const std::optional<QDate> date = ParseDateText(dateText);
    if (!date) {
        ctx.args.fail(BadDateMessage(u"DATE"_qs, dateText));
        return kCliUsage;
    }
    const std::optional<Book> book = LoadCliBook(ctx, rest[0]);
    if (!book) {
        return kCliBookError;
    }
    const qsizetype at = book->findAccount(account);
    if (at >= 0) {
        PeriodBalanceRow row;
        LedgerError error;
        if (!ComputeAccountBalance(*book, at, OpenStartDate(), *date, &row, &error)) {
            ctx.err << kCliPrefix << error.message() << Qt::endl;
            return kCliBookError;
        }
        WriteRecord({row.name, dateText, FormatAmount(row.balance)}, output->format, ctx.out);
        ctx.out.flush();
        return kCliOk;
    }
    ctx.err << kCliPrefix << u"指定勘定科目が見つかりませんでした: "_qs << account << Qt::endl;
    return kCliUsage;
}
