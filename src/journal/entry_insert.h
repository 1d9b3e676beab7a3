#pragma once

#include <QtGlobal>

#include "book/app_state.h"
#include "book/book.h"
#include "journal/entry_check.h"

// The journal work of an add or a correction; the message box for a failed
// check is the caller's. When check.ok: removes row `replacedRow` (1-based; 0 = a
// new entry), builds the row (date rewritten "yyyy/mm/dd", the five other texts
// unchanged, 優先番号 = "yyyymmdd" + the first three characters of the debit
// code) and puts it after the rows with the same or a smaller key. Returns the
// new row's 0-based index, or -1 when nothing was written (failed check, or a
// replaced row that does not exist). Marks the book changed in every case, also
// when nothing was written.
qsizetype InsertEntryRow(Book& book, AppState& state, int replacedRow, const EntryTexts& texts,
                         const EntryCheck& check);

// Removes the row at 1-based `position` and marks the book changed; false when
// there is no such row.
bool DeleteEntry(Book& book, AppState& state, int position);
