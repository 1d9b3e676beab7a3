#include "ledger/report_catalogue.h"

#include <array>
#include <cstddef>

#include "ledger/balance_sheet.h"
#include "ledger/closing_entries.h"
#include "ledger/general_ledger.h"
#include "ledger/income_statement.h"
#include "ledger/journal_date_range.h"
#include "ledger/journal_listing.h"
#include "ledger/journal_listing_as_entered.h"
#include "ledger/monthly_trend.h"
#include "ledger/tax_report_inputs.h"
#include "ledger/tax_return.h"
#include "ledger/tax_return_period.h"
#include "ledger/tax_summary.h"
#include "ledger/trial_balance.h"

namespace {

bool ComputeLedger(const Book& book, const ReportRequest& request, ReportTable* table,
                   const ReportNotices&, LedgerError* error) {
    std::uint8_t worthPrinting = 0;  // asked only by the all-accounts batch
    return BuildGeneralLedger(book, request, table, &worthPrinting, error);
}

bool ComputeIncomeStatement(const Book& book, const ReportRequest& request, ReportTable* table,
                            const ReportNotices&, LedgerError* error) {
    return BuildIncomeStatement(book, request.periodKind, request.startDate, request.endDate, table,
                                error);
}

bool ComputeBalanceSheet(const Book& book, const ReportRequest& request, ReportTable* table,
                         const ReportNotices& notices, LedgerError* error) {
    return BuildBalanceSheet(
        book, request.periodKind, request.startDate, request.endDate, table,
        [&notices](const QString& text) {
            if (notices.inform) {
                notices.inform(text);
            }
        },
        error);
}

bool ComputeJournal(const Book& book, const ReportRequest& request, ReportTable* table,
                    const ReportNotices& notices, LedgerError* error) {
    if (notices.vouchers != nullptr) {
        return BuildJournalListingAsEntered(book, request.startDate, request.endDate,
                                            *notices.vouchers, table, error);
    }
    return BuildJournalListing(book, request.startDate, request.endDate, table, error);
}

bool ComputeTrialBalance(const Book& book, const ReportRequest& request, ReportTable* table,
                         const ReportNotices& notices, LedgerError* error) {
    return BuildTrialBalance(
        book, request.periodKind, request.startDate, request.endDate, request.printIdle != 0, table,
        [&notices](const QString& text) {
            if (notices.warn) {
                notices.warn(text);
            }
        },
        error);
}

bool ComputeMonthlyTrend(const Book& book, const ReportRequest& request, ReportTable* table,
                         const ReportNotices&, LedgerError* error) {
    return BuildMonthlyTrend(book, request.periodKind, request.endDate, table, error);
}

// The consumption-tax tables: the rows classed by what the companion holds.
using TaxTableBuilder = bool (*)(const Book&, const QDate&, const QDate&, const TaxRowClassifier&,
                                 ReportTable*, QString*);
bool TaxInputsUsable(const ReportNotices& notices, LedgerError* error) {
    if (notices.tax == nullptr) {
        *error = LedgerError::Refused(
            QStringLiteral("税区分の記録を読み込んでいないため、消費税の集計はできません。"));
        return false;
    }
    if (!notices.tax->refusal.isEmpty()) {
        *error = LedgerError::Refused(notices.tax->refusal);
        return false;
    }
    return true;
}

bool ComputeTaxTable(TaxTableBuilder build, const Book& book, const ReportRequest& request,
                     ReportTable* table, const ReportNotices& notices, LedgerError* error) {
    if (!TaxInputsUsable(notices, error)) {
        return false;
    }
    QString failure;
    if (!build(book, request.startDate, request.endDate, TaxInputsClassifier(book, *notices.tax),
               table, &failure)) {
        *error = LedgerError::Refused(failure);
        return false;
    }
    // An open period is captioned by the entries it covers, as the statements
    // are, not by the open ends (自1900/01/01至9999/12/31).
    if (request.periodKind != PeriodKind::Range) {
        table->setCaption(PeriodCaption(request.periodKind, request.startDate, request.endDate,
                                        [&book] { return JournalDateRange(book); }));
    }
    return true;
}

bool ComputeTaxSummary(const Book& book, const ReportRequest& request, ReportTable* table,
                       const ReportNotices& notices, LedgerError* error) {
    return ComputeTaxTable(&BuildTaxSummary, book, request, table, notices, error);
}

bool ComputeTaxByAccount(const Book& book, const ReportRequest& request, ReportTable* table,
                         const ReportNotices& notices, LedgerError* error) {
    return ComputeTaxTable(&BuildTaxByAccount, book, request, table, notices, error);
}

// The return's lines for the fiscal period, by the book's method and business;
// a period or business the method does not apply to is refused with the reason.
bool ComputeTaxReturnLines(const Book& book, const ReportRequest& request, ReportTable* table,
                           const ReportNotices& notices, LedgerError* error) {
    if (!TaxInputsUsable(notices, error)) {
        return false;
    }
    const auto [start, end] =
        TaxReturnPeriod(book, request.periodKind, request.startDate, request.endDate);
    QString failure;
    if (!BuildTaxReturn(book, start, end, TaxInputsClassifier(book, *notices.tax),
                        notices.tax->settings, table, &failure)) {
        *error = LedgerError::Refused(failure);
        return false;
    }
    return true;
}

using Group = ReportTargetGroup;

// Listed in the report window's order: within 財務諸表 the statements come
// first, then the trial balance and the trend.
const std::array<ReportCatalogueEntry, 10>& Entries() {
    static const std::array<ReportCatalogueEntry, 10> entries{{
        {ReportKind::Ledger, QString(), Group::Account, QStringLiteral("総勘定元帳"),
         QStringLiteral("trvoprintfile.xls"), 2, &ComputeLedger, false},
        {ReportKind::IncomeStatement, QStringLiteral("損益計算書"), Group::Statements,
         QStringLiteral("損益計算書"), QStringLiteral("plfile.xls"), 1, &ComputeIncomeStatement,
         false},
        {ReportKind::BalanceSheet, QStringLiteral("貸借対照表"), Group::Statements,
         QStringLiteral("貸借対照表"), QStringLiteral("bsfile.xls"), 1, &ComputeBalanceSheet, true},
        {ReportKind::TrialBalance, QStringLiteral("合計残高試算表"), Group::Statements,
         QStringLiteral("合計残高試算表"), QStringLiteral("tbfile.xls"), 1, &ComputeTrialBalance,
         false},
        {ReportKind::MonthlyTrend, QStringLiteral("月次推移表"), Group::Statements,
         QStringLiteral("月次推移表"), QStringLiteral("trendfile.xls"), 1, &ComputeMonthlyTrend,
         false},
        {ReportKind::TaxSummary, QStringLiteral("消費税集計表"), Group::Statements,
         QStringLiteral("消費税集計表"), QString(), 0, &ComputeTaxSummary, false},
        {ReportKind::TaxByAccount, QStringLiteral("税区分別"), Group::Statements,
         QStringLiteral("税区分別集計表"), QString(), 0, &ComputeTaxByAccount, false},
        {ReportKind::TaxReturn, QStringLiteral("消費税申告書の計算"), Group::Statements,
         QStringLiteral("消費税申告書の計算"), QString(), 0, &ComputeTaxReturnLines, false},
        {ReportKind::Journal, QStringLiteral("仕訳帳"), Group::Journal, QStringLiteral("仕訳帳"),
         QStringLiteral("siwake.xls"), 1, &ComputeJournal, false},
        {ReportKind::AllLedgers, QStringLiteral("全勘定科目"), Group::AllAccounts,
         QStringLiteral("総勘定元帳"), QStringLiteral("trvoprintfile.xls"), 2, nullptr, false},
    }};
    return entries;
}

// The entry's place in Entries(). A switch without a default: a kind added to
// the enum and not here does not build.
std::size_t IndexOf(ReportKind kind) {
    switch (kind) {
        case ReportKind::Ledger:
            return 0;
        case ReportKind::IncomeStatement:
            return 1;
        case ReportKind::BalanceSheet:
            return 2;
        case ReportKind::TrialBalance:
            return 3;
        case ReportKind::MonthlyTrend:
            return 4;
        case ReportKind::TaxSummary:
            return 5;
        case ReportKind::TaxByAccount:
            return 6;
        case ReportKind::TaxReturn:
            return 7;
        case ReportKind::Journal:
            return 8;
        case ReportKind::AllLedgers:
            return 9;
    }
    return 0;  // a value no enumerator has: read as the ledger, the kind of a zeroed request
}

}  // namespace

