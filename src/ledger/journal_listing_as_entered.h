#pragma once

#include <QDate>
#include <QString>

#include "book/book.h"
#include "journal/voucher_registry.h"
#include "ledger/ledger_error.h"
#include "ledger/report_table.h"

// 仕訳帳 of vouchers: the journal rows dated in [start, end] (both inclusive)
// as BuildJournalListing lists them, with each row's 伝票番号, except that a
// voucher entered as such shows its lines as they were entered (one listed row
// a line, 行 its 1-based place) instead of the rows that pair them. A voucher
// whose rows are no longer what its lines post (changed by another program, or
// row by row) shows its rows as they are, each with the note, so every figure
// listed is the rows' own: the debit and credit columns always sum to what the
// rows of the period sum to.
//
// Columns: 日付, 借方, 借方金額, 貸方, 貸方金額, 適用 (as BuildJournalListing),
// then 伝票番号, 行, 注記; `withSerials` puts 連番 (the row's permanent serial,
// empty on a voucher's line: a line is no row) after 伝票番号. Appends to a
// table without columns and rows; false with *error when a row's date does
// not parse.
bool BuildJournalListingAsEntered(const Book& book, const QDate& start, const QDate& end,
                                  const VoucherRegistry& vouchers, ReportTable* table,
                                  LedgerError* error, bool withSerials = false);

// The 注記 of each row of a voucher shown as its rows because they no longer
// match its lines.
QString UnmatchedVoucherListingNote();

// The column of `table` headed `header`, or -1 (the outputs find the voucher
// columns by name: the command line puts its own columns among them).
int ListingColumnNamed(const ReportTable& table, const QString& header);
