#include "ledger/monthly_trend.h"

#include <array>
#include <vector>

#include "accounts/class_table.h"
#include "book/amount_text.h"
#include "book/date_text.h"
#include "ledger/journal_date_range.h"
#include "ledger/journal_reading.h"
#include "ledger/period_balances.h"
#include "ledger/report_request.h"

namespace {

using ledger_detail::DateKeyOf;
using Months = std::array<Currency, MonthlyTrendLayout::kMonths>;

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

QStringList AmountCells(const QString& label, const QString& name, const Months& months,
                        Currency total) {
    QStringList cells{label, name};
    for (const Currency& m : months) {
        cells << FormatAmount(m);
    }
    cells << FormatAmount(total);
    return cells;
}

}  // namespace

int ClosingMonth(const QString& closingPeriod) {
    const qsizetype at = closingPeriod.lastIndexOf(u'月');
    if (at <= 0) {
        return 12;
    }
    int month = 0;
    int scale = 1;
    qsizetype i = at - 1;
    for (; i >= 0 && closingPeriod[i].isDigit() && scale <= 10; --i) {
        month += closingPeriod[i].digitValue() * scale;
        scale *= 10;
    }
    return i == at - 1 || month < 1 || month > 12 ? 12 : month;
}

std::pair<QDate, QDate> FiscalYearOf(int closingMonth, const QDate& date) {
    const int endYear = date.month() <= closingMonth ? date.year() : date.year() + 1;
    const QDate last = QDate(endYear, closingMonth, 1).addMonths(1).addDays(-1);
    const QDate first = QDate(endYear, closingMonth, 1).addMonths(-11);
    return {first, last};
}

bool BuildMonthlyTrend(const Book& book, std::uint8_t periodKind, const QDate& end,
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
    const auto [first, last] = FiscalYearOf(ClosingMonth(book.company.closingPeriod), anchor);

    PeriodBalanceTable balances;
    std::vector<ledger_detail::RowPosting> postings;
    if (!ledger_detail::ComputePeriodBalancesIndexed(book, first, last, &balances, &postings,
                                                     error)) {
        return false;
    }
    std::vector<Months> monthly(balances.size(), Months{});
    const int firstKey = DateKeyOf(first);
    const int lastKey = DateKeyOf(last);
    const int firstMonth = first.year() * 12 + first.month() - 1;
    try {
        for (qsizetype i = 0; i < qsizetype(postings.size()); ++i) {
            const ledger_detail::RowPosting& p = postings[size_t(i)];
            if (p.dateKey < firstKey || p.dateKey > lastKey) {
                continue;
            }
            const size_t m =
                size_t(p.dateKey / 10000 * 12 + p.dateKey / 100 % 100 - 1 - firstMonth);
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

    table->setCaption(FromToCaption(first, last));
    using Align = ReportTable::Align;
    table->addColumn(u"項目"_qs, Align::Left, 2400);
    table->addColumn(u"科目"_qs, Align::Left, 2000);
    for (int k = 0; k < MonthlyTrendLayout::kMonths; ++k) {
        table->addColumn(QString::number(first.addMonths(k).month()) + u"月"_qs, Align::Right,
                         1300);
    }
    table->addColumn(u"合計"_qs, Align::Right, 1500);

    const ClassTable& classes = ClassTable::Instance();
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
                accountRows.push_back(AmountCells(QString(), row.name, monthly[k], row.balance));
                for (size_t m = 0; m < sectionMonths.size(); ++m) {
                    sectionMonths[m] += monthly[k][m];
                }
                sectionTotal += row.balance;
            }
            table->appendRow(AmountCells(name, QString(), sectionMonths, sectionTotal));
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
                                             profit, profitTotal));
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
    series->sales.assign(kMonths, Currency());
    series->costs.assign(kMonths, Currency());
    series->profit.assign(kMonths, Currency());
    const ClassTable& classes = ClassTable::Instance();
    const QString& salesSection = classes.cell(kSections[0].t, kSections[0].s, 1);
    QStringList costSections;
    for (const Section& section : kSections) {
        if (section.t != 4) {
            costSections << classes.cell(section.t, section.s, 1);
        }
    }
    bool sawProfit = false;
    try {
        for (int r = 0; r < table.rowCount(); ++r) {
            const QStringList& row = table.row(r);
            if (!row[1].isEmpty()) {
                continue;  // an account row: its section's row has the sum
            }
            std::vector<Currency>* target = nullptr;
            bool add = false;
            if (row[0] == salesSection) {
                target = &series->sales;
            } else if (costSections.contains(row[0])) {
                target = &series->costs;
                add = true;
            } else if (row[0] == u"当期純利益"_qs) {
                target = &series->profit;
                sawProfit = true;
            } else {
                continue;
            }
            for (int m = 0; m < kMonths; ++m) {
                const std::optional<Currency> amount = ParseAmount(row[kFirst + m]);
                if (!amount) {
                    return false;
                }
                (*target)[size_t(m)] = add ? (*target)[size_t(m)] + *amount : *amount;
            }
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
