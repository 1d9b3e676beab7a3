#pragma once

#include <cstdint>

#include "book/book.h"
#include "ledger/ledger_error.h"
#include "ledger/report_request.h"
#include "ledger/report_table.h"

// 総勘定元帳 of the account named request.target over [startDate, endDate]: the
// opening line, one line per posting with the running balance, carry-forward lines
// at every change of month and, with request.carryForward, the closing
// carry-forward of the period. Appends to a table without columns and rows.
// Every total line is the sum of its columns since the previous one, also for a
// balance against the account's nature (a contra account, cash overdrawn): the
// columns carry positive amounts, while 残高 is the running balance with its
// sign and ends on the account's balance at endDate.
// *result is 1 when the account has postings in the period, a balance brought
// forward, or request.printIdle is set; else 0. Returns false with *error when a
// journal row does not parse or a figure leaves the currency range.
bool BuildGeneralLedger(const Book& book, const ReportRequest& request, ReportTable* table,
                        std::uint8_t* result, LedgerError* error);
