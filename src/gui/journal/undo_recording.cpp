#include "gui/journal/undo_recording.h"

#include "gui/widgets/app_context.h"

VoucherState VoucherOfRowNow(const AppContext& context, int position) {
    const Journal& journal = context.book.journal;
    if (position < 1 || size_t(position) > journal.size()) {
        return {};
    }
    return CaptureRow(context.book, context.vouchers.registry, position - 1);
}

void RecordEntryStep(AppContext& context, const QString& kind, std::vector<VoucherState> before,
                     int afterVoucher, int afterRow) {
    UndoStep step;
    if (afterVoucher != 0) {
        step.after.push_back(CaptureVoucher(context.book, context.vouchers.registry, afterVoucher));
    } else if (afterRow >= 1 && size_t(afterRow) <= context.book.journal.size()) {
        step.after.push_back(CaptureRow(context.book, context.vouchers.registry, afterRow - 1));
    }
    step.before = std::move(before);
    const std::vector<VoucherState>& named = step.after.empty() ? step.before : step.after;
    if (named.empty() || named.front().rows.empty()) {
        return;  // nothing changed that could be taken back
    }
    step.what = DescribeEntryStep(kind, named.front().rows.front());
    context.undo.push(std::move(step));
}
