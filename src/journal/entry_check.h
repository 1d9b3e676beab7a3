#pragma once

#include <QString>

#include "book/book.h"

// The six texts of a journal entry exactly as they stand in the entry fields.
struct EntryTexts {
    QString date, debitAccount, debitAmount, creditAccount, creditAmount, description;
};

struct EntryCheck {
    bool ok = false;
    QString messages;   // every failed rule's message, each followed by "\r\n"
    QString debitCode;  // code of the first account named like the debit text; "" if none
};

// Checks an entry against the account table and the date and number rules. Every
// rule runs, so one message box can list all that is wrong, in rule order.
// Changes nothing.
EntryCheck ValidateEntry(const Book& book, const EntryTexts& texts);
