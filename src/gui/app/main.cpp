#include <QDate>
#include <QIcon>
#include <QPrinter>
#include <QSessionManager>
#include <csignal>

#include "book/settings_file.h"
#include "gui/app/guarded_application.h"
#include "gui/app/gui_setup.h"
#include "gui/app/main_window.h"
#include "gui/app/start_up.h"
#include "gui/widgets/app_context.h"
#include "gui/widgets/common_dialog.h"
#include "gui/widgets/qt_prompts.h"

int main(int argc, char** argv) {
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
