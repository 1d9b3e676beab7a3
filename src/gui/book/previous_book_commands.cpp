#include "gui/book/previous_book_commands.h"

#include <QFileInfo>

#include "book/book_file.h"
#include "companion/previous_book_link.h"
#include "companion/previous_year_report.h"
#include "gui/widgets/app_context.h"
#include "gui/widgets/common_dialog.h"
#include "gui/widgets/main_window_link.h"
#include "gui/widgets/prompts.h"
#include "journal/journal_undo.h"
#include "ledger/opening_balance_update.h"

namespace {

using Icon = Prompts::Icon;
using Answer = Prompts::Answer;

void TellError(AppContext& ctx, const QString& text) {
    ctx.prompts.message(text, Icon::Error, Prompts::Buttons::Ok, Answer::Ok);
}

bool SamePath(const QString& a, const QString& b) {
    return !a.isEmpty() && !b.isEmpty() &&
           QFileInfo(a).canonicalFilePath() == QFileInfo(b).canonicalFilePath();
}

}  // namespace

void ChoosePreviousBookCommand(MainWindowLink& main) {
    AppContext& ctx = main.context();
    Prompts::FileRequest request;
    request.filter = BookFileFilter();
    request.title = QStringLiteral("前期の帳簿を指定");
    if (ctx.carriedFrom) {
        request.initialFolder = QFileInfo(ctx.carriedFrom->path).absolutePath();
    } else if (const PreviousBookLinkLoad load = LoadPreviousBookLink(ctx.state.FilePath);
               load.link) {
        request.initialFolder = QFileInfo(load.link->path).absolutePath();
    } else if (!ctx.state.FilePath.isEmpty()) {
        request.initialFolder = QFileInfo(ctx.state.FilePath).absolutePath();
    }
    const std::optional<QString> chosen = ctx.prompts.openFile(request);
    if (!chosen || chosen->isEmpty()) {
        return;
    }
    if (SamePath(*chosen, ctx.state.FilePath)) {
        TellError(ctx, QStringLiteral("開いている帳簿そのものは前期の帳簿にできません。"));
        return;
    }
    // Only a book that reads is remembered; its fingerprint first, so that a
    // change after it is noticed.
    const std::optional<PreviousBookLink> link = FingerprintPreviousBook(*chosen);
    const BookReadResult read = ReadBookFile(*chosen);
    if (!link || read.status != BookReadStatus::Ok) {
        TellError(ctx, QStringLiteral("前期の帳簿を開けませんでした: ") + *chosen +
                           (read.detail.isEmpty() ? QString() : u"\r\n"_qs + read.detail));
        return;
    }
    if (ctx.state.FilePath.isEmpty()) {
        ctx.carriedFrom = link;
        ctx.prompts.inform(QStringLiteral("前期の帳簿として「%1」を指定しました。"
                                          "この帳簿を保存すると記録されます。")
                               .arg(link->path),
                           Icon::Information);
        return;
    }
    if (const PreviousBookLinkSave saved = SavePreviousBookLink(ctx.state.FilePath, *link);
        !saved.ok) {
        TellError(ctx, saved.message);
        return;
    }
    ctx.carriedFrom.reset();
    ctx.prompts.inform(QStringLiteral("前期の帳簿として「%1」を記録しました。").arg(link->path),
                       Icon::Information);
}

void UpdateOpeningBalancesCommand(MainWindowLink& main) {
    AppContext& ctx = main.context();
    // A link not saved yet counts as the remembered one.
    const QString pending = ctx.carriedFrom ? ctx.carriedFrom->path : QString();
    const PreviousBookOpen previous = OpenPreviousBook(ctx.state.FilePath, pending);
    if (previous.refusal == PreviousBookOpen::Refusal::NotRemembered) {
        TellError(ctx, QStringLiteral("この帳簿には前期の帳簿が記録されていません。"
                                      "「前期の帳簿を指定」で指定してください。"));
        return;
    }
    if (previous.refusal != PreviousBookOpen::Refusal::None) {
        TellError(ctx, previous.message);
        return;
    }
    const std::optional<PreviousBookLink> link = FingerprintPreviousBook(previous.path);
    OpeningBalanceUpdate update;
    LedgerError error;
    if (!PlanOpeningBalanceUpdate(*previous.book, ctx.book, &update, &error)) {
        TellError(ctx, QStringLiteral("期首残高を更新できませんでした。\r\n") + error.message());
        return;
    }
    QString summary = OpeningBalanceUpdateSummary(update);
    summary.replace(u'\n', QStringLiteral("\r\n"));
    if (update.changes.empty()) {
        ctx.prompts.inform(summary, Icon::Information);
        return;
    }
    const Answer answer = ctx.prompts.message(
        QStringLiteral("前期の帳簿「%1」の期末残高で、期首残高を次のとおり更新します。\r\n\r\n")
                .arg(previous.path) +
            summary + QStringLiteral("\r\n\r\n更新しますか？"),
        Icon::Question, Prompts::Buttons::YesNo, Answer::Yes);
    if (answer != Answer::Yes) {
        return;
    }
    UndoStep step;
    step.what = QStringLiteral("期首残高の更新");
    step.accountsBefore = AccountTableState{ctx.book.accounts};
    ApplyOpeningBalanceUpdate(update, &ctx.book);
    step.accountsAfter = AccountTableState{ctx.book.accounts};
    ctx.undo.push(std::move(step));
    ctx.state.markChanged();
    // The old book as it now is is the one the opening balances follow, from
    // the save that writes them.
    if (link) {
        ctx.carriedFrom = link;
    }
}
