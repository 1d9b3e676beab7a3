#pragma once

#include <QString>

#include "book/book.h"
#include "book/book_file.h"

class FileReplacement;

namespace book_file {

// Writes the book's records into `file` from its start: the header, the
// accounts, the journal, and wherever the book writes nothing (records 2-10,
// unused account records, records past the journal) the old file's bytes read
// through `oldFd` (-1: there was none) as far as its `oldSize` reaches, zero
// bytes past that. Records go through one buffer that is never cleared, as the
// layout's spare fields require. Empty on success, else what went wrong.
QString WriteBookRecords(const Book& book, FileReplacement* file, int oldFd, qint64 oldSize);

}  // namespace book_file
