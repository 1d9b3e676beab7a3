// Speed of the ledger computations on large generated books.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QHash>
#include <QTemporaryDir>
#include <map>

#include "book/book_file.h"
#include "book/date_text.h"
#include "book_generator.h"
#include "ledger/all_ledgers.h"
#include "ledger/balance_sheet.h"
#include "ledger/closing_entries.h"
#include "ledger/general_ledger.h"
#include "ledger/income_statement.h"
#include "ledger/journal_listing.h"
#include "ledger/journal_listing_as_entered.h"
#include "ledger/monthly_trend.h"
#include "ledger/period_balances.h"
#include "ledger/report_catalogue.h"
#include "ledger/trial_balance.h"

namespace {

// Times the ledger and report builders over generated books, each book made once per size and kind
// and then shared between the benchmarks. A benchmark fetches its book and prepares its request
// before the loop, calls one builder per iteration, or one per account for the batch, and hands
// the outcome to Check, which turns a failure into a skipped run with the builder's message. The
// first argument is the number of entries; where there is a second, it chooses between the book as
// generated and the book read back from a file. Benchmarks that must change a book take a copy of
// the shared one first.
constexpr int kAccounts = 990;

// A generated book as the generator leaves it (loaded = 0), or written to a book
// file and read back (loaded = 1), which is how the program meets a book: the
// reader keeps one copy of each repeated text, so rows share their dates and
// account names.
const Book& BenchBook(int entries, int loaded = 0) {
    // The library may call a benchmark function several times while it settles on an iteration
    // count, so without this cache a book of 1,000,000 entries would be generated again at each
    // call. The key holds both arguments because the two kinds of one size differ in how their
    // texts are stored.
    static std::map<std::pair<int, int>, Book> books;
    auto it = books.find({entries, loaded});
    if (it == books.end()) {
        BookGeneratorOptions options;
        options.entries = entries;
        options.accounts = kAccounts;
        Book book = GenerateBook(options);
        if (loaded != 0) {
            // The directory and its file are removed at the end of this block, by which time the
            // book has been assigned from the reader's result.
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("bench.trvo"));
            if (WriteBookFile(book, path).status == BookWriteStatus::Ok) {
                book = ReadBookFile(path).book;
            }
        }
        // The book is moved in, not copied, and map elements keep their place, so references
        // handed out earlier stay good when another book is added.
        it = books.emplace(std::pair{entries, loaded}, std::move(book)).first;
    }
    return it->second;
}

// The account named on the most posting sides.
QString BusiestAccount(const Book& book) {
    // Both sides of an entry count, so an entry with one account on both sides adds two to it.
    QHash<QString, int> sides;
    for (const JournalEntry& e : book.journal) {
        ++sides[e.debitAccount];
        ++sides[e.creditAccount];
    }
    QString busiest;
    for (auto it = sides.cbegin(); it != sides.cend(); ++it) {
        // The strict comparison keeps the first of several equal accounts. QHash has no fixed
        // order, so which one that is may change from one run of the program to the next.
        if (busiest.isEmpty() || it.value() > sides.value(busiest)) {
            busiest = it.key();
        }
    }
    return busiest;
}

// An empty target asks for the ledgers of all accounts, any other for that one account. The range
// is the six months from 2024-10-01 to 2025-03-31, the same as BM_ComputePeriodBalances uses, so
// those times concern the same period.
ReportRequest LedgerRequest(const QString& target) {
    ReportRequest r;
    r.kind = target.isEmpty() ? ReportRequest::AllLedgers : ReportRequest::Ledger;
    r.target = target;
    r.periodKind = ReportRequest::Range;
    r.startDate = QDate(2024, 10, 1);
    r.endDate = QDate(2025, 3, 31);
    r.carryForward = 1;
    return r;
}

// Takes the error by reference, so although the builder call stands in the same argument list, the
// message is read after the builder has filled it in. The text is converted on failure alone,
// which leaves a successful iteration with little more than a test of the flag.
void Check(benchmark::State& state, bool ok, const LedgerError& error) {
    if (!ok) {
        state.SkipWithError(error.message().toStdString().c_str());
    }
}

