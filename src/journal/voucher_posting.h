#pragma once

#include <functional>
#include <vector>

#include "book/book.h"
#include "journal/voucher.h"
#include "journal/voucher_registry.h"

// Posting a voucher into the journal, correcting it and deleting it, always as
// a unit: all its rows go in, are replaced or come out together. The window
// and the command line both post through these, so a voucher reaches the book
// the same way from either.

// How rows enter and leave the journal: the window's list must follow every
// change, so it passes its own; by default the book is changed directly.
// Rows go in and out in blocks, so that a large journal moves its rows once.
struct JournalEdits {
    // Removes `count` rows from row `first` (0-based).
    std::function<void(qsizetype first, qsizetype count)> remove;
    // Puts `entries` from `index` (0-based) on, which keeps the journal's order.
    std::function<void(qsizetype index, const std::vector<JournalEntry>& entries)> insert;
};
JournalEdits DirectEdits(Book& book);

struct VoucherPosting {
    int id = 0;              // the voucher's id in the registry
    int number = 0;          // its 伝票番号
    qsizetype firstRow = 0;  // 0-based index of its first row
    qsizetype rowCount = 0;
};

// Posts a checked voucher (check.ok; ValidateVoucher of the same book). With
// `id` 0 it is a new voucher and takes the next number. With the id of a
// voucher in the registry, that voucher's rows are replaced by the new ones:
// it keeps its number, its rows keep their permanent serials in order (the
// history sees them corrected; rows more or fewer than before are added or
// deleted), and when its 優先番号 stays the same it keeps its place.
VoucherPosting PostVoucher(Book& book, VoucherRegistry& registry, int id, const Voucher& voucher,
                           const VoucherCheck& check, const JournalEdits& edits);

// Removes every row of voucher `id` and the voucher; its number stays given.
// Returns how many rows were removed.
qsizetype DeleteVoucher(Book& book, VoucherRegistry& registry, int id, const JournalEdits& edits);

// The voucher as the window shows it for correction: its lines as entered when
// they still are what its rows post, else its rows as lines (one per row).
Voucher VoucherForEditing(const Book& book, const VoucherRegistry& registry, int id);
