#include "ledger/balance_sheet.h"

#include <array>

#include "accounts/class_table.h"
#include "book/date_text.h"
#include "ledger/amount_places.h"
#include "ledger/journal_reading.h"
#include "ledger/report_request.h"

namespace {

// Sum of the balances of every account whose top class is `topClass`.
Currency SumOfClass(const PeriodBalanceTable& balances, const QString& topClass) {
    Currency sum;
    for (const PeriodBalanceRow& row : balances) {
        if (row.class1 == topClass) {
            sum += row.balance;
        }
    }
    return sum;
}

}  // namespace

bool CheckProfit(const PeriodBalanceTable& balances, const ProfitNotice& notice, Currency* profit,
                 LedgerError* error) {
    const ClassTable& classes = ClassTable::Instance();
    std::array<Currency, 7> sums{};
    for (int t = 1; t <= 6; ++t) {
        try {
            sums[size_t(t)] = SumOfClass(balances, classes.cell(t, 1, 1));
        } catch (const CurrencyOverflow&) {
            *error = LedgerError::Overflow(classes.cell(t, 1, 1));
            return false;
        }
    }
    Currency fromIncome;
    Currency fromBalance;
    try {
        fromIncome = sums[4] - sums[5] - sums[6];
    } catch (const CurrencyOverflow&) {
        *error = LedgerError::Overflow(u"当期純利益"_qs);
        return false;
    }
    try {
        fromBalance = sums[1] - sums[2] - sums[3];
    } catch (const CurrencyOverflow&) {
        *error = LedgerError::Overflow(u"当期純利益"_qs);
        return false;
    }
    if (fromIncome != fromBalance && notice) {
        notice(u"エラー：利益額がPLとBS異なりました。期首残高が間違っている可能性があります。"_qs);
    }
    *profit = fromIncome;
    return true;
}

bool BuildBalanceSheet(const Book& book, PeriodKind periodKind, const QDate& /*start*/,
                       const QDate& end, ReportTable* table, const ProfitNotice& notice,
                       LedgerError* error, const LeftOutNotice& leftOut) {
    // A balance sheet is a position: whatever the period, it counts everything
    // the book holds up to the period's end, so 任意の期間 shows the same sheet
    // as 期首から任意の日まで with that end (and the profit of the year to it).
    PeriodBalanceTable balances;
    // The pass reads every row's date anyway: the latest one comes with it, as
    // JournalDateRange would find it (every date was readable, or the pass failed).
    ledger_detail::DateKeySpan span{ledger_detail::DateKeyOf(OpenEndDate()),
                                    ledger_detail::DateKeyOf(ZeroDate())};
    if (!ledger_detail::ComputePeriodBalancesIndexed(book, OpenStartDate(), end, &balances, nullptr,
                                                     error, &span)) {
        return false;
    }
    const QStringList leftOutAccounts = LeftOutOfBalanceSheet(balances);
    const QString note = LeftOutCaptionNote(leftOutAccounts);
    if (periodKind == ReportRequest::UpToDate || periodKind == ReportRequest::Range) {
        table->setCaption(FormatDate(end) + u"現在"_qs + note);
    } else if (periodKind == ReportRequest::All) {
        table->setCaption(FormatDate(ledger_detail::DateOfKey(span.latest)) + u"現在"_qs + note);
    }

    using Align = ReportTable::Align;
    table->addColumn(u"項目1"_qs, Align::Left);
    table->addColumn(u"項目2"_qs, Align::Left);
    table->addColumn(u"項目3"_qs, Align::Left);
    table->addColumn(u"科目"_qs, Align::Left);
    table->addColumn(u"金額"_qs, Align::Right);
    table->addColumn(u"合計"_qs, Align::Right);

    Currency profit;
    if (!CheckProfit(balances, notice, &profit, error)) {
        return false;
    }
    if (!leftOutAccounts.isEmpty() && leftOut) {
        leftOut(LeftOutMessage(leftOutAccounts));
    }
    // Every figure is a balance, the profit or a sum of them.
    ReportAmounts amounts;
    amounts.see(profit);
    for (const PeriodBalanceRow& row : balances) {
        amounts.see(row.balance);
    }

    const ClassTable& classes = ClassTable::Instance();
    const QString& retainedProfit = classes.cell(3, 4, 4);  // 繰越利益
    std::array<Currency, 4> topTotals{};
    for (int t = 1; t <= 3; ++t) {
        const QString& top = classes.cell(t, 1, 1);
        table->appendRow({top + u"の部"_qs});
        const QStringList seconds = classes.SecondLevels(t);
        for (int si = 0; si < seconds.size(); ++si) {
            const QString& second = seconds[si];
            table->appendRow({QString(), second});
            QStringList thirds = classes.ThirdLevels(t, si + 2);
            if (thirds.isEmpty()) {
                thirds.append(QString());
            }
            for (const QString& third : thirds) {
                Currency group;
                QString groupName = third.isEmpty() ? second : third;
                if (third == retainedProfit) {
                    table->appendRow({QString(), QString(), u"当期未処分利益"_qs});
                    table->appendRow({QString(), QString(), QString(), u"当期純利益"_qs,
                                      amounts.format(profit)});
                    group = profit;
                } else if (!third.isEmpty()) {
                    table->appendRow({QString(), QString(), third});
                }
                try {
                    for (const PeriodBalanceRow& row : balances) {
                        if (row.class1 == top && row.class2 == second && row.class3 == third &&
                            (!row.balance.isZero() || row.entryCount >= 1)) {
                            table->appendRow({QString(), QString(), QString(), row.name,
                                              amounts.format(row.balance)});
                            group += row.balance;
                        }
                    }
                    table->setLastRowCell(5, amounts.format(group));
                    topTotals[size_t(t)] += group;
                } catch (const CurrencyOverflow&) {
                    *error = LedgerError::Overflow(groupName);
                    return false;
                }
            }
        }
        table->appendRow({QString(), QString(), top + u"合計"_qs, QString(), QString(),
                          amounts.format(topTotals[size_t(t)])});
    }
    try {
        const Currency grand = topTotals[2] + topTotals[3];
        table->appendRow({QString(), QString(),
                          classes.cell(2, 1, 1) + u"および"_qs + classes.cell(3, 1, 1) + u"合計"_qs,
                          QString(), QString(), amounts.format(grand)});
    } catch (const CurrencyOverflow&) {
        *error =
            LedgerError::Overflow(classes.cell(2, 1, 1) + u"および"_qs + classes.cell(3, 1, 1));
        return false;
    }
    return true;
}
