// The 振替伝票 window on large books: opening it, and 登録 of a voucher of ten
// lines (checked, split, posted into the journal and shown in the list).
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPrinter>
#include <QTableView>
#include <memory>

#include "book_generator.h"
#include "companion/voucher_records.h"
#include "gui/app/gui_setup.h"
#include "gui/app/main_window.h"
#include "gui/journal/voucher_window.h"
#include "gui/widgets/app_context.h"
#include "gui/widgets/common_dialog.h"
#include "gui/widgets/journal_model.h"
#include "journal/voucher_posting.h"
#include "silent_prompts.h"

namespace {

struct Window {
    SilentPrompts prompts;
    CommonDialog dialog{prompts};
    QPrinter printer;
    AppContext ctx{prompts, dialog, printer};
    Form1 form{ctx};
    explicit Window(int entries) {
        form.endProgram = nullptr;
        BookGeneratorOptions options;
        options.entries = entries;
        options.days = 3650;
        ctx.book = GenerateBook(options);
        // Every row a voucher of its own, as a book opened with its companion.
        NumberLooseRows(ctx.book, ctx.vouchers.registry);
        form.journalModel().ResetWith([] {});
        form.RefillAccountBoxes();
        form.show();
        form.ListView1->viewport()->repaint();
    }
};

// Ten lines: five debits and five credits of unequal amounts (nine rows), on
// the middle day of the book, so the rows go into the middle of the journal.
Voucher TenLines(const Book& book) {
    const QString date = book.journal.date(qsizetype(book.journal.size() / 2));
    Voucher v{date, {}};
    const size_t n = book.accounts.size();
    const int debits[] = {1000, 1010, 1020, 1030, 1040};
    const int credits[] = {1015, 1025, 1035, 1005, 1020};  // the same 5,100
    for (int i = 0; i < 5; ++i) {
        v.lines.push_back({book.accounts[size_t(i) % n].name, QString::number(debits[i]), QString(),
                           QString(), QStringLiteral("ベンチ借方")});
    }
    for (int i = 0; i < 5; ++i) {
        v.lines.push_back({QString(), QString(), book.accounts[size_t(i + 5) % n].name,
                           QString::number(credits[i]), QStringLiteral("ベンチ貸方")});
    }
    return v;
}

void BM_OpenVoucherWindow(benchmark::State& state) {
    Window w(int(state.range(0)));
    for (auto _ : state) {
        auto window = std::make_unique<VoucherWindow>(w.form, 0, &w.form);
        window->show();
        QCoreApplication::processEvents();
        state.PauseTiming();
        window.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenVoucherWindow)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_RegisterTenLineVoucher(benchmark::State& state) {
    Window w(int(state.range(0)));
    VoucherWindow window(w.form, 0, &w.form);
    window.show();
    const Voucher voucher = TenLines(w.ctx.book);
    for (auto _ : state) {
        state.PauseTiming();
        window.SetVoucher(voucher);
        state.ResumeTiming();
        window.OnRegister();
        w.form.ListView1->viewport()->repaint();
        state.PauseTiming();
        // Back to the same journal for the next round.
        const int id = w.ctx.book.journal.voucher(w.form.SelectedJournalRow() - 1);
        JournalEdits edits;
        edits.remove = [&w](qsizetype first, qsizetype count) {
            w.form.journalModel().RemoveRows(first, count);
        };
        if (DeleteVoucher(w.ctx.book, w.ctx.vouchers.registry, id, edits) == 0) {
            state.SkipWithError("the voucher was not registered");
            return;
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RegisterTenLineVoucher)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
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
