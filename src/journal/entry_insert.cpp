/*
 * Writes checked entries into the journal and removes rows by 1-based position. A correction is an
 * erase followed by an ordinary insert, so a row whose date or debit account changed moves to the
 * place its new key gives it.
 */
#include "journal/entry_insert.h"

#include <optional>

#include "book/date_text.h"

qsizetype InsertEntryRow(Book& book, AppState& state, int replacedRow, const EntryTexts& texts,
                         const EntryCheck& check) {
    state.markChanged();
    if (!check.ok) {
        return -1;
    }
    // Both are checked before anything is removed, so a refused call leaves the
    // journal as it was.
    const std::optional<QDate> date = ParseDateText(texts.date);
    // Zero passes as a new entry; with 3 rows, 1 to 3 name a row to replace and 4 is refused.
    if (!date || replacedRow < 0 || replacedRow > qsizetype(book.journal.size())) {
        return -1;
    }
    if (replacedRow >= 1) {
        book.journal.erase(book.journal.begin() + (replacedRow - 1));
    }
    JournalEntry row;
    row.date = FormatDate(*date);
    row.debitAccount = texts.debitAccount;
    row.debitAmount = texts.debitAmount;
    row.creditAccount = texts.creditAccount;
    row.creditAmount = texts.creditAmount;
    row.description = texts.description;
    // Date 2024/04/05 with debit code 1234 gives 20240405123; a code shorter than three characters
    // goes in whole.
    row.priorityKey = FormatDateKey(*date) + check.debitCode.left(3);
    return book.insertEntry(std::move(row));
}

bool DeleteEntry(Book& book, AppState& state, int position) {
    if (position < 1 || position > qsizetype(book.journal.size())) {
        return false;
    }
    book.journal.erase(book.journal.begin() + (position - 1));
    state.markChanged();
    return true;
}
