#include "gui/book/book_commands.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include "book/backup_setting.h"
#include "book/book_backups.h"
#include "book/book_file.h"
#include "book/late_entry_setting.h"
#include "book/owned_temp_files.h"
#include "gui/widgets/app_context.h"
#include "gui/widgets/common_dialog.h"
#include "gui/widgets/journal_model.h"
#include "gui/widgets/main_window_link.h"
#include "gui/widgets/prompts.h"
#include "companion/history_store.h"

namespace {
using Icon = Prompts::Icon;
using Buttons = Prompts::Buttons;
using Answer = Prompts::Answer;

bool FileExistsAt(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isFile();
}

const QString kHistoryNotWritten = QStringLiteral(
    "訂正・削除履歴を書き込めなかったため、帳簿を保存しませんでした。"
    "保存先の空き容量と書き込みの権限を確認してください。");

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
    // A changed book without a company name (a cancelled new book) holds
    // work too: ask before either is replaced.
    if ((ctx.book.isOpen() || ctx.state.Henkou == 1) &&
        ctx.prompts.message(
            QStringLiteral("編集中のファイルの内容が破棄されますがよろしいでしょうか？"),
            Icon::Question, Buttons::YesNo, Answer::No) != Answer::Yes) {
        return false;
    }
    // Something that exists but is no regular file (a pipe, a device) cannot
    // be opened, as the command line says too; only what is not there is missing.
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || info.isDir()) {
        ShowMissing(ctx.prompts);
        return false;
    }
    // Two programs saving one book would each drop the other's entries.
    if (info.isFile() && BookLockedElsewhere(path, ctx.bookLock) &&
        ctx.prompts.message(QStringLiteral("このファイルは他のTorivoで開かれています。"
                                           "両方で保存すると、先に保存した方の変更が失われます。"
                                           "このまま開きますか？"),
                            Icon::Question, Buttons::YesNo, Answer::No) != Answer::Yes) {
        return false;
    }
    RemoveStaleTempFiles(path);
    // A save over the book itself that was cut off may have left it half new.
    if (const QString copy = InterruptedSaveCopy(BackupFolder(), path); !copy.isEmpty()) {
        ctx.prompts.inform(
            QStringLiteral("このファイルへの前回の保存は途中で終わりました。"
                           "内容が壊れている可能性があります。保存する前の内容は「%1」に"
                           "残っています（「バックアップから復元...」で開けます）。")
                .arg(copy),
            Icon::Error);
    }
    // The file is read into a book of its own; the book in memory is replaced
    // only when the whole file was read.
    BookReadResult read = ReadBookFile(path);
    if (read.status == BookReadStatus::Missing) {
        ShowMissing(ctx.prompts);
        return false;
    }
    if (read.status != BookReadStatus::Ok) {
        QString message = QStringLiteral("ファイルを開けませんでした。");
        if (!read.detail.isEmpty()) {
            message += u'\n' + read.detail;
        }
        ctx.prompts.inform(message, Icon::Error);
        return false;
    }
    // The entries get their serials from the history beside the file; a history
    // that does not match the book is reconciled, and the user is told.
    HistoryState history;
    const HistoryOpenResult opened =
        OpenHistory(path, read.book, history, QDateTime::currentDateTime());
    if (!opened.message.isEmpty()) {
        ctx.prompts.inform(opened.message, opened.status == HistoryOpenResult::Status::Failed
                                               ? Icon::Error
                                               : Icon::Information);
    }
    form.journalModel().ResetWith([&] {
        ctx.book = std::move(read.book);
        ctx.history = std::move(history);
    });
    form.ShowBasicInfo();
    form.RefillAccountBoxes();
    form.SetStatusPath(path);
    // Opened anyway while another program holds the lock: this one goes without.
    ctx.bookLock.hold(path);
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
    // The history is written first: a book is never saved with changes its
    // history has not recorded.
    const HistorySaveResult recorded =
        RecordSave(target, ctx.book, ctx.history, QDateTime::currentDateTime(),
                   LateEntryDays(ctx.state.iniFile));
    if (!recorded.ok) {
        ctx.prompts.inform(kHistoryNotWritten, Icon::Error);
        return SaveResult::Failed;
    }
    BookSaveOptions options;
    options.keepBackups = ReadBackupCount(ctx.state.iniFile);
    const BookWriteResult written = WriteBookFile(ctx.book, target, options);
    if (written.status == BookWriteStatus::TooManyAccounts) {
        ctx.prompts.inform(QStringLiteral("勘定科目数が多いので削除してから保存してください。"));
        return SaveResult::Failed;
    }
    if (written.status != BookWriteStatus::Ok) {
        return SaveResult::Failed;
    }
    form.SetStatusPath(target);
    // A renamed file is a new file: the lock moves to it.
    ctx.bookLock.hold(target);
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

void RestoreBackupCommand(MainWindowLink& form) {
    AppContext& ctx = form.context();
    const QString folder = BackupFolder();
    QDir().mkpath(folder);  // so the dialog opens there even before the first backup
    Prompts::FileRequest request;
    request.filter = BookFileFilter();
    request.initialName = folder + u'/';
    const std::optional<QString> chosen = ctx.prompts.openFile(request);
    if (!chosen || !LoadBook(form, *chosen)) {
        return;
    }
    // The copy is the user's book again only once saved under a name of the
    // user's: an overwrite save must not write into the backup folder.
    ctx.bookLock.release();
    form.SetStatusPath(QString());
    ctx.state.markChanged();
}
