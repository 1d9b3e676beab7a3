// The main window with large journals: opening a book until the list has been
// painted, and adding one entry through the entry panel.
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrinter>
#include <QTableView>
#include <QTemporaryDir>
#include <memory>

#include "book/background_backups.h"
#include "book/book_file.h"
#include "book_generator.h"
#include "gui/app/gui_setup.h"
#include "gui/app/main_window.h"
#include "gui/book/book_commands.h"
#include "gui/widgets/app_context.h"
#include "gui/widgets/common_dialog.h"
#include "gui/widgets/journal_model.h"
#include "gui/widgets/journal_search_row.h"
#include "gui/widgets/tax_category_box.h"
#include "silent_prompts.h"

namespace {

struct Window {
    SilentPrompts prompts;
    CommonDialog dialog{prompts};
    QPrinter printer;
    AppContext ctx{prompts, dialog, printer};
    Form1 form{ctx};
    Window() {
        form.endProgram = nullptr;
        form.show();
    }
};

Book LargeBook(int entries) {
    BookGeneratorOptions options;
    options.entries = entries;
    options.days = 3650;
    return GenerateBook(options);
}

// The large book of the run's size written to `path`; false (the run
// skipped) when it cannot be.
bool WriteLargeBook(benchmark::State& state, const QString& path) {
    if (WriteBookFile(LargeBook(int(state.range(0))), path).status != BookWriteStatus::Ok) {
        state.SkipWithError("could not write the book");
        return false;
    }
    return true;
}

// One entry of 2029/06/15 between the book's first and last accounts.
void FillEntry(Form1& form, const Book& book) {
    form.Text1->setText(QStringLiteral("2029/06/15"));
    form.Combo1->setEditText(book.accounts.front().name);
    form.Text2->setText(QStringLiteral("1,000"));
    form.Combo2->setEditText(book.accounts.back().name);
    form.Text3->setText(QStringLiteral("1,000"));
    form.Text4->setText(QStringLiteral("ベンチ"));
}

void BM_OpenBookUntilListShows(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.trvo"));
    if (!WriteLargeBook(state, path)) {
        return;
    }
    std::unique_ptr<Window> w;
    for (auto _ : state) {
        state.PauseTiming();
        w.reset();
        w = std::make_unique<Window>();  // a fresh window: no book open, no question
        QCoreApplication::processEvents();
        state.ResumeTiming();
        if (!LoadBook(w->form, path)) {
            state.SkipWithError("load failed");
            return;
        }
        w->form.ListView1->viewport()->repaint();
        benchmark::DoNotOptimize(w->form.journalModel().rowCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OpenBookUntilListShows)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_AddEntry(benchmark::State& state) {
    Window w;
    w.ctx.book = LargeBook(int(state.range(0)));
    w.form.journalModel().ResetWith([] {});
    w.form.RefillAccountBoxes();
    w.ctx.options.values = {1, 1, 1, 1, 1, 1, 1, 1, 1};  // keep every field
    const QString key = QStringLiteral("20290615") + w.ctx.book.accounts.front().code.left(3);
    FillEntry(w.form, w.ctx.book);
    w.form.ListView1->viewport()->repaint();
    for (auto _ : state) {
        w.form.OnAddEntry();
        w.form.ListView1->viewport()->repaint();
        state.PauseTiming();
        // Back to the same journal size for the next round.
        const int row = int(w.ctx.book.insertionIndex(key));
        w.form.journalModel().RemoveRow(row);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AddEntry)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// 追加 with a 税区分 chosen in the panel (target ≤ 10 ms at 1M entries): the
// row carries it; and the same under 税抜経理, where the entry goes in as a
// voucher of its net row and its 仮払消費税 row.
void AddWithTaxCategory(benchmark::State& state, bool exclusive) {
    Window w;
    w.ctx.book = LargeBook(int(state.range(0)));
    w.form.journalModel().ResetWith([] {});
    w.form.RefillAccountBoxes();
    w.ctx.options.values = {1, 1, 1, 1, 1, 1, 1, 1, 1};  // keep every field
    if (exclusive) {
        w.ctx.tax.accounting = TaxAccounting::Exclusive;
    }
    const QString key = QStringLiteral("20290615") + w.ctx.book.accounts.front().code.left(3);
    FillEntry(w.form, w.ctx.book);
    w.form.ListView1->viewport()->repaint();
    const qsizetype rows = exclusive ? 2 : 1;
    for (auto _ : state) {
        state.PauseTiming();
        w.form.Combo4->setMark(TaxCategoryMark(TaxCategoryId::Purchase10));
        state.ResumeTiming();
        w.form.OnAddEntry();
        w.form.ListView1->viewport()->repaint();
        state.PauseTiming();
        const qsizetype after = w.ctx.book.insertionIndex(key);
        if (w.ctx.book.journal.size() != size_t(state.range(0)) + size_t(rows) ||
            w.ctx.book.journal.taxCategory(after - rows) == kNoTaxMark) {
            state.SkipWithError("the entry did not go in with its category");
            return;
        }
        w.form.journalModel().RemoveRows(after - rows, rows);
        state.ResumeTiming();
    }
}
void BM_AddEntryWithTaxCategory(benchmark::State& state) {
    AddWithTaxCategory(state, false);
}
void BM_AddEntrySplitForTaxExclusive(benchmark::State& state) {
    AddWithTaxCategory(state, true);
}
BENCHMARK(BM_AddEntryWithTaxCategory)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AddEntrySplitForTaxExclusive)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// The first entry added right after a book was opened: the journal as the
// reader left it, nothing warmed up by earlier additions.
void BM_FirstAddAfterOpening(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.trvo"));
    if (!WriteLargeBook(state, path)) {
        return;
    }
    std::unique_ptr<Window> w;
    for (auto _ : state) {
        state.PauseTiming();
        w.reset();
        w = std::make_unique<Window>();
        if (!LoadBook(w->form, path)) {
            state.SkipWithError("load failed");
            return;
        }
        FillEntry(w->form, w->ctx.book);
        w->form.ListView1->viewport()->repaint();
        state.ResumeTiming();
        w->form.OnAddEntry();
        w->form.ListView1->viewport()->repaint();
    }
}
BENCHMARK(BM_FirstAddAfterOpening)->Arg(1000000)->Unit(benchmark::kMicrosecond)->Iterations(3);
// One keystroke in the search row's 適用 box on a large journal: the filter runs
// over every row and the list is painted again. The typed text alternates so
// every round filters afresh; each is found in about one row in ten.
// A large book as the program meets it: written and read back, so rows share
// their repeated texts as a loaded journal does.
Book LoadedLargeBook(int entries) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("search.trvo"));
    Book book = LargeBook(entries);
    if (WriteBookFile(book, path).status == BookWriteStatus::Ok) {
        book = ReadBookFile(path).book;
    }
    return book;
}

void BM_SearchKeystroke(benchmark::State& state) {
    Window w;
    w.ctx.book = LoadedLargeBook(int(state.range(0)));
    w.form.journalModel().ResetWith([] {});
    w.form.RefillAccountBoxes();
    w.form.ListView1->viewport()->repaint();
    const QString texts[] = {QStringLiteral("売上"), QStringLiteral("入金")};
    int round = 0;
    for (auto _ : state) {
        w.form.SearchRow->SearchText->setText(texts[round++ % 2]);
        w.form.ListView1->viewport()->repaint();
    }
    benchmark::DoNotOptimize(w.form.ListView1->model()->rowCount());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SearchKeystroke)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The same with a date range and an amount range as well.
void BM_SearchAllParts(benchmark::State& state) {
    Window w;
    w.ctx.book = LoadedLargeBook(int(state.range(0)));
    w.form.journalModel().ResetWith([] {});
    w.form.RefillAccountBoxes();
    JournalSearchRow& search = *w.form.SearchRow;
    search.SearchDateFrom->setText(QStringLiteral("2025/01/01"));
    search.SearchDateTo->setText(QStringLiteral("2028/12/31"));
    search.SearchAmountFrom->setText(QStringLiteral("1,000"));
    w.form.ListView1->viewport()->repaint();
    const QString ends[] = {QStringLiteral("500000"), QStringLiteral("50000")};
    int round = 0;
    for (auto _ : state) {
        search.SearchAmountTo->setText(ends[round++ % 2]);
        w.form.ListView1->viewport()->repaint();
    }
    benchmark::DoNotOptimize(w.form.ListView1->model()->rowCount());
}
BENCHMARK(BM_SearchAllParts)->Arg(1000000)->Unit(benchmark::kMillisecond);
// 上書き保存 from the window as the user waits for it: the question answered,
// the book and its companion written with the default ten backups kept, the
// title back without its mark. The backups' compression goes on afterwards
// while the user works, and is waited for outside the timing.
void BM_OverwriteSaveTenBackups(benchmark::State& state) {
    QTemporaryDir dir;
    // Backups into this run's folder, never the user's.
    qputenv("XDG_STATE_HOME", QFile::encodeName(dir.filePath(QStringLiteral("state"))));
    const QString path = dir.filePath(QStringLiteral("large.trvo"));
    if (!WriteLargeBook(state, path)) {
        return;
    }
    Window w;
    if (!LoadBook(w.form, path)) {
        state.SkipWithError("load failed");
        return;
    }
    w.ctx.options.values = {1, 1, 1, 1, 1, 1, 1, 1, 1};  // keep every field
    FillEntry(w.form, w.ctx.book);
    // The first save registers every entry in the history: not what is timed.
    w.form.OnAddEntry();
    OverwriteSaveCommand(w.form);
    qint64 saved = QFileInfo(path).size();
    for (auto _ : state) {
        state.PauseTiming();
        WaitForBackgroundBackups();
        w.form.OnAddEntry();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        OverwriteSaveCommand(w.form);
        QCoreApplication::processEvents();
        // Each round's book holds one entry more: a size that did not grow is a
        // save that did not go through.
        const qint64 size = QFileInfo(path).size();
        if (size <= saved) {
            state.SkipWithError("the save did not go through");
            return;
        }
        saved = size;
    }
    WaitForBackgroundBackups();
}
BENCHMARK(BM_OverwriteSaveTenBackups)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(6);
}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    SetUpJapaneseEnvironment();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
