// The shipped example book reads as a real company's: its opening balances
// agree, and no balance runs against its nature on any day of the year (the
// random transfers it once held made 旅費交通費, 支払利息, 受取利息 and 売掛金
// negative, and showed so in the README's pictures).
#include <gtest/gtest.h>

#include <set>

#include "book/book_file.h"
#include "book/date_text.h"
#include "ledger/balance_sheet.h"
#include "ledger/period_balances.h"
#include "ledger/report_request.h"
#include "ledger/trial_balance.h"

namespace {

const QString kExample = QStringLiteral(TORIVO_FIXTURE_DIR "/../../examples/example.trvo");

TEST(ExampleBook, NoBalanceRunsAgainstItsNature) {
    BookReadResult read = ReadBookFile(kExample);
    ASSERT_EQ(read.status, BookReadStatus::Ok) << read.detail.toStdString();
    const Book& book = read.book;
    EXPECT_EQ(book.company.closingPeriod, u"3月期末"_qs);
    EXPECT_GT(book.journal.size(), 300u);

    std::set<QDate> days;
    for (qsizetype i = 0; i < qsizetype(book.journal.size()); ++i) {
        const JournalEntry e = book.journal.entry(i);
        EXPECT_FALSE(e.description.startsWith(u"振替"_qs)) << e.description.toStdString();
        days.insert(*ParseDateText(e.date));
    }
    for (const QDate& day : days) {
        PeriodBalanceTable balances;
        LedgerError error;
        ASSERT_TRUE(ComputePeriodBalances(book, OpenStartDate(), day, &balances, &error));
        for (const PeriodBalanceRow& row : balances) {
            EXPECT_GE(row.balance.raw(), 0)
                << row.name.toStdString() << " on " << FormatDate(day).toStdString();
        }
    }

    // The checks of the statements pass: nothing told.
    QStringList told;
    ReportTable trial;
    ReportTable sheet;
    LedgerError error;
    ASSERT_TRUE(BuildTrialBalance(
        book, PeriodKind::All, OpenStartDate(), OpenEndDate(), false, &trial,
        [&told](const QString& m) { told << m; }, &error));
    ASSERT_TRUE(BuildBalanceSheet(
        book, PeriodKind::All, OpenStartDate(), OpenEndDate(), &sheet,
        [&told](const QString& m) { told << m; }, &error,
        [&told](const QString& m) { told << m; }));
    EXPECT_TRUE(told.isEmpty()) << told.join(u' ').toStdString();
}

}  // namespace
