// 明細の取込 as the user waits for it, over the real main window and a
// 1M-entry book: a 10,000-line statement from the menu item until its lines
// are painted in the import window (its profile kept with the book, so the
// window goes straight to the lines; and a first statement, by the columns
// page); and 取込 from the click until the main list has been painted with
// the new entries.
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QPrinter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "book/book_file.h"
#include "book_generator.h"
#include "companion/import_profiles.h"
#include "gui/app/gui_setup.h"
#include "gui/app/main_window.h"
#include "gui/book/book_commands.h"
#include "gui/journal/import_preview_model.h"
#include "gui/journal/import_window.h"
#include "gui/widgets/app_context.h"
#include "gui/widgets/common_dialog.h"
#include "gui/widgets/journal_model.h"
#include "import_statement_fixture.h"
#include "silent_prompts.h"

namespace {

// The statement chosen in the file dialog, and the import window worked by
// `drive` when it is shown.
class ImportPrompts : public SilentPrompts {
  public:
    std::optional<QString> openFile(const FileRequest&) override { return statement; }
    int exec(QDialog& d) override { return drive ? drive(d) : 0; }
    QString statement;
    std::function<int(QDialog&)> drive;
};

struct Window {
    ImportPrompts prompts;
    CommonDialog dialog{prompts};
    QPrinter printer;
    AppContext ctx{prompts, dialog, printer};
    Form1 form{ctx};
    Window() {
        form.endProgram = nullptr;
        form.show();
    }
};

// One window for every run: the 1M-entry book written, opened as the user
// opens it, and the statement's columns said once on the columns page, with
// the fixture's rules added to the profile kept with the book.
struct Setup {
    QTemporaryDir dir;
    std::unique_ptr<Window> w;
    bool ok = false;
    int lines = 0;
};

Setup& Prepared(int entries, int lines) {
    static std::unique_ptr<Setup> s;
    if (s && s->lines == lines && s->w && int(s->w->ctx.book.journal.size()) == entries) {
        return *s;
    }
    s = std::make_unique<Setup>();
    s->lines = lines;
    BookGeneratorOptions options;
    options.entries = entries;
    options.accounts = 30;
    const Book book = GenerateBook(options);
    const QString bookPath = s->dir.filePath(QStringLiteral("large.trvo"));
    const QString statement = s->dir.filePath(QStringLiteral("meisai.csv"));
    QFile file(statement);
    if (WriteBookFile(book, bookPath).status != BookWriteStatus::Ok ||
        !file.open(QIODevice::WriteOnly) || file.write(Statement(book, lines)) < 0) {
        return *s;
    }
    file.close();
    s->w = std::make_unique<Window>();
    Window& w = *s->w;
    if (!LoadBook(w.form, bookPath)) {
        return *s;
    }
    w.prompts.statement = statement;
    w.prompts.drive = [](QDialog& d) {
        auto& import = dynamic_cast<Form17&>(d);
        import.Combo8->setEditText(Profile().account);
        import.Command1->click();
        return 0;
    };
    w.form.torikomiAction->trigger();
    ImportProfilesLoad stored = LoadImportProfiles(bookPath);
    if (stored.profiles.size() != 1) {
        return *s;
    }
    stored.profiles[0].rules = Profile().rules;
    s->ok = SaveImportProfile(bookPath, stored.profiles[0]).ok;
    QCoreApplication::processEvents();
    return *s;
}

// From the menu item until the lines are painted.
void BM_ImportWindowShowsLines(benchmark::State& state) {
    Setup& s = Prepared(int(state.range(0)), int(state.range(1)));
    if (!s.ok) {
        state.SkipWithError("could not prepare the book and the statement");
        return;
    }
    Window& w = *s.w;
    QElapsedTimer clock;
    qint64 shown = 0;
    int rows = 0;
    bool onLines = false;
    w.prompts.drive = [&](QDialog& d) {
        auto& import = dynamic_cast<Form17&>(d);
        import.show();
        import.Grid2->viewport()->repaint();
        shown = clock.nsecsElapsed();
        onLines = import.Pages->currentIndex() == 1;
        rows = import.model().rowCount();
        return int(QDialog::Rejected);
    };
    for (auto _ : state) {
        clock.start();
        w.form.torikomiAction->trigger();
        state.SetIterationTime(double(shown) / 1e9);
        QCoreApplication::processEvents();
    }
    if (!onLines || rows != s.lines) {
        state.SkipWithError("the window did not show the statement's lines");
    }
    state.counters["lines"] = rows;
}
BENCHMARK(BM_ImportWindowShowsLines)
    ->Args({1000000, 10000})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

// A bank's first statement: from the menu item until the columns page is
// painted, and from 次へ there until the lines are; the profile 次へ keeps is
// deleted again between the runs, so each run meets the file afresh.
void BM_ImportWindowColumnsThenLines(benchmark::State& state) {
    Setup& s = Prepared(int(state.range(0)), int(state.range(1)));
    if (!s.ok) {
        state.SkipWithError("could not prepare the book and the statement");
        return;
    }
    Window& w = *s.w;
    const QString bookPath = w.ctx.state.FilePath;
    const StatementProfile kept = LoadImportProfiles(bookPath).profiles.at(0);
    QElapsedTimer clock;
    qint64 columns = 0;
    qint64 lines = 0;
    bool onLines = false;
    w.prompts.drive = [&](QDialog& d) {
        auto& import = dynamic_cast<Form17&>(d);
        import.show();
        import.Grid1->viewport()->repaint();
        columns = clock.nsecsElapsed();
        import.Combo8->setEditText(Profile().account);
        clock.start();
        import.Command1->click();
        import.Grid2->viewport()->repaint();
        lines = clock.nsecsElapsed();
        onLines = import.Pages->currentIndex() == 1;
        return int(QDialog::Rejected);
    };
    double columnsSum = 0;
    double linesSum = 0;
    for (auto _ : state) {
        state.PauseTiming();
        DeleteImportProfile(bookPath, kept.name);
        state.ResumeTiming();
        clock.start();
        w.form.torikomiAction->trigger();
        state.SetIterationTime(double(columns + lines) / 1e9);
        columnsSum += double(columns) / 1e6;
        linesSum += double(lines) / 1e6;
        QCoreApplication::processEvents();
    }
    // The profile with its rules back, for the other runs.
    SaveImportProfile(bookPath, kept);
    if (!onLines) {
        state.SkipWithError("次へ did not show the lines");
    }
    state.counters["columns_ms"] = columnsSum / double(state.iterations());
    state.counters["lines_ms"] = linesSum / double(state.iterations());
}
BENCHMARK(BM_ImportWindowColumnsThenLines)
    ->Args({1000000, 10000})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

// From the click of 取込 until the main list is painted with the entries;
// taken back by 元に戻す between the runs.
void BM_ImportClickUntilListShows(benchmark::State& state) {
    Setup& s = Prepared(int(state.range(0)), int(state.range(1)));
    if (!s.ok) {
        state.SkipWithError("could not prepare the book and the statement");
        return;
    }
    Window& w = *s.w;
    const size_t before = w.ctx.book.journal.size();
    QElapsedTimer clock;
    int ticked = 0;
    w.prompts.drive = [&](QDialog& d) {
        auto& import = dynamic_cast<Form17&>(d);
        import.show();
        import.Grid2->viewport()->repaint();
        ticked = import.model().tickedCount();
        clock.start();
        import.Command2->click();
        return import.result();
    };
    size_t written = 0;
    for (auto _ : state) {
        w.form.torikomiAction->trigger();
        w.form.ListView1->viewport()->repaint();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        written = w.ctx.book.journal.size() - before;
        w.form.modosuAction->trigger();
        QCoreApplication::processEvents();
        if (w.ctx.book.journal.size() != before) {
            state.SkipWithError("元に戻す did not take the import back");
            return;
        }
    }
    if (written == 0 || written < size_t(ticked)) {
        state.SkipWithError("取込 wrote fewer rows than lines were ticked");
    }
    state.counters["ticked"] = ticked;
    state.counters["rows"] = double(written);
}
BENCHMARK(BM_ImportClickUntilListShows)
    ->Args({1000000, 10000})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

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
