// The README's pictures, taken from the real windows over the example book:
// the main window (screenshot.png), the search row, the trial balance, the
// trend and its chart. readme_screenshots BOOK OUTPUT_FOLDER, under a display
// with the IPA fonts (xvfb-run -a build/bench/readme_screenshots
// examples/example.trvo docs).
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPixmap>
#include <QPrinter>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "book/date_text.h"
#include "gui/app/gui_setup.h"
#include "gui/app/main_window.h"
#include "gui/book/book_commands.h"
#include "gui/reports/report_window.h"
#include "gui/reports/trend_chart_window.h"
#include "gui/widgets/app_context.h"
#include "gui/widgets/common_dialog.h"
#include "gui/widgets/journal_search_row.h"
#include "ledger/report_request.h"
#include "silent_prompts.h"

namespace {

// Spends at least 20 * 20 = 400 ms handling events, so that delayed layout and painting are done
// before the window is grabbed. False when the picture cannot be written.
bool Save(QWidget* window, const QString& path) {
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QTest::qWait(20);
    }
    return window->grab().save(path, "PNG");
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    SetUpJapaneseEnvironment();
    const QStringList args = QApplication::arguments();
    if (args.size() != 3) {
        return 2;
    }
    const QDir out(args[2]);
    SilentPrompts prompts;
    CommonDialog dialog{prompts};
    QPrinter printer;
    AppContext ctx{prompts, dialog, printer};
    Form1 form{ctx};
    form.endProgram = nullptr;
    form.resize(1100, 700);
    form.show();
    // A copy is opened: opening makes the history file beside the book, and
    // the source tree keeps the example alone. The status bar names the original.
    QTemporaryDir work;
    const QString copy = work.filePath(QFileInfo(args[1]).fileName());
    if (!work.isValid() || !QFile::copy(args[1], copy) || !LoadBook(form, copy)) {
        return 1;
    }
    form.SetStatusPath(args[1]);
    bool ok = Save(&form, out.filePath(QStringLiteral("screenshot.png")));
    form.SearchRow->SearchText->setText(QStringLiteral("北斗建設"));
    form.SearchRow->SearchDateFrom->setText(QStringLiteral("2024/05/01"));
    ok = Save(&form, out.filePath(QStringLiteral("search.png"))) && ok;
    form.SearchRow->clearSearch();

    form.OnReportWindow();
    Form12* report = form.findChild<Form12*>();
    report->resize(1150, 700);
    report->Option2->setChecked(true);
    report->OnTargetChosen();
    report->Combo4->setText(QStringLiteral("合計残高試算表"));
    report->OnExecute();
    ok = Save(report, out.filePath(QStringLiteral("trial_balance.png"))) && ok;
    report->Combo4->setText(QStringLiteral("月次推移表"));
    report->OnExecute();
    ok = Save(report, out.filePath(QStringLiteral("monthly_trend.png"))) && ok;

    TrendChartWindow* chart = TrendChartWindow::Open(ctx, ReportRequest::All, OpenEndDate(), &form);
    chart->resize(900, 560);
    ok = chart && Save(chart, out.filePath(QStringLiteral("trend_chart.png"))) && ok;
    return ok ? 0 : 1;
}
