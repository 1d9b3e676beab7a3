// Commands of Form1 that belong to the shell itself: toolbar dispatch, the file
// commands, printer set-up, options and about.
#include <QPrinter>

#include "gui/app/about_window.h"
#include "gui/app/main_window.h"
#include "gui/app/options_window.h"
#include "gui/book/book_commands.h"
#include "gui/reports/history_window.h"
#include "gui/widgets/app_context.h"
#include "gui/widgets/printer_setup.h"
#include "gui/widgets/prompts.h"

void Form1::OnToolbarButton(const QString& key) {
    if (key == u"上書き保存") {
        OnOverwriteSave();
    } else if (key == u"ファイルを開く") {
        OnOpen();
    } else if (key == u"表示・印刷・保存") {
        OnReportWindow();
    } else if (key == u"振替伝票") {
        OnVoucherWindow();
    }
    // A button with any other key does nothing.
}

void Form1::OnOpen() {
    OpenBookCommand(*this);
}
void Form1::OnOverwriteSave() {
    OverwriteSaveCommand(*this);
}
void Form1::OnSaveAs() {
    SaveAsCommand(*this);
}
void Form1::OnRestoreBackup() {
    RestoreBackupCommand(*this);
}
void Form1::OnPrinterSetup() {
    RunPrinterSetup(ctx_);
}

void Form1::OnOptions() {
    Form5 window(ctx_, this);
    ctx_.prompts.exec(window);
}

void Form1::OnAbout() {
    frmAbout window(this);
    ctx_.prompts.exec(window);
}

void Form1::OnHistoryWindow() {
    frmHistory window(ctx_, std::nullopt, this);
    ctx_.prompts.exec(window);
}

void Form1::OnEntryHistory() {
    const int row = SelectedJournalRow();
    if (row < 1) {
        return;
    }
    const int serial = ctx_.book.journal.serial(row - 1);
    if (serial == 0) {
        ctx_.prompts.inform(QStringLiteral(
            "この仕訳はまだ保存されていないため、訂正・削除履歴に記録されていません。"));
        return;
    }
    frmHistory window(ctx_, serial, this);
    ctx_.prompts.exec(window);
}
