#include <QDate>
#include <QIcon>
#include <QPrinter>
#include <QSessionManager>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "book/app_state.h"
#include "book/settings_file.h"
#include "gui/app/guarded_application.h"
#include "gui/app/gui_setup.h"
#include "gui/app/main_window.h"
#include "gui/app/start_up.h"
#include "gui/widgets/app_context.h"
#include "gui/widgets/common_dialog.h"
#include "gui/widgets/qt_prompts.h"

namespace {

// --help and --version answer on stdout without a window (and without a display).
bool AnswersWithoutWindow(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(
                "使い方: torivo [BOOK.trvo]\n"
                "  BOOK.trvo の帳簿を開いて起動します。省略すると前回終了時の帳簿を開きます。\n"
                "  --help      この説明を表示\n"
                "  --version   版数を表示\n"
                "帳簿を読むだけのコマンドは torivo-report です (torivo-report --help)。\n",
                stdout);
            return true;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("torivo %s\n", ProgramVersion().toUtf8().constData());
            return true;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (AnswersWithoutWindow(argc, argv)) {
        return 0;
    }
    // A write past the file-size limit then fails like a full disk instead of
    // ending the program with the unsaved book.
    std::signal(SIGXFSZ, SIG_IGN);
    const LocaleEnvironment locale = UseJapaneseSystemLocale();
    GuardedApplication app(argc, argv);
    RestoreLocaleEnvironment(locale);
    QCoreApplication::setApplicationName(QStringLiteral("torivo"));
    QGuiApplication::setDesktopFileName(QStringLiteral("torivo"));
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/torivo.svg")));
    SetUpJapaneseEnvironment();

    QtPrompts prompts;
    CommonDialog dialog(prompts);
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    AppContext context(prompts, dialog, printer);
    app.setFailureReport(
        [&prompts] { prompts.inform(QStringLiteral("申し訳ありません。エラーが発生しました。")); });

    Form1 window(context);
    prompts.setParentWindow(&window);
    RunStartUp(window, StartUpInputs{DefaultSettingsPath(), QCoreApplication::arguments().mid(1),
                                     QDate::currentDate()});
    // Logging off or shutting down closes the window like its close box: the
    // exit flow may ask about saving, and a "キャンセル" keeps the session.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
                     [&window](QSessionManager& manager) {
                         if (!manager.allowsInteraction()) {
                             return;
                         }
                         const bool closed = window.close();
                         manager.release();
                         if (!closed) {
                             manager.cancel();
                         }
                     });
    window.show();
    return app.exec();
}
