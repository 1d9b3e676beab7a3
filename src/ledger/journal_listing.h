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

// The six columns of that listing (日付, 借方, 借方金額, 貸方, 貸方金額, 適用),
// for a listing that adds its own after them.
void AddJournalListingColumns(ReportTable* table);
