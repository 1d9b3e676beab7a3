#pragma once

#include <QDate>

#include "book/book.h"
#include "book/typed_input.h"

// What a short date typed into an entry field is completed from: the fiscal
// year (by the book's 決算期) that holds the journal's last entry, or today
// when the journal is empty, and that last entry's date.
DateCompletion EntryDateCompletion(const Book& book, const QDate& today);
