#pragma once

#include <QString>

// What a computation could not do. Journal rows that do not parse can only come
// from a damaged book file; a computation that meets one stops and says which
// row and which text, instead of printing figures that leave the row out.
struct LedgerError {
    enum class Kind { None, BadDate, BadAmount, Overflow, Refused } kind = Kind::None;
    int journalRow = 0;  // 1-based position of the offending journal row
    QString account;     // the account (or total) whose balance left the range
    QString text;        // the date or amount text that did not parse; Refused: the message

    // The message for the user, in the program's language; empty for None.
    QString message() const;
    explicit operator bool() const { return kind != Kind::None; }

    static LedgerError BadDate(int journalRow, const QString& text);
    static LedgerError BadAmount(int journalRow, const QString& text);
    static LedgerError Overflow(const QString& account);
    // A report that cannot be made from this book, with the reason.
    static LedgerError Refused(const QString& message);
};
