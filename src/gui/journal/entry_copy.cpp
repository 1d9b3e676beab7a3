#include "gui/journal/entry_copy.h"

#include <QLineEdit>

#include "gui/journal/voucher_window.h"
#include "gui/widgets/app_context.h"
#include "gui/widgets/main_window_link.h"
#include "gui/widgets/prompts.h"
#include "journal/voucher_posting.h"
#include "journal/voucher_registry.h"

std::optional<Voucher> VoucherOfRow(MainWindowLink& main, int position) {
    AppContext& ctx = main.context();
    if (position < 1 || size_t(position) > ctx.book.journal.size()) {
        return std::nullopt;
    }
    const int id = ctx.book.journal.voucher(position - 1);
    const VoucherRegistry& registry = ctx.vouchers.registry;
    const VoucherRecord* record = registry.find(id);
    if (record == nullptr || registry.isUnmatched(id) || record->entered.lines.size() < 2) {
        return std::nullopt;
    }
    return VoucherForEditing(ctx.book, registry, id);
}

void OpenVoucherFilledWith(MainWindowLink& main, const Voucher& voucher) {
    VoucherWindow window(main, 0, &main.OwnerWidget());
    Voucher copy = voucher;
    copy.date.clear();
    window.SetVoucher(copy);
    window.Text1->setFocus();
    main.context().prompts.exec(window);
}
