#include "ledger/monthly_trend.h"

#include <algorithm>
#include <array>
#include <vector>

#include "accounts/class_table.h"
#include "book/amount_text.h"
#include "book/date_text.h"
#include "ledger/amount_places.h"
#include "ledger/fiscal_year.h"
#include "ledger/journal_date_range.h"
#include "ledger/journal_reading.h"
#include "ledger/period_balances.h"
#include "ledger/report_request.h"

namespace {

using ledger_detail::DateKeyOf;
// The twelve months, then the entries marked 決算整理 of the whole year.
using Months = std::array<Currency, MonthlyTrendLayout::kMonths + 1>;
constexpr size_t kClosingSlot = MonthlyTrendLayout::kMonths;

struct Section {
    int t, s;                  // the section's second level in the class table
    const char16_t* subtotal;  // the profit line written after it, or nullptr
};

// The income statement's sections in its order, with its profit lines.
constexpr std::array<Section, 8> kSections = {{
    {4, 2, nullptr},
    {5, 2, u"売上総利益"},
    {5, 3, u"営業利益"},
    {4, 3, nullptr},
    {5, 4, u"経常利益"},
    {4, 4, nullptr},
    {5, 5, u"税引前当期純利益"},
    {6, 2, u"当期純利益"},
}};

// The first day of each of the year's twelve months, as date keys: a close on
// the 20th makes months that run from the 21st.
using MonthStarts = std::array<int, MonthlyTrendLayout::kMonths>;
MonthStarts MonthStartsOf(const QDate& first) {
    MonthStarts starts{};
    for (int k = 0; k < MonthlyTrendLayout::kMonths; ++k) {
        starts[size_t(k)] = DateKeyOf(first.addMonths(k));
    }
    return starts;
}

// The month of the year a date key inside it falls in.
size_t MonthOf(const MonthStarts& starts, int dateKey) {
    return size_t(std::upper_bound(starts.begin(), starts.end(), dateKey) - starts.begin() - 1);
}

// "4月" for a month that starts on the 1st, "2/21～" for one that starts later.
QString MonthHeader(const QDate& start) {
    if (start.day() == 1) {
        return QString::number(start.month()) + u"月"_qs;
    }
    return QString::number(start.month()) + u'/' + QString::number(start.day()) + u"～"_qs;
}

QStringList AmountCells(const QString& label, const QString& name, const Months& months,
                        Currency total, const ReportAmounts& amounts) {
    QStringList cells{label, name};
    for (const Currency& m : months) {
        cells << amounts.format(m);
    }
    cells << amounts.format(total);
    return cells;
}

}  // namespace

