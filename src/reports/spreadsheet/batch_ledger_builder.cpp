/*
 * Adapts the all-accounts batch to the callback that is asked for one account at a time; copies of
 * the callback share one batch, whose own error is reported before any account is built.
 */
#include "reports/spreadsheet/spreadsheet_output.h"

#include "ledger/all_ledgers.h"

AccountLedgerBuilder BatchLedgerBuilder(const Book& book, const ReportRequest& request) {
    auto batch = std::make_shared<AllLedgersBatch>(book, request);
    return [batch](int accountIndex, ReportTable* table, std::uint8_t* result, QString* error) {
        if (!batch->ok()) {
            *error = batch->error().message();
            return false;
        }
        LedgerError ledgerError;
        if (!batch->Build(accountIndex, table, result, &ledgerError)) {
            *error = ledgerError.message();
            return false;
        }
        return true;
    };
}