void BM_ComputePeriodBalances(benchmark::State& state) {
    const Book& book = BenchBook(int(state.range(0)), int(state.range(1)));
    // Table and error live outside the loop here, so each later iteration passes in the table that
    // the one before it filled; the report benchmarks below start with an empty table each time.
    PeriodBalanceTable table;
    LedgerError error;
    for (auto _ : state) {
        Check(state,
              ComputePeriodBalances(book, QDate(2024, 10, 1), QDate(2025, 3, 31), &table, &error),
              error);
        benchmark::DoNotOptimize(table.data());
    }
    // Counts journal entries as items, so the rate shown is entries per second: 5 iterations over
    // 1,000,000 entries make 5,000,000 items.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_GeneralLedgerBusiestAccount(benchmark::State& state) {
    const Book& book = BenchBook(int(state.range(0)), int(state.range(1)));
    // Finding the account walks the whole journal, so it is done before the loop and stays out of
    // the time.
    const ReportRequest request = LedgerRequest(BusiestAccount(book));
    // The label shows which account was measured, as the choice depends on the generated book.
    state.SetLabel(request.target.toStdString());
    for (auto _ : state) {
        ReportTable table;
        std::uint8_t result = 0;
        LedgerError error;
        Check(state, BuildGeneralLedger(book, request, &table, &result, &error), error);
        benchmark::DoNotOptimize(table.rowCount());
    }
}

// Every account's ledger through the batch, each into a fresh table, as the
// all-accounts outputs do.
void BM_AllLedgersBatch(benchmark::State& state) {
    const Book& book = BenchBook(int(state.range(0)), int(state.range(1)));
    const ReportRequest request = LedgerRequest(QString());
    for (auto _ : state) {
        // The batch is made inside the loop, so its journal pass is timed together with the
        // tables. Taking off the time of BM_AllLedgersBatchPass for the same arguments leaves
        // roughly the cost of the tables.
        AllLedgersBatch batch(book, request);
        for (int i = 0; i < batch.accountCount(); ++i) {
            ReportTable table;
            std::uint8_t result = 0;
            LedgerError error;
            Check(state, batch.Build(i, &table, &result, &error), error);
            benchmark::DoNotOptimize(table.rowCount());
        }
    }
}

// The batch's one journal pass alone: what every account's ledger shares.
void BM_AllLedgersBatchPass(benchmark::State& state) {
    const Book& book = BenchBook(int(state.range(0)), int(state.range(1)));
    const ReportRequest request = LedgerRequest(QString());
    for (auto _ : state) {
        AllLedgersBatch batch(book, request);
        // Reading the batch's state gives the compiler a result it must keep, as no table is built
        // here.
        benchmark::DoNotOptimize(batch.ok());
    }
}

void BM_IncomeStatement(benchmark::State& state) {
    const Book& book = BenchBook(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        ReportTable table;
        LedgerError error;
        // The open start and end dates go with the period kind All; the balance sheet and the
        // trial balance are asked for in the same way, so the three can be compared over the same
        // entries.
        Check(state,
              BuildIncomeStatement(book, ReportRequest::All, OpenStartDate(), OpenEndDate(), &table,
                                   &error),
              error);
        benchmark::DoNotOptimize(table.rowCount());
    }
}

void BM_BalanceSheet(benchmark::State& state) {
    const Book& book = BenchBook(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        ReportTable table;
        LedgerError error;
        Check(state,
              BuildBalanceSheet(book, ReportRequest::All, OpenStartDate(), OpenEndDate(), &table,
                                nullptr, &error),
              error);
        benchmark::DoNotOptimize(table.rowCount());
    }
}

void BM_TrialBalance(benchmark::State& state) {
    const Book& book = BenchBook(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        ReportTable table;
        LedgerError error;
        Check(state,
              BuildTrialBalance(book, ReportRequest::All, OpenStartDate(), OpenEndDate(), false,
                                &table, nullptr, &error),
              error);
        benchmark::DoNotOptimize(table.rowCount());
    }
}

void BM_MonthlyTrend(benchmark::State& state) {
    const Book& book = BenchBook(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        ReportTable table;
        LedgerError error;
        // Takes an end date but no start date, unlike the other reports over the whole book.
        Check(state, BuildMonthlyTrend(book, ReportRequest::All, OpenEndDate(), &table, &error),
              error);
        benchmark::DoNotOptimize(table.rowCount());
    }
}

