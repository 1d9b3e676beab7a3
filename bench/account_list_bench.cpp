// 勘定科目設定 at 100 and 990 accounts: the account list editor from its
// menu item until its list has been painted (target: 50 ms at 990).
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QPrinter>
#include <QTreeWidget>

#include "book_generator.h"
#include "gui/accounts/account_list_window.h"
#include "gui/app/gui_setup.h"
#include "gui/app/main_window.h"
#include "gui/widgets/app_context.h"
#include "gui/widgets/common_dialog.h"
#include "silent_prompts.h"

namespace {

void BM_OpenAccountList(benchmark::State& state) {
    SilentPrompts prompts;
    CommonDialog dialog{prompts};
    QPrinter printer;
    AppContext ctx{prompts, dialog, printer};
    Form1 form{ctx};
    form.endProgram = nullptr;
    BookGeneratorOptions options;
    options.accounts = int(state.range(0));
    options.entries = 1000;
    ctx.book = GenerateBook(options);
    form.RefillAccountBoxes();
    form.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        Form2 window(ctx, form, Form2::Kind::Menu, &form);
        window.show();
        window.ListView1->viewport()->repaint();
        benchmark::DoNotOptimize(window.RowCount());
        state.PauseTiming();
        window.hide();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OpenAccountList)->Arg(100)->Arg(990)->Unit(benchmark::kMillisecond);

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