bool BuildMonthlyTrend(const Book& book, PeriodKind periodKind, const QDate& end,
                       ReportTable* table, LedgerError* error) {
    QDate anchor = end;
    if (periodKind == ReportRequest::All || end >= OpenEndDate()) {
        ledger_detail::DateKeySpan span{DateKeyOf(OpenEndDate()), 0};
        PeriodBalanceTable unused;
        // Only the latest date is wanted: an empty period keeps the pass light.
        if (!ledger_detail::ComputePeriodBalancesIndexed(book, OpenEndDate(), OpenStartDate(),
                                                         &unused, nullptr, error, &span)) {
            return false;
        }
        anchor = span.latest > 0 ? ledger_detail::DateOfKey(span.latest) : QDate::currentDate();
    }
    const auto [first, last] =
        FiscalYearOf(ClosingPeriodOrDecember(book.company.closingPeriod), anchor);

    PeriodBalanceTable balances;
    std::vector<ledger_detail::RowPosting> postings;
    if (!ledger_detail::ComputePeriodBalancesIndexed(book, first, last, &balances, &postings,
                                                     error)) {
        return false;
    }
    std::vector<Months> monthly(balances.size(), Months{});
    const int firstKey = DateKeyOf(first);
    const int lastKey = DateKeyOf(last);
    const MonthStarts starts = MonthStartsOf(first);
    try {
        for (qsizetype i = 0; i < qsizetype(postings.size()); ++i) {
            const ledger_detail::RowPosting& p = postings[size_t(i)];
            if (p.dateKey < firstKey || p.dateKey > lastKey) {
                continue;
            }
            // A year-end adjustment is no month's business: it has a column of its own.
            const size_t m = book.journal.closing(i) ? kClosingSlot : MonthOf(starts, p.dateKey);
            Currency amount;
            if (p.debit >= 0) {
                if (!ledger_detail::ReadRowDebitAmount(book.journal, i, &amount, error)) {
                    return false;
                }
                const PeriodBalanceRow& a = balances[size_t(p.debit)];
                monthly[size_t(p.debit)][m] += SignedAmount(EntrySide::Debit, a.class1, amount);
            }
            if (p.credit >= 0) {
                if (!ledger_detail::ReadRowCreditAmount(book.journal, i, &amount, error)) {
                    return false;
                }
                const PeriodBalanceRow& a = balances[size_t(p.credit)];
                monthly[size_t(p.credit)][m] += SignedAmount(EntrySide::Credit, a.class1, amount);
            }
        }
    } catch (const CurrencyOverflow&) {
        *error = LedgerError::Overflow(u"月次推移表"_qs);
        return false;
    }

    QString caption = FromToCaption(first, last);
    const QString note = UnreadClosingPeriodNote(book.company.closingPeriod);
    if (!note.isEmpty()) {
        caption += u"　※"_qs + note;
    }
    table->setCaption(caption);
    using Align = ReportTable::Align;
    table->addColumn(u"項目"_qs, Align::Left, 2400);
    table->addColumn(u"科目"_qs, Align::Left, 2000);
    for (int k = 0; k < MonthlyTrendLayout::kMonths; ++k) {
        table->addColumn(MonthHeader(first.addMonths(k)), Align::Right, 1300);
    }
    table->addColumn(u"決算整理"_qs, Align::Right, 1300);
    table->addColumn(u"合計"_qs, Align::Right, 1500);

    const ClassTable& classes = ClassTable::Instance();
    // Every figure is a listed account's month or year, or a sum of them.
    ReportAmounts amounts;
    for (const Section& section : kSections) {
        for (size_t k = 0; k < balances.size(); ++k) {
            if (balances[k].class2 != classes.cell(section.t, section.s, 1)) {
                continue;
            }
            amounts.see(balances[k].balance);
            amounts.see(book.accounts[k].openingBalance);
            for (const Currency& m : monthly[k]) {
                amounts.see(m);
            }
        }
    }
    Months profit{};
    Currency profitTotal;
    try {
        for (const Section& section : kSections) {
            const QString& name = classes.cell(section.t, section.s, 1);
            Months sectionMonths{};
            Currency sectionTotal;
            std::vector<QStringList> accountRows;
            for (size_t k = 0; k < balances.size(); ++k) {
                const PeriodBalanceRow& row = balances[k];
                if (row.class2 != name || (row.balance.isZero() && row.entryCount == 0)) {
                    continue;
                }
                // The opening balance is in 合計 but in no month: say so, or the
                // months do not add up to it without a reason.
                const Currency& opening = book.accounts[k].openingBalance;
                const QString label =
                    opening.isZero() ? QString()
                                     : u"※期首残高"_qs + amounts.format(opening) + u"を含む"_qs;
                accountRows.push_back(
                    AmountCells(label, row.name, monthly[k], row.balance, amounts));
                for (size_t m = 0; m < sectionMonths.size(); ++m) {
                    sectionMonths[m] += monthly[k][m];
                }
                sectionTotal += row.balance;
            }
            table->appendRow(AmountCells(name, QString(), sectionMonths, sectionTotal, amounts));
            for (QStringList& cells : accountRows) {
                table->appendRow(std::move(cells));
            }
            const bool revenue = section.t == 4;
            for (size_t m = 0; m < profit.size(); ++m) {
                profit[m] = revenue ? profit[m] + sectionMonths[m] : profit[m] - sectionMonths[m];
            }
            profitTotal = revenue ? profitTotal + sectionTotal : profitTotal - sectionTotal;
            if (section.subtotal) {
                table->appendRow(AmountCells(QString::fromUtf16(section.subtotal), QString(),
                                             profit, profitTotal, amounts));
            }
        }
    } catch (const CurrencyOverflow&) {
        *error = LedgerError::Overflow(u"月次推移表"_qs);
        return false;
    }
    return true;
}

bool ReadTrendSeries(const ReportTable& table, TrendSeries* series) {
    constexpr int kFirst = MonthlyTrendLayout::kFirstMonthColumn;
    constexpr int kMonths = MonthlyTrendLayout::kMonths;
    if (table.columnCount() != MonthlyTrendLayout::kTotalColumn + 1) {
        return false;
    }
    *series = TrendSeries{};
    for (int m = 0; m < kMonths; ++m) {
        series->months << table.columns()[size_t(kFirst + m)].header;
    }
    for (std::vector<Currency>* s :
         {&series->revenue, &series->costs, &series->taxes, &series->profit}) {
        s->assign(kMonths, Currency());
    }
    // Each section's row adds to the series of its kind.
    const ClassTable& classes = ClassTable::Instance();
    std::vector<std::pair<QString, std::vector<Currency>*>> sections;
    for (const Section& section : kSections) {
        std::vector<Currency>* target = section.t == 4   ? &series->revenue
                                        : section.t == 6 ? &series->taxes
                                                         : &series->costs;
        sections.emplace_back(classes.cell(section.t, section.s, 1), target);
    }
    bool sawProfit = false;
    try {
        for (int r = 0; r < table.rowCount(); ++r) {
            const QStringList& row = table.row(r);
            if (!row[1].isEmpty()) {
                continue;  // an account row: its section's row has the sum
            }
            std::vector<Currency>* target = nullptr;
            bool add = true;
            for (const auto& [name, values] : sections) {
                if (row[0] == name) {
                    target = values;
                }
            }
            if (row[0] == u"当期純利益"_qs) {
                target = &series->profit;
                add = false;
                sawProfit = true;
            }
            if (target == nullptr) {
                continue;
            }
            for (int m = 0; m < kMonths; ++m) {
                const std::optional<Currency> amount = ParseAmount(row[kFirst + m]);
                if (!amount) {
                    return false;
                }
                (*target)[size_t(m)] = add ? (*target)[size_t(m)] + *amount : *amount;
            }
            const std::optional<Currency> closing =
                ParseAmount(row[MonthlyTrendLayout::kClosingColumn]);
            series->closing = series->closing || (closing && !closing->isZero());
        }
    } catch (const CurrencyOverflow&) {
        return false;
    }
    return sawProfit;
}

std::vector<Currency> Cumulative(const std::vector<Currency>& values) {
    std::vector<Currency> sums;
    sums.reserve(values.size());
    Currency running;
    for (const Currency& v : values) {
        running += v;
        sums.push_back(running);
    }
    return sums;
}
