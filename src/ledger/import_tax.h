#pragma once

#include <QString>
#include <cstdint>

#include "book/book.h"
#include "journal/statement_match.h"

// The 税区分 imported lines carry onto the rows they write: a rule's category
// (its code or its name, as a profile file writes it) or the one chosen in the
// import window, as the row's own mark, which the save records beside the book.

// The row mark of a 税区分 written as its code or its name; none for an empty
// text or one that names no category.
std::uint8_t ImportTaxMark(const QString& written);

// Each entry's own 税区分 from the line it was made of.
void MarkImportedEntries(const ImportPreview& preview, ImportEntries& entries);

// The rows of split voucher `id` (PostVoucher's) that book the line's counter
// account take the line's 税区分; the fee's row (the fee account's, which may
// also hold part of the counter account's amount) keeps its accounts' default.
void MarkImportedVoucher(Book& book, int id, const ImportLine& line);
