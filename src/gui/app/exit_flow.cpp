// The exit flow of Form1: offer to save, then keep the last book and the
// window's place in the settings file.
#include <vector>

#include "gui/widgets/app_context.h"
#include "gui/app/main_window.h"
#include "gui/widgets/prompts.h"
#include "book/settings_file.h"
#include "gui/book/book_commands.h"
#include "book/cp932.h"

bool Form1::RunExitFlow() {
    try {
        return RunExitSteps();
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
            const SaveResult saved = SaveBook(*this, SaveMode::Overwrite, ctx_.state.FilePath);
            if (saved == SaveResult::Failed) {
                prompts.inform(
                    QStringLiteral("申し訳ありません。ファイルが保存できませんでした。"));
                return false;
            }
            if (saved == SaveResult::Cancelled) {
                return false;
            }
        }
    }
    // The settings file is code page 932: a book path it cannot hold (a folder
    // named with "é", say) is left out rather than trapping the user in a window
    // that can never close. The book is then simply not reopened next time.
    const QString lastBook = cp932::IsStorable(StatusPath()) ? StatusPath() : QString();
    const std::vector<SettingEntry> entries = {
        {QStringLiteral("AutoLoad"), QStringLiteral("Path"), lastBook},
        {QStringLiteral("FormSize"), QStringLiteral("Height"), QString::number(OuterHeightTwips())},
        {QStringLiteral("FormSize"), QStringLiteral("Width"), QString::number(OuterWidthTwips())},
        {QStringLiteral("FormSize"), QStringLiteral("Top"), QString::number(OuterTopTwips())},
        {QStringLiteral("FormSize"), QStringLiteral("Left"), QString::number(OuterLeftTwips())},
        {QStringLiteral("FormSize"), QStringLiteral("WindowState"),
         QString::number(WindowStateCode())},
    };
    if (!WriteSettings(ctx_.state.iniFile, entries)) {
        prompts.inform(QStringLiteral("申し訳ありません。エラーが発生しました。"));
        return false;
    }
    return true;
}