// The income statement without the 決算整理 entries (one row in a hundred
// marked), through the catalogue as the windows and torivo-report make it:
// the cost of the book without them is the difference to BM_IncomeStatement.
void BM_IncomeStatementWithoutClosing(benchmark::State& state) {
    // A separate cache, because the marks must not reach the books that the other benchmarks
    // share.
    static std::map<int, Book> marked;
    const int entries = int(state.range(0));
    auto it = marked.find(entries);
    if (it == marked.end()) {
        // Copies the book that was read back from a file, so the time to compare with is that of
        // BM_IncomeStatement with a second argument of 1.
        Book book = BenchBook(entries, 1);
        // Marks rows 0, 100, 200 and so on, which makes 10,000 closing rows in a book of
        // 1,000,000.
        for (qsizetype i = 0; i < qsizetype(book.journal.size()); i += 100) {
            book.journal.setClosing(i, true);
        }
        it = marked.emplace(entries, std::move(book)).first;
    }
    ReportRequest request;
    request.kind = ReportKind::IncomeStatement;
    request.periodKind = ReportRequest::All;
    request.startDate = OpenStartDate();
    request.endDate = OpenEndDate();
    // This flag is what makes the marks count; the period itself is the whole book, as in
    // BM_IncomeStatement.
    request.withoutClosing = 1;
    for (auto _ : state) {
        ReportTable table;
        LedgerError error;
        Check(state, ComputeReport(it->second, request, &table, ReportNotices{}, &error), error);
        benchmark::DoNotOptimize(table.rowCount());
    }
}

void BM_JournalListing(benchmark::State& state) {
    const Book& book = BenchBook(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        ReportTable table;
        LedgerError error;
        Check(state, BuildJournalListing(book, OpenStartDate(), OpenEndDate(), &table, &error),
              error);
        benchmark::DoNotOptimize(table.rowCount());
    }
}

// The report window's 仕訳帳 of a book whose every row carries its voucher,
// every tenth one a voucher kept with its line as entered (checked against
// its row as it is listed).
void BM_JournalListingAsEntered(benchmark::State& state) {
    // A copy, since vouchers are written into its rows below. This preparation comes before the
    // loop and is not timed.
    Book book = BenchBook(int(state.range(0)), int(state.range(1)));
    VoucherRegistry registry;
    for (qsizetype i = 0; i < qsizetype(book.journal.size()); ++i) {
        // Every row takes the next number, whichever kind of voucher it gets, so the numbers
        // follow the order of the journal.
        const int number = registry.takeNumber();
        // Rows 0, 10, 20 and so on get a voucher with its own line, which makes 100,000 of them in
        // a book of 1,000,000; the other rows register just their number.
        if (i % 10 == 0) {
            const JournalEntry e = book.journal.entry(i);
            // The voucher's date and single line are filled from the row itself, so the two agree
            // when the listing checks one against the other. If they differed, the benchmark would
            // measure another case.
            book.journal.setVoucher(
                i, registry.add({number, Voucher{e.date,
                                                 {{e.debitAccount, e.debitAmount, e.creditAccount,
                                                   e.creditAmount, e.description}}}}));
        } else {
            book.journal.setVoucher(i, registry.addRow(number));
        }
    }
    for (auto _ : state) {
        ReportTable table;
        LedgerError error;
        Check(state,
              BuildJournalListingAsEntered(book, OpenStartDate(), OpenEndDate(), registry, &table,
                                           &error),
              error);
        benchmark::DoNotOptimize(table.rowCount());
    }
}

}  // namespace

// ArgsProduct runs every pairing of the two lists, here four runs: both sizes, each as generated
// and as read back.
BENCHMARK(BM_ComputePeriodBalances)
    ->ArgsProduct({{100000, 1000000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeneralLedgerBusiestAccount)
    ->ArgsProduct({{100000, 1000000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
// The batch benchmarks stay at 100,000 entries, as one iteration of BM_AllLedgersBatch builds a
// table for every account.
BENCHMARK(BM_AllLedgersBatch)->ArgsProduct({{100000}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllLedgersBatchPass)->ArgsProduct({{100000}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IncomeStatement)
    ->ArgsProduct({{100000, 1000000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BalanceSheet)->ArgsProduct({{100000, 1000000}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrialBalance)->ArgsProduct({{100000, 1000000}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MonthlyTrend)->ArgsProduct({{100000, 1000000}, {0, 1}})->Unit(benchmark::kMillisecond);
// Has no second argument, because the function itself asks for the book read back from a file.
BENCHMARK(BM_IncomeStatementWithoutClosing)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JournalListing)
    ->ArgsProduct({{100000, 1000000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
// The single 1 in the second list limits this to books read back from a file, at both sizes.
BENCHMARK(BM_JournalListingAsEntered)
    ->ArgsProduct({{100000, 1000000}, {1}})
    ->Unit(benchmark::kMillisecond);

// The Qt application object is made first and lasts until all runs are over, so Qt code called by
// the benchmarks finds it in place. Initialize takes the library's own options out of argv before
// the runs start.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
