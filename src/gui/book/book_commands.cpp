#include "gui/book/book_commands.h"

#include <QFileInfo>

#include "gui/widgets/app_context.h"
#include "gui/widgets/common_dialog.h"
#include "gui/widgets/journal_model.h"
#include "gui/widgets/main_window_link.h"
#include "gui/widgets/prompts.h"
#include "book/book_file.h"

namespace {
using Icon = Prompts::Icon;
using Buttons = Prompts::Buttons;
using Answer = Prompts::Answer;

bool FileExistsAt(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isFile();
}

void ShowMissing(Prompts& prompts) {
    prompts.inform(QStringLiteral("ファイルが存在しません。ファイル名を確認してください。"),
                   Icon::Error);
}

void ReportSaveResult(Prompts& prompts, SaveResult result) {
    if (result == SaveResult::Saved) {
        prompts.inform(QStringLiteral("保存に成功しました。"), Icon::Information);
    } else if (result == SaveResult::Failed) {
        prompts.inform(QStringLiteral("申し訳ありません。エラーが発生し、保存にできませんでした。"),
                       Icon::Error);
    }
}
}  // namespace

bool LoadBook(MainWindowLink& form, const QString& path) {
    AppContext& ctx = form.context();
    if (ctx.book.isOpen() &&
        ctx.prompts.message(
            QStringLiteral("編集中のファイルの内容が破棄されますがよろしいでしょうか？"),
            Icon::Question, Buttons::YesNo, Answer::No) != Answer::Yes) {
        return false;
    }
    if (!FileExistsAt(path)) {
        ShowMissing(ctx.prompts);
        return false;
    }
    // The file is read into a book of its own; the book in memory is replaced
    // only when the whole file was read.
    BookReadResult read = ReadBookFile(path);
    if (read.status == BookReadStatus::Missing) {
        ShowMissing(ctx.prompts);
        return false;
    }
    if (read.status != BookReadStatus::Ok) {
        ctx.prompts.inform(QStringLiteral("ファイルを開けませんでした。"), Icon::Error);
        return false;
    }
    form.journalModel().ResetWith([&] { ctx.book = std::move(read.book); });
    form.ShowBasicInfo();
    form.RefillAccountBoxes();
    form.SetStatusPath(path);
    return true;
}

SaveResult SaveBook(MainWindowLink& form, SaveMode mode, const QString& path) {
    AppContext& ctx = form.context();
    QString target = path;
    if (mode == SaveMode::Overwrite && !FileExistsAt(target)) {
        mode = SaveMode::AskName;
    }
    if (mode == SaveMode::AskName) {
        ctx.dialog.filter = BookFileFilter();
        const std::optional<QString> chosen = ctx.dialog.ShowSave();
        if (!chosen) {
            return SaveResult::Cancelled;
        }
        target = *chosen;
    }
    if (ctx.book.accounts.size() > size_t(limits::kMaxAccounts)) {
        ctx.prompts.inform(QStringLiteral("勘定科目数が多いので削除してから保存してください。"));
        return SaveResult::Failed;
    }
    const BookWriteResult written = WriteBookFile(ctx.book, target);
    if (written.status == BookWriteStatus::TooManyAccounts) {
        ctx.prompts.inform(QStringLiteral("勘定科目数が多いので削除してから保存してください。"));
        return SaveResult::Failed;
    }
    if (written.status != BookWriteStatus::Ok) {
        return SaveResult::Failed;
    }
    form.SetStatusPath(target);
    return SaveResult::Saved;
}

void OpenBookCommand(MainWindowLink& form) {
    AppContext& ctx = form.context();
    ctx.dialog.filter = BookFileFilter();
    const std::optional<QString> chosen = ctx.dialog.ShowOpen();
    if (!chosen) {
        return;
    }
    LoadBook(form, *chosen);
}

void OverwriteSaveCommand(MainWindowLink& form) {
    AppContext& ctx = form.context();
    if (!ctx.state.FilePath.isEmpty() &&
        ctx.prompts.message(QStringLiteral("上書き保存しますよろしいでしょうか？"), Icon::Question,
                            Buttons::YesNo, Answer::Yes) != Answer::Yes) {
        return;
    }
    ReportSaveResult(ctx.prompts, SaveBook(form, SaveMode::Overwrite, form.StatusPath()));
}

void SaveAsCommand(MainWindowLink& form) {
    ReportSaveResult(form.context().prompts, SaveBook(form, SaveMode::AskName, QString()));
}
