#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <cstdint>
#include <vector>

#include "book/book.h"
#include "book/currency.h"
#include "ledger/ledger_error.h"
#include "ledger/period_balances.h"

// Reading journal rows back for the computations: the one place that turns a
// row's date and amount texts into values and says which row was unreadable.
namespace ledger_detail {

// Dates as yyyymmdd numbers: they order as the dates do, year and month are
// key / 100, and reading one costs no calendar conversion. A null date is 0, below
// every date.
int DateKeyOf(const QDate& date);
QDate DateOfKey(int key);

// The row's date; false with *error naming the row (1-based) when it does not
// parse. Accepts exactly what ParseDateText accepts.
bool ReadEntryDateKey(const JournalEntry& row, qsizetype index, int* key, LedgerError* error);
// An amount text of row `index` (0-based); false with *error when it is no amount.
bool ReadEntryAmount(const QString& text, qsizetype index, Currency* amount, LedgerError* error);

// ReadEntryDateKey and ReadEntryAmount for texts that are not the journal's
// own (a row being checked, a search field). Journal rows carry their values
// already: ReadRowDateKey and friends below read them without parsing.
class DateReader {
  public:
    bool read(const JournalEntry& row, qsizetype index, int* key, LedgerError* error) {
        return ReadEntryDateKey(row, index, key, error);
    }
};

class AmountReader {
  public:
    bool read(const QString& text, qsizetype index, Currency* amount, LedgerError* error) {
        return ReadEntryAmount(text, index, amount, error);
    }
};

// Account name → position of the first account bearing it: the same answer as a
// walk of the table from the top, without the walk.
class AccountIndex {
  public:
    explicit AccountIndex(const std::vector<Account>& accounts);
    int find(const QString& name) const { return firstIndex_.value(name, -1); }

  private:
    QHash<QString, int> firstIndex_;
};

// Where one journal row posts, as found while the period balances are computed.
struct RowPosting {
    int debit = -1;   // first account named by the debit side, or -1
    int credit = -1;  // likewise for the credit side
    int dateKey = 0;
};

// Earliest and latest date keys of a journal pass; left as given when the
// journal is empty.
struct DateKeySpan {
    int earliest = 0;
    int latest = 0;
};

// ComputePeriodBalances that also records, for every journal row whatever its
// date, the accounts it names and its date (rows->size() == journal size), and
// widens *span by every row's date. rows and span may be nullptr.
bool ComputePeriodBalancesIndexed(const Book& book, const QDate& start, const QDate& end,
                                  PeriodBalanceTable* table, std::vector<RowPosting>* rows,
                                  LedgerError* error, DateKeySpan* span = nullptr);

}  // namespace ledger_detail

namespace ledger_detail {

// The journal's own reading of row i (0-based), with *error naming the row when
// its date or amount is unreadable: the same rules and messages as above,
// without reading the texts again.
bool ReadRowDateKey(const Journal& journal, qsizetype i, int* key, LedgerError* error);
bool ReadRowDebitAmount(const Journal& journal, qsizetype i, Currency* amount, LedgerError* error);
bool ReadRowCreditAmount(const Journal& journal, qsizetype i, Currency* amount, LedgerError* error);

// For each account name id of the journal, the position of the first account
// bearing that name, or -1.
std::vector<int> AccountsByNameId(const Book& book);

}  // namespace ledger_detail
