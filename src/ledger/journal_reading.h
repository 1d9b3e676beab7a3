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

// What was worked out for a text, remembered by the text's character data. A
// book file's reader keeps one copy of each repeated value (a date, an account
// name), so in a loaded journal the same few copies come back row after row; a
// text that shares the data (and the length) of a remembered one has the same
// characters, while the book does not change. Holds at most `capacity` texts;
// a text that is not remembered is simply worked out again.
//
// Looked up once or more per journal row, so the table is a flat open-addressed
// array keyed by the data pointer, not a general hash.
template <typename T>
class SharedTextMemo {
  public:
    const T* find(const QString& text) const {
        const QChar* key = text.constData();
        if (slots_.empty() || key == nullptr) {
            return nullptr;
        }
        for (size_t i = position(key);; i = (i + 1) & mask_) {
            const Slot& s = slots_[i];
            if (s.key == key) {
                return s.size == text.size() ? &s.value : nullptr;
            }
            if (s.key == nullptr) {
                return nullptr;
            }
        }
    }
    // A text with the same data as a remembered one replaces it.
    void remember(const QString& text, const T& value) {
        const QChar* key = text.constData();
        if (key == nullptr) {
            return;
        }
        if (slots_.empty()) {
            slots_.resize(64);
            mask_ = slots_.size() - 1;
            shift_ = 64 - 6;
        }
        for (size_t i = position(key);; i = (i + 1) & mask_) {
            Slot& s = slots_[i];
            if (s.key == key) {
                s.size = text.size();
                s.value = value;
                return;
            }
            if (s.key == nullptr) {
                if (count_ >= kCapacity) {
                    return;
                }
                s = Slot{key, text.size(), value};
                if (++count_ * 2 > slots_.size()) {
                    grow();
                }
                return;
            }
        }
    }

  private:
    static constexpr size_t kCapacity = size_t(1) << 14;
    struct Slot {
        const QChar* key = nullptr;
        qsizetype size = 0;
        T value{};
    };

    size_t position(const QChar* key) const {
        const auto bits = std::uint64_t(reinterpret_cast<std::uintptr_t>(key));
        return size_t((bits * 0x9E3779B97F4A7C15ull) >> shift_) & mask_;
    }
    void grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.size() * 2, Slot{});
        mask_ = slots_.size() - 1;
        --shift_;
        for (const Slot& s : old) {
            if (s.key == nullptr) {
                continue;
            }
            size_t i = position(s.key);
            while (slots_[i].key != nullptr) {
                i = (i + 1) & mask_;
            }
            slots_[i] = s;
        }
    }

    std::vector<Slot> slots_;
    size_t mask_ = 0;
    int shift_ = 64;
    size_t count_ = 0;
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
