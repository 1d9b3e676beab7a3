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

// One journal row as one account's ledger reads it. The all-accounts batch
// copies these out of the journal in one pass, account by account, so that each
// ledger reads its rows side by side instead of from all over the journal.
struct AccountRow {
    Currency debit;  // the amounts' values, when valid (Journal::debitValue)
    Currency credit;
    qsizetype index = 0;  // the row's position in the journal
    int dateKey = 0;
    std::uint32_t date = 0;  // ids into the journal's pools
    std::uint32_t debitAccount = 0;
    std::uint32_t creditAccount = 0;
    std::uint32_t description = 0;
    bool onDebit = false;  // the account is on the debit side
    bool onCredit = false;
    bool debitValid = false;
    bool creditValid = false;
};
// Row i of the journal, dated `dateKey`, for an account on the sides given.
AccountRow AccountRowOf(const Journal& journal, qsizetype i, int dateKey, bool onDebit,
                        bool onCredit);

// What the ledger walk needs besides the book and the request, so that one
// account's ledger and the all-accounts batch share every line of it.
struct LedgerSource {
    int account = -1;  // first account named like the target, or -1
    // Brought-forward figures: balances over [1900/01/01, startDate − 1].
    const PeriodBalanceTable* broughtForward = nullptr;
    // The account's rows dated in the period, in journal order; nullptr walks
    // the whole journal.
    const AccountRow* rows = nullptr;
    qsizetype rowCount = 0;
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
