#include "gui/journal/tax_settlement_command.h"

#include <QLineEdit>

#include "accounts/tax_accounts.h"
#include "book/amount_text.h"
#include "book/date_text.h"
#include "companion/tax_records.h"
#include "gui/journal/voucher_window.h"
#include "gui/widgets/app_context.h"
#include "gui/widgets/main_window_link.h"
#include "gui/widgets/prompts.h"
#include "ledger/tax_settlement_voucher.h"

namespace {

using Icon = Prompts::Icon;

QString Refused(const QString& reason) {
    return QStringLiteral("消費税の決算仕訳を作れませんでした。\r\n") + reason;
}

// Adds the accounts after asking, as one step of 元に戻す; false when the
// user declines.
bool AddMissingAccounts(MainWindowLink& main, const QStringList& names) {
    AppContext& ctx = main.context();
    const std::vector<Account> accounts = MissingTaxAccounts(ctx.book, names);
    if (accounts.empty()) {
        return true;
    }
    QStringList listed;
    for (const Account& a : accounts) {
        listed.append(
            QStringLiteral("%1（%2・%3、コード %4）").arg(a.name, a.class1, a.class2, a.code));
    }
    const QString question =
        QStringLiteral("この仕訳に使う次の勘定科目がないため、追加します。\r\n\r\n") +
        listed.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n\r\n追加して仕訳を作りますか？");
    if (ctx.prompts.message(question, Icon::Question, Prompts::Buttons::YesNo,
                            Prompts::Answer::Yes) != Prompts::Answer::Yes) {
        return false;
    }
    UndoStep step;
    step.what = QStringLiteral("勘定科目の追加（消費税の決算仕訳）");
    step.accountsBefore = AccountTableState{ctx.book.accounts};
    AddAccountsInCodeOrder(ctx.book, accounts);
    step.accountsAfter = AccountTableState{ctx.book.accounts};
    ctx.undo.push(std::move(step));
    ctx.state.markChanged();
    main.RefillAccountBoxes();
    return true;
}

}  // namespace

void OfferTaxSettlementVoucher(MainWindowLink& main) {
    AppContext& ctx = main.context();
    const TaxReportInputs inputs = TaxReportInputsOf(ctx.book, ctx.tax);
    const TaxSettlementOffer offer = OfferTaxSettlement(ctx.book, inputs, ctx.tax.accounting);
    if (!offer.ok) {
        ctx.prompts.inform(Refused(offer.refusal), Icon::Error);
        return;
    }
    if (offer.voucher.lines.empty()) {
        ctx.prompts.inform(
            QStringLiteral("%1から%2までの消費税は、納付も還付もなく、仕訳はありません。")
                .arg(FormatDate(offer.start), FormatDate(offer.end)));
        return;
    }
    if (offer.alreadyBooked > 0 &&
        ctx.prompts.message(
            QStringLiteral("%1に「%2」の仕訳がすでにあります。もう一度作ると税額が二重に"
                           "計上されます。\r\n\r\nそれでも作りますか？")
                .arg(FormatDate(offer.end), TaxSettlementDescription()),
            Icon::Question, Prompts::Buttons::YesNo, Prompts::Answer::No) != Prompts::Answer::Yes) {
        return;
    }
    if (!AddMissingAccounts(main, offer.missingAccounts)) {
        return;
    }
    VoucherWindow window(main, 0, &main.OwnerWidget());
    window.SetVoucher(offer.voucher);
    window.setWindowTitle(window.windowTitle() +
                          QStringLiteral("（消費税の決算仕訳 %1〜%2）")
                              .arg(FormatDate(offer.start), FormatDate(offer.end)));
    window.Text1->setFocus();
    ctx.prompts.exec(window);
}