std::span<const ReportCatalogueEntry> ReportCatalogue() {
    return Entries();
}

const ReportCatalogueEntry& ReportEntry(ReportKind kind) {
    return Entries()[IndexOf(kind)];
}

std::optional<ReportKind> ReportKindNamed(const QString& text) {
    if (text.isEmpty()) {
        return std::nullopt;
    }
    for (const ReportCatalogueEntry& entry : Entries()) {
        if (entry.name == text) {
            return entry.kind;
        }
    }
    return std::nullopt;
}

bool ComputeReport(const Book& book, const ReportRequest& request, ReportTable* table,
                   const ReportNotices& notices, LedgerError* error) {
    const ReportCatalogueEntry& entry = ReportEntry(request.kind);
    if (entry.compute == nullptr) {
        return true;
    }
    if (request.withoutClosing == 0 || !LeavesOutClosingEntries(request.kind)) {
        return entry.compute(book, request, table, notices, error);
    }
    if (!entry.compute(WithoutClosingEntries(book), request, table, notices, error)) {
        return false;
    }
    NoteWithoutClosing(table);
    return true;
}

void NoteWithoutClosing(ReportTable* table) {
    const QString caption = table->caption();
    table->setCaption(caption.isEmpty() ? WithoutClosingNote()
                                        : caption + u'　' + WithoutClosingNote());
}

QString ReportJobName(ReportKind kind, const QString& account) {
    const QString& title = ReportEntry(kind).title;
    if (kind == ReportKind::Ledger && !account.isEmpty()) {
        return title + QLatin1Char(' ') + account;
    }
    return title;
}

QString ReportFileName(const QString& name, const QString& extension) {
    if (name.isEmpty()) {
        return {};
    }
    // Besides the folder separators, the characters other systems refuse in a
    // file name: a PDF copied to a memory stick keeps its name.
    static const QString kRefused = QStringLiteral("/\\:*?\"<>|");
    QString cleaned = name;
    for (QChar& c : cleaned) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || kRefused.contains(c)) {
            c = QLatin1Char('_');
        }
    }
    if (cleaned.startsWith(QLatin1Char('.'))) {
        cleaned[0] = QLatin1Char('_');  // neither hidden nor "." or ".."
    }
    return cleaned + extension;
}
