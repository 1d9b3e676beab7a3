#pragma once

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

#include "book/book.h"
#include "book/currency.h"

// A 振替伝票: one date and several lines, each with a debit side, a credit side
// or both. The book file knows only one-debit/one-credit rows, so a voucher is
// stored as such rows (SplitVoucher); any reader of the file sums them right,
// and what made them one voucher is kept beside the book.

struct VoucherLine {
    QString debitAccount;   // empty: the line has no debit side
    QString debitAmount;    // as typed
    QString creditAccount;  // empty: no credit side
    QString creditAmount;
    QString description;  // 適用
};

struct Voucher {
    QString date;  // as typed; the check reads it with ParseDateText
    std::vector<VoucherLine> lines;
    // Marked 決算整理: every row it posts carries the mark (the rows hold it;
    // the lines kept beside the book do not).
    bool closing = false;
};

struct VoucherCheck {
    bool ok = false;
    QString messages;  // every failed rule's message, each followed by "\r\n"
    Currency debitTotal;
    Currency creditTotal;
    QDate date;
    QString debitCode;  // code of the first debit line's account: the rows' 優先番号 suffix
};

// Checks a voucher against the account table and the date and number rules:
// a date, at least one line, every side that is begun both named and given a
// positive amount, known accounts, every line a 適用, equal totals. Lines with
// nothing in them are ignored. Changes nothing.
VoucherCheck ValidateVoucher(const Book& book, const Voucher& voucher);

// The totals' difference as the check names it: 「貸借の合計が一致しません（差額 N）。」
QString TotalsDifferMessage(Currency difference);

// One row the voucher posts, and the voucher lines it pairs (0-based indices
// into Voucher::lines).
struct VoucherRow {
    JournalEntry entry;
    int debitLine = -1;
    int creditLine = -1;
};

// The rows of a checked voucher (check.ok), pairing its debit and credit sides
// in order: take the first open debit and credit side, post the smaller amount,
// carry the rest. m debit and n credit sides give at most m + n - 1 rows. Every
// row has the voucher's date and one 優先番号 (date + the first debit account's
// code) so that the rows stay together; each takes the 適用 of the later of its
// two lines (the line it begins), or of the other when that one is empty.
std::vector<VoucherRow> SplitVoucher(const Voucher& voucher, const VoucherCheck& check);

// The amount text a row gets: "#,##0" for whole amounts, the exact decimal
// (no grouping) where there is a fraction, so that no value is rounded away.
QString VoucherAmountText(Currency amount);
