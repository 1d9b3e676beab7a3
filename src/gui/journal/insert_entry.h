#pragma once

#include <cstdint>

#include "journal/entry_check.h"

struct AppContext;
class JournalModel;

// InsertEntry: with a failed check, shows all its messages in one box (no
// icon, OK) and writes nothing; otherwise removes row `replacedRow` (1-based;
// 0 for a new entry) and puts the new row at its place in the journal, which
// the list shows at once; a replaced row whose 優先番号 stays the same keeps
// its place. Henkou becomes 1 either way. True when a row was written; its
// 1-based position then goes to *placedRow when given. The row carries
// `taxCategory` as its own 税区分 (JournalEntry::taxCategory; 0: none) and
// the 決算整理 mark `closing`.
bool InsertEntry(AppContext& context, JournalModel& journal, int replacedRow,
                 const EntryTexts& texts, const EntryCheck& check, int* placedRow = nullptr,
                 std::uint8_t taxCategory = 0, bool closing = false);

// Deletes journal entry `position` (1-based) so that the list follows, and
// raises Henkou; false when there is no such row.
bool DeleteJournalRow(AppContext& context, JournalModel& journal, int position);
