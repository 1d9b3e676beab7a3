#pragma once

#include <QHash>
#include <QString>
#include <vector>

#include "book/book.h"
#include "ledger/tax_return.h"
#include "ledger/tax_summary.h"

// What the consumption-tax reports read beside the book: each account's
// default 税区分, each entry's own (by its permanent serial) and the return's
// settings. Plain data with no reference into a book, so that a report made
// again later classes the book as it is then.
struct TaxReportInputs {
    AccountTaxDefaults accountDefaults;
    QHash<int, AccountTaxDefault> entryBySerial;
    TaxReturnSettings settings;
    // The serial of each journal row, for a book read without its history
    // (the command line); empty: the rows' own serials.
    std::vector<int> serialOfRow;
    // A row's own category is the one it carries (JournalEntry::taxCategory)
    // before any record. With the records placed on the rows (the book of the
    // window and of torivo-book), a row carrying none has none: entryBySerial
    // then only gives the 事業区分 of rows still in their recorded category.
    bool recordsPlaced = false;
    // Not empty: the records cannot be used (a code this program does not
    // know), and every tax report is refused with this message.
    QString refusal;
};

// Classes a row by its own category when it has one (the one it carries,
// else its record), else by its accounts' defaults; the side is always the one its accounts give.
// Keeps a reference to `book`, which must outlive it and not change while it is used.
TaxRowClassifier TaxInputsClassifier(const Book& book, const TaxReportInputs& inputs);
