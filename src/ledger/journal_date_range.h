#pragma once

#include <QDate>
#include <utility>

#include "book/book.h"

// The earliest and the latest journal date. Starts from (9999/12/31, 1899/12/30),
// which is what an empty journal gives; rows whose date does not parse are passed
// over (the computations that call this have read every date before).
std::pair<QDate, QDate> JournalDateRange(const Book& book);
