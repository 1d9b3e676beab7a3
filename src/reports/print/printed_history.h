#pragma once

#include <QDate>
#include <QString>
#include <vector>

#include "companion/history_query.h"
#include "reports/print/print_support.h"

class PageDevice;
struct Book;

// The fields of a journal entry in the order the history lists them.
enum class HistoryField {
    Date,
    DebitAccount,
    DebitAmount,
    CreditAccount,
    CreditAmount,
    Description
};
inline constexpr int kHistoryFieldCount = 6;

// Which fields a correction changed (all false for an addition, a deletion or
// a registration, which have one side only).
std::vector<bool> ChangedFields(const HistoryChange& change);

// Of a voucher's correction: which fields of line `line` (0-based) of the
// side before (or after) differ from the same line on the other side; all
// false for a line the other side does not have, an addition or a deletion.
std::vector<bool> ChangedLineFields(const HistoryChange& change, bool after, size_t line);

// The changed fields of every row BuildHistoryTable makes of `changes`, in
// its order: both sides of an entry's change, every line of a voucher's.
std::vector<std::vector<bool>> ChangedFieldsByRow(const std::vector<HistoryChange>& changes);

// The conditions of `filter` in words, for the heading of a printed history:
// 「すべての変更」 when it has none.
QString HistoryFilterText(const HistoryFilter& filter);

// The changes on ruled landscape A4 pages, as an inspector reads them: the
// title, the company, the day of printing and the conditions the list was
// made with on every page (「（続き）」 after the first), the column headings
// again on every page, one change's rows before and after it kept together on
// a page, and the number of changes at the end. Every cell holds its text at
// one size: a text wider than its column breaks into lines and its row grows.
// A field a correction changed is underlined in both rows.
PrintResult PrintHistory(PageDevice& device, const Book& book,
                         const std::vector<HistoryChange>& changes, const HistoryFilter& filter,
                         const QDate& printedOn);
