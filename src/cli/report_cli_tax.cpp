#include "cli/report_cli.h"
#include "companion/history_store.h"
#include "companion/tax_records.h"
#include "ledger/report_catalogue.h"
#include "ledger/tax_report_inputs.h"
#include "ledger/tax_return_period.h"

namespace {

// The categories and settings beside the book, rows taken by the serials the
// history last saved (a book changed elsewhere: every row its accounts').
std::optional<TaxReportInputs> InputsBeside(const QString& path, const Book& book,
                                            CliContext& ctx) {
    BookTaxRecords records;
    const TaxRecordsResult loaded = LoadTaxRecords(path, records);
    if (!loaded.ok) {
        ctx.err << kCliPrefix << loaded.message << Qt::endl;
        return std::nullopt;
    }
    TaxReportInputs inputs = TaxReportInputsOf(book, records);
    if (!records.entries.empty()) {
        inputs.serialOfRow = SavedSerials(path, book);
    }
    return inputs;
}

// --method and --business override the book's settings, for scripts.
bool TakeSettingOptions(CliContext& ctx, std::optional<TaxMethod>* method,
                        std::optional<BusinessType>* business) {
    if (const std::optional<QString> m = ctx.args.takeValue(QStringLiteral("--method"))) {
        *method = TaxMethodByKey(*m);
        if (!*method) {
            ctx.args.fail(QStringLiteral("--method は standard、simplified、two-tenths、"
                                         "three-tenths のどれかです: ") +
                          *m);
            return false;
        }
    }
    if (const std::optional<QString> b = ctx.args.takeValue(QStringLiteral("--business"))) {
        *business = BusinessTypeByKey(*b);
        if (!*business) {
            ctx.args.fail(QStringLiteral("--business は corporation か individual です: ") + *b);
            return false;
        }
    }
    return !ctx.args.failed();
}

int RunTaxReturn(CliContext& ctx, const std::optional<TaxMethod>& method,
                 const std::optional<BusinessType>& business) {
    const std::optional<CliPeriod> period = TakePeriodOptions(ctx);
    if (!period) {
        return kCliUsage;
    }
    const std::optional<CliOutputChoice> output = TakeOutputOptions(ctx, std::nullopt);
    if (!output) {
        return kCliUsage;
    }
    const std::optional<QString> path = TakeBookPath(ctx);
    if (!path || !CheckCliPeriod(*period, ctx)) {
        return kCliUsage;
    }
    const std::optional<Book> book = LoadCliBook(ctx, *path);
    if (!book) {
        return kCliBookError;
    }
    std::optional<TaxReportInputs> inputs = InputsBeside(*path, *book, ctx);
    if (!inputs) {
        return kCliBookError;
    }
    if (!inputs->refusal.isEmpty()) {
        ctx.err << kCliPrefix << inputs->refusal << Qt::endl;
        return kCliBookError;
    }
    if (method) {
        inputs->settings.method = *method;
    }
    if (business) {
        inputs->settings.businessType = *business;
    }
    QDate from = period->from;
    QDate to = period->to;
    if (!period->given) {
        // The fiscal year of the last entry, as the report window's すべて.
        std::tie(from, to) = LastEntryFiscalYear(*book);
    }
    ReportTable table;
    QString failure;
    if (!BuildTaxReturn(*book, from, to, TaxInputsClassifier(*book, *inputs), inputs->settings,
                        &table, &failure)) {
        ctx.err << kCliPrefix << failure << Qt::endl;
        return kCliBookError;
    }
    WriteReportTable(table, output->format, ctx.out);
    return kCliOk;
}

}  // namespace

int RunTaxCommand(CliContext& ctx) {
    const bool byAccount = ctx.args.takeFlag(QStringLiteral("--by-account"));
    const bool taxReturn = ctx.args.takeFlag(QStringLiteral("--return"));
    std::optional<TaxMethod> method;
    std::optional<BusinessType> business;
    if (!TakeSettingOptions(ctx, &method, &business)) {
        return kCliUsage;
    }
    if (byAccount && taxReturn) {
        ctx.args.fail(QStringLiteral("--by-account と --return は同時に指定できません"));
        return kCliUsage;
    }
    if (taxReturn) {
        return RunTaxReturn(ctx, method, business);
    }
    if (method || business) {
        ctx.args.fail(QStringLiteral("--method と --business は --return と指定します"));
        return kCliUsage;
    }
    ReportRequest request;
    request.kind = byAccount ? ReportKind::TaxByAccount : ReportKind::TaxSummary;
    request.target = ReportEntry(request.kind).name;
    return RunPeriodReportOf(
        ctx, request,
        [&ctx](const QString& path, const Book& book, const ReportRequest& r, ReportTable* table,
               LedgerError* error) {
            const std::optional<TaxReportInputs> inputs = InputsBeside(path, book, ctx);
            if (!inputs) {
                *error = LedgerError::Refused(QStringLiteral("消費税の集計を中止しました。"));
                return false;
            }
            ReportNotices notices;
            notices.tax = &*inputs;
            return ComputeReport(book, r, table, notices, error);
        });
}
