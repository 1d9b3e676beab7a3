#include "gui/journal/insert_entry.h"

#include "gui/widgets/app_context.h"
#include "gui/widgets/journal_model.h"
#include "gui/widgets/prompts.h"
#include "journal/entry_insert.h"

bool InsertEntry(AppContext& context, JournalModel& journal, int replacedRow,
                 const EntryTexts& texts, const EntryCheck& check, int* placedRow,
                 std::uint8_t taxCategory, bool closing) {
    context.state.markChanged();
    if (!check.ok) {
        context.prompts.inform(check.messages);
        return false;
    }
    if (replacedRow < 0 || size_t(replacedRow) > context.book.journal.size()) {
        return false;
    }
    // The journal rules build the row (date form, 優先番号) in a book of its
    // own; the model then moves it into place so the list follows the change.
    Book scratch;
    AppState scratchState;
    if (InsertEntryRow(scratch, scratchState, 0, texts, check) < 0 || scratch.journal.empty()) {
        return false;
    }
    JournalEntry row = std::move(scratch.journal.front());
    row.taxCategory = taxCategory;
    row.closing = closing;
    if (replacedRow >= 1) {
        // A correction: the entry keeps its permanent serial and its 伝票番号.
        row.serial = context.book.journal.serial(replacedRow - 1);
        row.voucher = context.book.journal.voucher(replacedRow - 1);
    } else {
        // An entry of its own is a voucher of one line, numbered as it is made.
        VoucherRegistry& vouchers = context.vouchers.registry;
        row.voucher = vouchers.addRow(vouchers.takeNumber());
    }
    const qsizetype at = replacedRow >= 1 ? journal.ReplaceRow(replacedRow, std::move(row))
                                          : journal.InsertRow(std::move(row));
    if (placedRow != nullptr) {
        *placedRow = int(at) + 1;
    }
    return true;
}

bool DeleteJournalRow(AppContext& context, JournalModel& journal, int position) {
    const int voucher = position >= 1 && size_t(position) <= context.book.journal.size()
                            ? context.book.journal.voucher(position - 1)
                            : 0;
    if (!journal.RemoveRow(position)) {
        return false;
    }
    // The voucher goes with its last row; its number stays given.
    if (voucher != 0 && RowsOfVoucher(context.book.journal, voucher).empty()) {
        context.vouchers.registry.remove(voucher);
    }
    context.state.markChanged();
    return true;
}
