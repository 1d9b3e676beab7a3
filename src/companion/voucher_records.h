#pragma once

#include <QDateTime>
#include <QString>
#include <map>
#include <vector>

#include "book/book.h"
#include "companion/companion_store.h"
#include "journal/voucher_registry.h"

// The vouchers module of the companion file: which rows (by permanent serial)
// form which voucher, the lines of each voucher as they were entered, and its
// 伝票番号. The book file holds the rows as ordinary entries, so every figure
// stands without this; it only tells which rows belong together and under
// which number. A book is one fiscal year: its numbers run from 1 and are
// never given twice, also after a voucher was deleted.

// What the companion held for this book as of the last load or save, to write
// only what changed.
struct VoucherCompanionState {
    QString path;                          // the companion file; empty: nothing loaded or saved
    std::vector<int> numberBySerial;       // 伝票番号 of each serial's row; 0: none
    std::map<int, Voucher> linesByNumber;  // lines kept, by 伝票番号
    int lastNumber = 0;                    // the series as stored
    // The companion's vouchers could not be read when the book was opened:
    // the numbers given since may repeat stored ones, so nothing is written
    // over what it holds until the book is opened again.
    bool unreadable = false;
};

// The vouchers of the open book: the registry its rows point into, and what
// the companion held of them.
struct BookVouchers {
    VoucherRegistry registry;
    VoucherCompanionState saved;
    void clear() {
        registry.clear();
        saved = VoucherCompanionState{};
    }
};

struct VoucherLoadResult {
    bool ok = true;
    CompanionProblem problem = CompanionProblem::None;
    int unmatched = 0;  // vouchers whose rows no longer match their lines
    int numbered = 0;   // rows the companion knew nothing of, numbered now
    QString message;    // for the user; empty when there is nothing to tell
};

// Gives every row of `book` its voucher in `registry` (cleared first) from the
// companion beside `bookPath`: the rows of one recorded voucher share its id;
// a voucher whose rows are no longer what its lines post is marked unmatched
// (its rows are shown as they are); rows the companion does not know (no
// serial, a lost companion, a book written by another program) become
// vouchers of one row with the next numbers. Reads only; never fails the
// open: what it could not read is in the result.
VoucherLoadResult LoadVoucherRecords(const QString& bookPath, Book& book, VoucherRegistry& registry,
                                     VoucherCompanionState& state);

// Numbers the rows that carry no voucher (new rows, rows of a book without a
// companion) as vouchers of one row, in journal order. Returns how many.
int NumberLooseRows(Book& book, VoucherRegistry& registry);

struct VoucherSaveResult {
    bool ok = true;
    CompanionProblem problem = CompanionProblem::None;
    QString message;
};

// Writes the vouchers of `book` into the companion beside `bookPath`, in one
// transaction: the rows by their serials (given by the history just before),
// the lines kept, the last number given. Rows without a serial are left out
// (the history did not record them). Only what changed since `state` is
// written, unless the companion is another file than last time.
// What vouchers entered as such were added, corrected or deleted since is
// recorded at `now` with all their lines before and after (voucher_history.h).
VoucherSaveResult SaveVoucherRecords(const QString& bookPath, const Book& book,
                                     const VoucherRegistry& registry, VoucherCompanionState& state,
                                     const QDateTime& now = QDateTime::currentDateTime());

// The 伝票番号 the companion beside `bookPath` holds, by serial (0: none),
// reading only; empty without a companion or when it cannot be read.
std::vector<int> StoredVoucherNumbers(const QString& bookPath);

// The note shown with the rows of an unmatched voucher.
QString UnmatchedVoucherNote();

// The module's schema, for the store's migrations.
const CompanionModule& VoucherModule();
