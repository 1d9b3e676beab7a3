#pragma once

#include <QDate>
#include <QHash>
#include <QString>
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

// What was worked out for a text, remembered by the text's character data. A
// book file's reader keeps one copy of each repeated value (a date, an account
// name), so in a loaded journal the same few copies come back row after row; a
// text that shares the data (and the length) of a remembered one has the same
// characters, while the book does not change. Holds at most `capacity` texts;
// a text that is not remembered is simply worked out again.
template <typename T>
class SharedTextMemo {
  public:
    const T* find(const QString& text) const {
        const auto it = map_.constFind(text.constData());
        return it != map_.cend() && it->size == text.size() ? &it->value : nullptr;
    }
    void remember(const QString& text, const T& value) {
        if (map_.size() < kCapacity) {
            map_.insert(text.constData(), Entry{text.size(), value});
        }
    }

  private:
    static constexpr qsizetype kCapacity = 1 << 14;
    struct Entry {
        qsizetype size;
        T value;
    };
    QHash<const QChar*, Entry> map_;
};

// ReadEntryDateKey over a whole journal pass, remembering each date text read.
class DateReader {
  public:
    bool read(const JournalEntry& row, qsizetype index, int* key, LedgerError* error) {
        if (const int* known = memo_.find(row.date)) {
            *key = *known;
            return true;
        }
        if (!ReadEntryDateKey(row, index, key, error)) {
            return false;
        }
        memo_.remember(row.date, *key);
        return true;
    }

  private:
    SharedTextMemo<int> memo_;
};

// ReadEntryAmount, remembering each amount text read.
class AmountReader {
  public:
    bool read(const QString& text, qsizetype index, Currency* amount, LedgerError* error) {
        if (const Currency* known = memo_.find(text)) {
            *amount = *known;
            return true;
        }
        if (!ReadEntryAmount(text, index, amount, error)) {
            return false;
        }
        memo_.remember(text, *amount);
        return true;
    }

  private:
    SharedTextMemo<Currency> memo_;
};

// Account name → position of the first account bearing it: the same answer as a
// walk of the table from the top, without the walk.
class AccountIndex {
  public:
    explicit AccountIndex(const std::vector<Account>& accounts);
    int find(const QString& name) {
        if (const int* known = memo_.find(name)) {
            return *known;
        }
        const int at = firstIndex_.value(name, -1);
        memo_.remember(name, at);
        return at;
    }

  private:
    QHash<QString, int> firstIndex_;
    SharedTextMemo<int> memo_;
};

// Where one journal row posts, as found while the period balances are computed.
struct RowPosting {
    int debit = -1;   // first account named by the debit side, or -1
    int credit = -1;  // likewise for the credit side
    int dateKey = 0;
};

// ComputePeriodBalances that also records, for every journal row whatever its
// date, the accounts it names and its date (rows->size() == journal size).
bool ComputePeriodBalancesIndexed(const Book& book, const QDate& start, const QDate& end,
                                  PeriodBalanceTable* table, std::vector<RowPosting>* rows,
                                  LedgerError* error);

}  // namespace ledger_detail
