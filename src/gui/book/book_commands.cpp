#include "gui/book/book_commands.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include "book/background_backups.h"
#include "book/book_backups.h"
#include "book/book_file.h"
#include "companion/book_unit.h"
#include "gui/book/backup_restore_window.h"
#include "gui/widgets/app_context.h"
#include "gui/widgets/common_dialog.h"
#include "gui/widgets/journal_model.h"
#include "gui/widgets/main_window_link.h"
#include "gui/widgets/prompts.h"
#include "gui/widgets/wait_progress.h"

namespace {
using Icon = Prompts::Icon;
using Buttons = Prompts::Buttons;
using Answer = Prompts::Answer;

bool FileExistsAt(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isFile();
}

const QString kSaveFailed =
    QStringLiteral("申し訳ありません。エラーが発生し、保存にできませんでした。");
const QString kTooManyAccounts =
    QStringLiteral("勘定科目数が多いので削除してから保存してください。");

void ShowMissing(Prompts& prompts) {
    prompts.inform(QStringLiteral("ファイルが存在しません。ファイル名を確認してください。"),
                   Icon::Error);
}

// What the user was told of a save, beyond its result.
struct SaveReport {
    SaveResult result = SaveResult::Failed;
    bool told = false;  // a message already said what happened
    QString cause;      // why the book was not saved
};

// 名前をつけて保存 and a save without a file: the chosen name, or nullopt.
// A name without the book's extension gets it, so a book never becomes
// "決算.pdf"; the dialog asked about the name typed, so a file under the
// longer name is asked about here.
std::optional<QString> AskBookName(AppContext& ctx) {
    ctx.dialog.filter = BookFileFilter();
    std::optional<QString> chosen = ctx.dialog.ShowSave();
    if (!chosen || chosen->endsWith(ctx.state.Kakutyoushi, Qt::CaseInsensitive)) {
        return chosen;
    }
    const QString named = *chosen + ctx.state.Kakutyoushi;
    if (QFileInfo::exists(named) &&
        ctx.prompts.message(QStringLiteral("%1 は既に存在します。\n上書きしますか？")
                                .arg(QFileInfo(named).fileName()),
                            Icon::Question, Buttons::YesNo, Answer::No) != Answer::Yes) {
        return std::nullopt;
    }
    ctx.dialog.fileName = named;
    return named;
}

SaveReport SaveAndTell(MainWindowLink& form, SaveMode mode, const QString& path) {
    AppContext& ctx = form.context();
    QString target = path;
    if (mode == SaveMode::Overwrite && !FileExistsAt(target)) {
        mode = SaveMode::AskName;
    }
    if (mode == SaveMode::AskName) {
        const std::optional<QString> chosen = AskBookName(ctx);
        if (!chosen) {
            return {SaveResult::Cancelled, false};
        }
        target = *chosen;
    }
    if (ctx.book.accounts.size() > size_t(limits::kMaxAccounts)) {
        ctx.prompts.inform(kTooManyAccounts);
        return {SaveResult::Failed, false};
    }
    BookSaveSettings settings = SaveSettingsFrom(ctx.state.iniFile, QDateTime::currentDateTime());
    WaitProgress waiting(&form.OwnerWidget(), ctx.state.AppName,
                         QStringLiteral("訂正・削除履歴に記録しています…"));
    settings.progress = waiting.callback();
    const BookSaveOutcome outcome = SaveBookUnit(ctx.book, ctx.history, ctx.bookLock, target,
                                                 settings, &ctx.vouchers, &ctx.tax, &ctx.closing);
    switch (outcome.status) {
        case BookSaveOutcome::Status::TooManyAccounts:
            ctx.prompts.inform(kTooManyAccounts);
            return {SaveResult::Failed, false};
        case BookSaveOutcome::Status::Failed:
            return {SaveResult::Failed, false, outcome.detail};
        case BookSaveOutcome::Status::Saved:
            break;
    }
    form.SetStatusPath(target);
    // A carried-over book remembers its old book from its first save on.
    if (ctx.carriedFrom) {
        const PreviousBookLinkSave linked = SavePreviousBookLink(target, *ctx.carriedFrom);
        ctx.carriedFrom.reset();
        if (!linked.ok) {
            ctx.prompts.inform(linked.message, Icon::Error);
            return {SaveResult::Saved, true};
        }
    }
    if (const QString problems = SavedWithProblemsMessage(outcome); !problems.isEmpty()) {
        ctx.prompts.inform(problems, Icon::Error);
        return {SaveResult::Saved, true};
    }
    return {SaveResult::Saved, false};
}

void ReportSaveResult(Prompts& prompts, SaveReport report) {
    if (report.told) {
        return;
    }
    if (report.result == SaveResult::Saved) {
        prompts.inform(QStringLiteral("保存に成功しました。"), Icon::Information);
    } else if (report.result == SaveResult::Failed) {
        // The cause, under the words the user knows.
        prompts.inform(report.cause.isEmpty() ? kSaveFailed : kSaveFailed + u'\n' + report.cause,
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
    WaitProgress waiting(&form.OwnerWidget(), ctx.state.AppName,
                         QStringLiteral("訂正・削除履歴を準備しています…"));
    BookOpenOutcome opened =
        OpenBookUnit(path, QDateTime::currentDateTime(), QString(), waiting.callback());
    // A save over the book itself that was cut off may have left it half new.
    if (!opened.interruptedCopy.isEmpty()) {
        ctx.prompts.inform(InterruptedSaveMessage(opened.interruptedCopy), Icon::Error);
    }
    if (opened.status != BookOpenOutcome::Status::Opened) {
        ctx.prompts.inform(OpenFailedMessage(opened), Icon::Error);
        return false;
    }
    // A companion that does not match the book was reconciled; one that could
    // not be read leaves the entries without serials. Either way the user is told.
    if (!opened.companion.message.isEmpty()) {
        ctx.prompts.inform(opened.companion.message,
                           opened.companion.status == HistoryOpenResult::Status::Failed
                               ? Icon::Error
                               : Icon::Information);
    }
    // Rows that were one voucher and no longer are: told, and shown as they are.
    if (!opened.voucherLoad.message.isEmpty()) {
        ctx.prompts.inform(opened.voucherLoad.message,
                           opened.voucherLoad.ok ? Icon::Information : Icon::Error);
    }
    // The same cause as the vouchers' is told once.
    if (!opened.taxLoad.message.isEmpty() && opened.voucherLoad.ok) {
        ctx.prompts.inform(opened.taxLoad.message, Icon::Error);
    }
    ctx.carriedFrom.reset();
    if (!opened.closingLoad.message.isEmpty() && opened.voucherLoad.ok && opened.taxLoad.ok) {
        ctx.prompts.inform(opened.closingLoad.message, Icon::Error);
    }
    form.journalModel().ResetWith([&] {
        ctx.book = std::move(opened.book);
        ctx.history = std::move(opened.history);
        ctx.vouchers = std::move(opened.vouchers);
        ctx.tax = std::move(opened.tax);
        ctx.closing = std::move(opened.closing);
    });
    form.ShowBasicInfo();
    form.RefillAccountBoxes();
    form.SetStatusPath(path);
    // Opened anyway while another program holds the lock: this one goes without.
    ctx.bookLock.hold(path);
    form.BookOpened();
    return true;
}

SaveResult SaveBook(MainWindowLink& form, SaveMode mode, const QString& path,
                    QString* failureCause) {
    const SaveReport report = SaveAndTell(form, mode, path);
    if (failureCause != nullptr) {
        *failureCause = report.cause;
    }
    return report.result;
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
    ReportSaveResult(ctx.prompts, SaveAndTell(form, SaveMode::Overwrite, form.StatusPath()));
}

void SaveAsCommand(MainWindowLink& form) {
    ReportSaveResult(form.context().prompts, SaveAndTell(form, SaveMode::AskName, QString()));
}

void RestoreBackupCommand(MainWindowLink& form) {
    AppContext& ctx = form.context();
    // The list shows the backups as they stay: none still being compressed.
    WaitForBackgroundBackups();
    std::vector<BookBackup> backups = AllBackups(BackupFolder());
    if (backups.empty()) {
        ctx.prompts.inform(QStringLiteral("バックアップはまだありません。"), Icon::Information);
        return;
    }
    BackupRestoreWindow window(std::move(backups), &form.OwnerWidget());
    ctx.prompts.exec(window);
    const BookBackup* chosen = window.chosen();
    if (chosen == nullptr) {
        return;
    }
    QString restored;
    QString companionProblem;
    if (const QString error = RestoreBackupUnit(*chosen, &restored, &companionProblem);
        !error.isEmpty()) {
        ctx.prompts.inform(QStringLiteral("バックアップを復元できませんでした。\n") + error,
                           Icon::Error);
        return;
    }
    if (!LoadBook(form, restored)) {
        return;
    }
    if (!companionProblem.isEmpty()) {
        ctx.prompts.inform(QStringLiteral("帳簿は復元しましたが、訂正・削除履歴は戻せませんでした。"
                                          "履歴はこの帳簿を開いた時点から始まります。\n原因：") +
                               companionProblem,
                           Icon::Error);
    }
    // The copy is the user's book again only once saved under a name of the
    // user's: an overwrite save must not write into the backup folder.
    ctx.bookLock.release();
    form.SetStatusPath(QString());
    ctx.state.markChanged();
}
