// The main window's commands that open windows of other parts of the program.
// Each is connected to its menu item, toolbar button or button in Form1; the
// windows they open are added here as they come.
#include "gui/app/main_window.h"
#include "gui/reports/report_window.h"
#include "gui/widgets/composition.h"

#include "book/date_text.h"
#include "gui/accounts/account_list_window.h"
#include "gui/book/basic_info_window.h"
#include "gui/book/new_book_window.h"
#include "gui/book/previous_book_commands.h"
#include "gui/journal/entry_correction_window.h"
#include "gui/journal/import_window.h"
#include "gui/journal/tax_settlement_command.h"
#include "gui/journal/voucher_window.h"
#include "gui/reports/trend_chart_window.h"

// Menu item `new` (Ctrl+N): the new-book sequence.
void Form1::OnNewBook() {
    NewBookCommand(*this);
}

// Menu item `kiso` (Ctrl+B): the basic-information window, modal.
void Form1::OnBasicInfo() {
    OpenBasicInfo(*this);
}

// Menu item `kamoku` (Ctrl+K): the account list editor in its menu form, modal.
void Form1::OnAccountList() {
    OpenAccountList(*this);
}

// Menu item `hyouji` (Ctrl+P) and the toolbar's "表示・印刷・保存": the report
// window, beside the main window without blocking it.
// One window at a time: a second call brings the open one to the front.
void Form1::OnReportWindow() {
    Form12* window = nullptr;
    for (Form12* open : findChildren<Form12*>(Qt::FindDirectChildrenOnly)) {
        if (open->isVisible()) {  // a closed one is only waiting to be deleted
            window = open;
        }
    }
    if (!window) {
        window = new Form12(ctx_, this);
    }
    window->show();
    window->raise();
    window->activateWindow();
}

// Command6 and a double-click on the journal list: the correction window for
// the selected row.
void Form1::OnEditEntry() {
    CommitPendingComposition();
    OpenEntryCorrection(*this);
    RefreshUndoActions();
}

void Form1::OnVoucherWindow() {
    CommitPendingComposition();
    OpenNewVoucher(*this);
    RefreshUndoActions();
}

// Menu item shouhizeiKessan: the year's consumption tax as a 振替伝票 to confirm.
void Form1::OnChoosePreviousBook() {
    ChoosePreviousBookCommand(*this);
}

void Form1::OnUpdateOpeningBalances() {
    UpdateOpeningBalancesCommand(*this);
    RefreshUndoActions();
}

void Form1::OnTaxSettlement() {
    CommitPendingComposition();
    OfferTaxSettlementVoucher(*this);
    RefreshUndoActions();
}

// Menu item torikomi: a statement file into the journal through Form17.
void Form1::OnImportStatement() {
    CommitPendingComposition();
    OpenImportWindow(*this);
    RefreshUndoActions();
}

// Menu item trendChart: the chart of the fiscal year of the latest entry.
void Form1::OnTrendChart() {
    TrendChartWindow::Open(ctx_, ReportRequest::All, OpenEndDate(), this);
}
