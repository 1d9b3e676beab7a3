#include "ledger/income_statement.h"

#include <array>

#include "accounts/class_table.h"
#include "book/date_text.h"
#include "ledger/amount_places.h"
#include "ledger/journal_date_range.h"
#include "ledger/period_balances.h"
#include "ledger/report_request.h"

namespace {

struct Section {
    int t, s;                  // the section's second level in the class table
    const char16_t* subtotal;  // label of the profit figure written after it, or nullptr
    bool spacer;               // a blank row after the subtotal
};

// S0 売上高, S1 売上原価, S2 販管費, S3 営業外収益, S4 営業外費用, S5 特別利益,
// S6 特別損失, S7 法人税等; each subtotal is the running profit after its section.
constexpr std::array<Section, 8> kSections = {{
    {4, 2, nullptr, false},
    {5, 2, u"売上総利益", true},
    {5, 3, u"営業利益", true},
    {4, 3, nullptr, false},
    {5, 4, u"経常利益", true},
    {4, 4, nullptr, false},
    {5, 5, u"税引前当期純利益", false},
    {6, 2, u"当期純利益", false},
}};

// Revenue sections add to the profit, the others take from it.
bool IsRevenue(const Section& section) {
    return section.t == 4;
}

}  // namespace

bool BuildIncomeStatement(const Book& book, PeriodKind periodKind, const QDate& start,
                          const QDate& end, ReportTable* table, LedgerError* error,
                          const LeftOutNotice& leftOut) {
    PeriodBalanceTable balances;
    if (!ComputePeriodBalances(book, start, end, &balances, error)) {
        return false;
    }
    const QStringList leftOutAccounts = LeftOutOfIncomeStatement(balances);
    const QString caption =
        PeriodCaption(periodKind, start, end, [&book] { return JournalDateRange(book); });
    if (!caption.isEmpty()) {
        table->setCaption(caption + LeftOutCaptionNote(leftOutAccounts));
    }
    if (!leftOutAccounts.isEmpty() && leftOut) {
        leftOut(LeftOutMessage(leftOutAccounts));
    }

    using Align = ReportTable::Align;
    table->addColumn(u"項目"_qs, Align::Left, 3000);
    table->addColumn(u"科目"_qs, Align::Left);
    table->addColumn(u"金額"_qs, Align::Right);
    table->addColumn(u"合計"_qs, Align::Right);

    const ClassTable& classes = ClassTable::Instance();
    // Every figure is a listed balance or a sum of them: their places are all.
    ReportAmounts amounts;
    for (const Section& section : kSections) {
        for (const PeriodBalanceRow& row : balances) {
            if (row.class2 == classes.cell(section.t, section.s, 1)) {
                amounts.see(row.balance);
            }
        }
    }
    Currency profit;
    for (const Section& section : kSections) {
        const QString& name = classes.cell(section.t, section.s, 1);
        table->appendRow({name});
        Currency total;
        try {
            for (const PeriodBalanceRow& row : balances) {
                if (row.class2 == name && (!row.balance.isZero() || row.entryCount > 0)) {
                    table->appendRow({QString(), row.name, amounts.format(row.balance)});
                    total += row.balance;
                }
            }
        } catch (const CurrencyOverflow&) {
            *error = LedgerError::Overflow(name);
            return false;
        }
        table->setLastRowCell(3, amounts.format(total));
        try {
            profit = IsRevenue(section) ? profit + total : profit - total;
        } catch (const CurrencyOverflow&) {
            *error = LedgerError::Overflow(section.subtotal ? QString::fromUtf16(section.subtotal)
                                                            : name);
            return false;
        }
        if (section.subtotal && !profit.isZero()) {
            table->appendRow({QString::fromUtf16(section.subtotal), QString(), QString(),
                              amounts.format(profit)});
            if (section.spacer) {
                table->appendRow({});
            }
        }
    }
    return true;
}
