#pragma once

#include <QHash>
#include <QString>
#include <QtGlobal>
#include <cstdint>
#include <vector>

#include "book/book.h"
#include "ledger/journal_reading.h"
#include "ledger/ledger_row_sink.h"
#include "ledger/period_balances.h"
#include "ledger/report_request.h"
#include "ledger/report_table.h"

namespace ledger_detail {

// "yyyy/mm/dd" texts of date keys, formatted once: the month-section rows of
// every account's ledger name the same first and last days.
class DateTextCache {
  public:
    QString text(int dateKey);

  private:
    QHash<int, QString> texts_;
};

// What the ledger walk needs besides the book and the request, so that one
// account's ledger and the all-accounts batch share every line of it.
struct LedgerSource {
    int account = -1;  // first account named like the target, or -1
    // Brought-forward figures: balances over [1900/01/01, startDate − 1].
    const PeriodBalanceTable* broughtForward = nullptr;
    // Journal rows to walk, in journal order; nullptr walks the whole journal.
    const qsizetype* rows = nullptr;
    qsizetype rowCount = 0;
    // Dates and accounts of every journal row, when already read; else parsed.
    const std::vector<RowPosting>* postings = nullptr;
    // Month-section dates of a ReportTable, kept from one account's ledger to
    // the next.
    DateTextCache* dateTexts = nullptr;
};

bool WriteGeneralLedger(const Book& book, const ReportRequest& request, const LedgerSource& source,
                        LedgerRowSink* sink, std::uint8_t* result, LedgerError* error);
// The same rows as texts into `table` (dates through source.dateTexts when set).
bool WriteGeneralLedger(const Book& book, const ReportRequest& request, const LedgerSource& source,
                        ReportTable* table, std::uint8_t* result, LedgerError* error);

}  // namespace ledger_detail
