// The main window with large journals: opening a book until the list has been
// painted, and adding one entry through the entry panel.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPrinter>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

#include "app/app_context.h"
#include "app/common_dialog.h"
#include "app/gui_setup.h"
#include "app/journal_model.h"
#include "app/main_window.h"
#include "app/prompts.h"
#include "book/amount_text.h"
#include "book/book_commands.h"
#include "book/book_file.h"
#include "book/date_text.h"

namespace {
// Answers every box with its default and every dialog with a cancel; the
// benchmarks show none.
class SilentPrompts : public Prompts {
public:
    Answer message(const QString&, Icon, Buttons, Answer d) override { return d; }
    std::optional<QString> openFile(const FileRequest&) override { return std::nullopt; }
    std::optional<QString> saveFile(const FileRequest&) override { return std::nullopt; }
    bool printerSetup(QPrinter&) override { return false; }
    int exec(QDialog&) override { return 0; }
};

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

// A book of `entries` rows over twenty accounts, dated over ten years.
Book LargeBook(int entries) {
    Book b;
    b.company = CompanyInfo{QStringLiteral("株式会社ベンチ"), QStringLiteral("3月期末"),
                            QStringLiteral("2004年度")};
    b.accounts.clear();
    static const char16_t* const names[] = {
        u"現金",     u"普通預金", u"売掛金", u"商品",   u"備品",     u"買掛金", u"未払金",
        u"借入金",   u"資本金",   u"売上高", u"仕入高", u"給料手当", u"旅費交通費",
        u"通信費",   u"消耗品費", u"水道光熱費", u"地代家賃", u"支払手数料", u"雑費",
        u"受取利息"};
    for (int i = 0; i < 20; ++i) {
        Account a;
        a.name = QString::fromUtf16(names[i]);
        a.class1 = i < 5 ? QStringLiteral("資産") : i < 8 ? QStringLiteral("負債")
                   : i == 8 ? QStringLiteral("資本") : i == 9 || i == 19 ? QStringLiteral("収益")
                            : QStringLiteral("費用");
        a.code = QString::number(100 + i * 37);
        b.accounts.push_back(a);
    }
    const QDate first(2004, 4, 1);
    b.journal.reserve(size_t(entries));
    quint32 seed = 12345;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int n = 0; n < entries; ++n) {
        const QDate d = first.addDays(qint64(n) * 3650 / entries);
        const Account& debit = b.accounts[next() % 20];
        const Account& credit = b.accounts[next() % 20];
        const QString amount = FormatAmount(Currency::FromRaw(qint64(next() % 500000 + 1) * 10000));
        b.journal.push_back(JournalEntry{FormatDate(d), debit.name, amount, credit.name, amount,
                                         QStringLiteral("取引 %1").arg(n % 1000),
                                         FormatDateKey(d) + debit.code.left(3)});
    }
    return b;
}

void BM_OpenBookUntilListShows(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.trvo"));
    if (WriteBookFile(LargeBook(int(state.range(0))), path).status != BookWriteStatus::Ok) {
        state.SkipWithError("could not write the book");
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
BENCHMARK(BM_OpenBookUntilListShows)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_AddEntry(benchmark::State& state) {
    Window w;
    w.ctx.book = LargeBook(int(state.range(0)));
    w.form.journalModel().ResetWith([] {});
    w.form.RefillAccountBoxes();
    w.ctx.options.values = {1, 1, 1, 1, 1, 1, 1, 1, 1};  // keep every field
    w.form.Text1->setText(QStringLiteral("2009/06/15"));
    w.form.Combo1->setEditText(QStringLiteral("現金"));
    w.form.Text2->setText(QStringLiteral("1,000"));
    w.form.Combo2->setEditText(QStringLiteral("売上高"));
    w.form.Text3->setText(QStringLiteral("1,000"));
    w.form.Text4->setText(QStringLiteral("ベンチ"));
    w.form.ListView1->viewport()->repaint();
    for (auto _ : state) {
        w.form.OnAddEntry();
        w.form.ListView1->viewport()->repaint();
        state.PauseTiming();
        // Back to the same journal size for the next round.
        const int row = int(w.ctx.book.insertionIndex(QStringLiteral("20090615100")));
        w.form.journalModel().RemoveRow(row);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AddEntry)->Arg(100000)->Unit(benchmark::kMicrosecond);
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
