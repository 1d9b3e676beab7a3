#pragma once

#include <cstdint>
#include <vector>

#include "book/book.h"
#include "ledger/general_ledger_rows.h"
#include "ledger/journal_reading.h"
#include "ledger/ledger_error.h"
#include "ledger/ledger_row_sink.h"
#include "ledger/period_balances.h"
#include "ledger/report_request.h"
#include "ledger/report_table.h"

// The 全勘定科目 run: the general ledger of every account for one request, at
// about the cost of one journal pass for all of them together. The journal is
// read once (dates, the accounts each row names, every brought-forward balance)
// and each account's rows copied out side by side; each Build then walks only
// its account's rows. Build(i) appends exactly what
// BuildGeneralLedger appends for a request whose target is account i's name.
// The book must not change while the batch is in use.
class AllLedgersBatch {
  public:
    AllLedgersBatch(const Book& book, const ReportRequest& request);

    // False when the journal could not be read; every Build then fails with error().
    bool ok() const { return !error_; }
    const LedgerError& error() const { return error_; }
    int accountCount() const { return int(book_.accounts.size()); }

    // The ledger of account `accountIndex` (0-based, account-table order) into a
    // table without columns and rows; *result as BuildGeneralLedger's.
    bool Build(int accountIndex, ReportTable* table, std::uint8_t* result, LedgerError* error);
    // The same rows handed to `sink` as they come, for outputs that render them
    // at once. After a failure the sink may have taken some of the account's rows.
    bool Build(int accountIndex, LedgerRowSink* sink, std::uint8_t* result, LedgerError* error);

  private:
    // Build into a table or a sink.
    template <typename Out>
    bool BuildInto(int accountIndex, Out* out, std::uint8_t* result, LedgerError* error);

    const Book& book_;
    ReportRequest request_;
    LedgerError error_;
    PeriodBalanceTable broughtForward_;
    ledger_detail::DateTextCache dateTexts_;
    std::vector<int> firstIndex_;  // per account: first with its name
    // Rows naming the account of first index a: rows_[rowStart_[a] .. rowStart_[a + 1]).
    std::vector<qsizetype> rowStart_;
    std::vector<ledger_detail::AccountRow> rows_;
};
