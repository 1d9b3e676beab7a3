#pragma once

#include <QDate>

#include "book/book.h"
#include "ledger/ledger_error.h"
#include "ledger/report_table.h"

// 仕訳帳: the journal rows dated in [start, end] (both inclusive), their texts
// copied as stored. Appends to a table without columns and rows; false with
// *error when a row's date does not parse.
bool BuildJournalListing(const Book& book, const QDate& start, const QDate& end, ReportTable* table,
                         LedgerError* error);
