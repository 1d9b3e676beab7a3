// The exit flow of Form1: offer to save, then keep the last book and the
// window's place in the settings file.
#include <QDir>
#include <QUrl>
#include <vector>

#include "book/background_backups.h"
#include "book/cp932.h"
#include "book/settings_file.h"
#include "gui/app/main_window.h"
#include "gui/book/book_commands.h"
#include "gui/widgets/app_context.h"
#include "gui/widgets/design_layout.h"
#include "gui/widgets/prompts.h"

bool Form1::RunExitFlow() {
    try {
        const bool ends = RunExitSteps();
        if (ends) {
            // The backup of the last save is compressed before the program ends.
            WaitForBackgroundBackups();
        }
        return ends;
    } catch (...) {
        ctx_.prompts.inform(QStringLiteral("申し訳ありません。エラーが発生しました。"));
        return false;
    }
}

bool Form1::RunExitSteps() {
    using Icon = Prompts::Icon;
    Prompts& prompts = ctx_.prompts;
    if (ctx_.options.on(OptionFlags::WarnOnExit) && ctx_.state.Henkou == 1) {
        const Prompts::Answer answer =
            prompts.message(QStringLiteral("ファイルを上書き保存して終了しますか？"),
                            Icon::Question, Prompts::Buttons::YesNoCancel, Prompts::Answer::Yes);
        if (answer == Prompts::Answer::Cancel) {
            return false;
        }
        if (answer == Prompts::Answer::Yes) {
            QString cause;
            const SaveResult saved =
                SaveBook(*this, SaveMode::Overwrite, ctx_.state.FilePath, &cause);
            if (saved == SaveResult::Failed) {
                // The cause, when the save has one, under the usual words.
                prompts.inform(
                    QStringLiteral("申し訳ありません。ファイルが保存できませんでした。") +
                    (cause.isEmpty() ? QString() : u'\n' + cause));
                return false;
            }
            if (saved == SaveResult::Cancelled) {
                return false;
            }
        }
    }
    const QString path = StatusPath();
    const QRect normal = NormalOuterGeometry();
    const bool storable = cp932::IsStorable(path);
    std::vector<SettingEntry> entries = {
        {QStringLiteral("AutoLoad"), QStringLiteral("Path"), storable ? path : QString()},
        // Code page 932 cannot hold every path (a folder named "café"): such a
        // path goes beside it in UTF-8, percent-encoded so the file stays code
        // page 932, and the book still reopens next time.
        {QStringLiteral("AutoLoad"), QString::fromLatin1(kUtf8PathKey),
         storable ? QString() : QString::fromLatin1(QUrl::toPercentEncoding(path))},
        {QStringLiteral("FormSize"), QStringLiteral("Height"), QString::number(OuterHeightTwips())},
        {QStringLiteral("FormSize"), QStringLiteral("Width"), QString::number(OuterWidthTwips())},
        {QStringLiteral("FormSize"), QStringLiteral("Top"), QString::number(OuterTopTwips())},
        {QStringLiteral("FormSize"), QStringLiteral("Left"), QString::number(OuterLeftTwips())},
        {QStringLiteral("FormSize"), QStringLiteral("WindowState"),
         QString::number(WindowStateCode())},
        // Beside the keys above, which hold the maximised size when the window
        // was maximised: the size and place restore-down goes back to.
        {QStringLiteral("FormSize"), QStringLiteral("NormalHeight"),
         QString::number(PixelsToTwips(normal.height()))},
        {QStringLiteral("FormSize"), QStringLiteral("NormalWidth"),
         QString::number(PixelsToTwips(normal.width()))},
        {QStringLiteral("FormSize"), QStringLiteral("NormalTop"),
         QString::number(PixelsToTwips(normal.top()))},
        {QStringLiteral("FormSize"), QStringLiteral("NormalLeft"),
         QString::number(PixelsToTwips(normal.left()))},
    };
    for (SettingEntry& recent : recent_.Entries()) {
        entries.push_back(std::move(recent));
    }
    if (!WriteSettings(ctx_.state.iniFile, entries)) {
        // An unwritable settings file must not trap the user (or a logout) in
        // a window that can never close: one question, and Yes ends.
        const Prompts::Answer answer =
            prompts.message(QStringLiteral("設定ファイル「%1」に書き込めませんでした。\r\n"
                                           "設定を保存せずに終了しますか？")
                                .arg(QDir::toNativeSeparators(ctx_.state.iniFile)),
                            Icon::Question, Prompts::Buttons::YesNo, Prompts::Answer::Yes);
        return answer == Prompts::Answer::Yes;
    }
    return true;
}
