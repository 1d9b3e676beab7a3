#include "gui/journal/insert_entry.h"

#include "gui/widgets/app_context.h"
#include "gui/widgets/journal_model.h"
#include "gui/widgets/prompts.h"
#include "journal/entry_insert.h"

bool InsertEntry(AppContext& context, JournalModel& journal, int replacedRow,
                 const EntryTexts& texts, const EntryCheck& check, int* placedRow) {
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
    const qsizetype at = replacedRow >= 1 ? journal.ReplaceRow(replacedRow, std::move(row))
                                          : journal.InsertRow(std::move(row));
    if (placedRow != nullptr) {
        *placedRow = int(at) + 1;
    }
    return true;
}

bool DeleteJournalRow(AppContext& context, JournalModel& journal, int position) {
    if (!journal.RemoveRow(position)) {
        return false;
    }
    context.state.markChanged();
    return true;
}
