#pragma once

#include <QHash>
#include <QString>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <vector>

#include "book/currency.h"

// One journal row as seven texts, exactly as shown and stored: what the entry
// and correction windows edit and what the journal hands out and takes in.
struct JournalEntry {
    QString date;  // "yyyy/mm/dd"
    QString debitAccount;
    QString debitAmount;  // as shown, normally "#,##0"
    QString creditAccount;
    QString creditAmount;
    QString description;  // 適用
    QString priorityKey;  // 優先番号: "yyyymmdd" + first three characters of the debit code
    // The entry's permanent number in the history beside the book; 0 until the
    // history has recorded it. In memory only: the book file has no field for it.
    int serial = 0;
    // The voucher (振替伝票) the row was posted by, as the program numbers its
    // vouchers while a book is open; 0: a row of its own. In memory only, like
    // the serial: what makes rows one voucher is kept beside the book.
    int voucher = 0;
    // The entry's own 税区分 as the tax categories number it (0: none of its
    // own, its accounts' default applies). In memory only, like the serial:
    // the companion keeps it by serial.
    std::uint8_t taxCategory = 0;
    // Marked 決算整理 (a year-end adjustment), which reports can show apart or
    // leave out. In memory only, like the serial: the mark is kept beside the book.
    bool closing = false;

    // Equal texts are an equal entry, whatever number the history gave it.
    friend bool operator==(const JournalEntry& a, const JournalEntry& b) {
        return a.date == b.date && a.debitAccount == b.debitAccount &&
               a.debitAmount == b.debitAmount && a.creditAccount == b.creditAccount &&
               a.creditAmount == b.creditAmount && a.description == b.description &&
               a.priorityKey == b.priorityKey;
    }
};

// Texts of one journal column, each held once where it repeats. Ids are
// positions; a text once added keeps its id while the journal lives (a row
// that is removed leaves its texts behind, which costs little and keeps every
// other row's ids valid).
class TextPool {
  public:
    const QString& at(std::uint32_t id) const { return texts_[id]; }
    std::uint32_t size() const { return std::uint32_t(texts_.size()); }
    // The id of an equal text, adding it when there is none.
    std::uint32_t intern(const QString& text);
    // A new id for the text, equal ones notwithstanding (columns whose texts
    // hardly repeat: looking them up would cost more than it saves).
    std::uint32_t append(const QString& text);
    // The id of an equal text, or nullopt.
    std::optional<std::uint32_t> find(const QString& text) const;
    // Replaces the text of `id` (ids stay as they are).
    void replace(std::uint32_t id, const QString& text);
    void reserve(size_t n) { texts_.reserve(n); }
    void clear();

    // The reader fills the pool in bulk, in id order.
    std::vector<QString>& bulk() {
        dropIndex();
        return texts_;
    }

  private:
    void dropIndex() {
        index_.clear();
        indexed_ = false;
    }
    void buildIndex() const;

    std::vector<QString> texts_;
    // Built on the first lookup; the reader's own tables do the lookups of a load.
    mutable QHash<QString, std::uint32_t> index_;
    mutable bool indexed_ = false;
};

// The journal in memory: one small fixed-size row per entry with its date and
// amounts already read, and the texts in per-column pools. An amount text that
// is the usual "#,##0" form of its value, and a 優先番号 that is the row's date
// digits followed by a code, are not stored at all but written out again from
// the values; every other text is kept exactly as it came, so the journal
// hands back (and a save writes) the same texts it was given.
//
// Rows are addressed by 0-based index; the order is the book's (ascending
// 優先番号, see Book::insertEntry). The container part of the interface mirrors
// a vector of JournalEntry whose elements are values: reading row i builds its
// seven texts (sharing the pooled characters), changing a row replaces it.
class Journal {
  public:
    struct Row {
        Currency debit;  // the amount's value; zero when it is no amount
        Currency credit;
        std::int32_t dateKey;  // yyyymmdd; 0 when the date text is no date
        std::uint32_t date;    // pool ids, or coded (see journal.cpp)
        std::uint32_t debitAccount;
        std::uint32_t creditAccount;
        std::uint32_t debitAmount;
        std::uint32_t creditAmount;
        std::uint32_t description;
        std::uint32_t priorityKey;
        std::int32_t serial = 0;       // JournalEntry::serial
        std::int32_t voucher = 0;      // JournalEntry::voucher
        std::uint8_t taxCategory = 0;  // JournalEntry::taxCategory
        std::uint8_t closing = 0;      // JournalEntry::closing
    };

    class const_iterator {
      public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = JournalEntry;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = const JournalEntry;

        const_iterator() = default;
        const_iterator(const Journal* j, qsizetype i) : j_(j), i_(i) {}
        const JournalEntry operator*() const { return j_->entry(i_); }
        const JournalEntry operator[](difference_type n) const { return j_->entry(i_ + n); }
        const_iterator& operator++() { return ++i_, *this; }
        const_iterator operator++(int) { return {j_, i_++}; }
        const_iterator& operator--() { return --i_, *this; }
        const_iterator operator--(int) { return {j_, i_--}; }
        const_iterator& operator+=(difference_type n) { return i_ += n, *this; }
        const_iterator& operator-=(difference_type n) { return i_ -= n, *this; }
        friend const_iterator operator+(const_iterator a, difference_type n) { return a += n; }
        friend const_iterator operator+(difference_type n, const_iterator a) { return a += n; }
        friend const_iterator operator-(const_iterator a, difference_type n) { return a -= n; }
        friend difference_type operator-(const_iterator a, const_iterator b) { return a.i_ - b.i_; }
        friend bool operator==(const_iterator a, const_iterator b) { return a.i_ == b.i_; }
        friend auto operator<=>(const_iterator a, const_iterator b) { return a.i_ <=> b.i_; }
        qsizetype index() const { return i_; }

      private:
        const Journal* j_ = nullptr;
        qsizetype i_ = 0;
    };
    using iterator = const_iterator;
    using value_type = JournalEntry;
    using size_type = size_t;

    Journal() = default;
    Journal(std::initializer_list<JournalEntry> entries);
    Journal& operator=(std::initializer_list<JournalEntry> entries);
    Journal& operator=(const std::vector<JournalEntry>& entries);
    // All rows as values (a copy to compare against or to restore later).
    operator std::vector<JournalEntry>() const;

    // ---- as a vector of JournalEntry values
    size_t size() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }
    size_t capacity() const { return rows_.capacity(); }
    void reserve(size_t n) { rows_.reserve(n); }
    void clear();
    // Values, const so that assigning to a field of one does not compile (it
    // would change nothing): set() replaces a row.
    const JournalEntry operator[](size_t i) const { return entry(qsizetype(i)); }
    const JournalEntry at(size_t i) const;  // throws std::out_of_range
    const JournalEntry front() const { return entry(0); }
    const JournalEntry back() const { return entry(qsizetype(rows_.size()) - 1); }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, qsizetype(rows_.size())}; }
    void push_back(const JournalEntry& e) { rows_.push_back(makeRow(e)); }
    const_iterator insert(const_iterator at, const JournalEntry& e);
    const_iterator erase(const_iterator at);
    // Rows put in or taken out together: the rows after them move once, not
    // once per row (a voucher's rows in a large journal).
    void insert(qsizetype at, const std::vector<JournalEntry>& entries);
    void erase(qsizetype first, qsizetype count);
    // Replaces row i's texts (what an assignment to a vector's element does).
    void set(qsizetype i, const JournalEntry& e) { rows_[size_t(i)] = makeRow(e); }
    // Changes row i's texts through `change(JournalEntry&)`.
    template <typename F>
    void edit(qsizetype i, F&& change) {
        JournalEntry e = entry(i);
        change(e);
        set(i, e);
    }

    // ---- the texts of row i
    JournalEntry entry(qsizetype i) const;
    const QString& date(qsizetype i) const { return dates_.at(rows_[size_t(i)].date); }
    const QString& debitAccount(qsizetype i) const { return names_.at(row(i).debitAccount); }
    const QString& creditAccount(qsizetype i) const { return names_.at(row(i).creditAccount); }
    QString debitAmount(qsizetype i) const { return amountText(row(i).debitAmount, row(i).debit); }
    QString creditAmount(qsizetype i) const {
        return amountText(row(i).creditAmount, row(i).credit);
    }
    const QString& description(qsizetype i) const { return descriptions_.at(row(i).description); }
    QString priorityKey(qsizetype i) const;
    // Column c (0 date ... 6 priorityKey) of row i, in JournalEntry's member order.
    QString text(qsizetype i, int column) const;

    // The history's serial of row i (JournalEntry::serial), kept apart from the
    // texts: setting it changes nothing else about the row.
    int serial(qsizetype i) const { return row(i).serial; }
    void setSerial(qsizetype i, int serial) { rows_[size_t(i)].serial = serial; }
    // The voucher of row i (JournalEntry::voucher), kept apart like the serial.
    int voucher(qsizetype i) const { return row(i).voucher; }
    void setVoucher(qsizetype i, int voucher) { rows_[size_t(i)].voucher = voucher; }
    // The entry's own 税区分 (JournalEntry::taxCategory), kept apart like the serial.
    std::uint8_t taxCategory(qsizetype i) const { return row(i).taxCategory; }
    void setTaxCategory(qsizetype i, std::uint8_t category) {
        rows_[size_t(i)].taxCategory = category;
    }
    // Whether row i is marked 決算整理 (JournalEntry::closing), kept apart like the serial.
    bool closing(qsizetype i) const { return row(i).closing != 0; }
    void setClosing(qsizetype i, bool closing) { rows_[size_t(i)].closing = closing ? 1 : 0; }

    // ---- what the computations read, worked out when the row was stored
    // yyyymmdd, or 0 when the date text is no date (ParseDateText's rule).
    int dateKey(qsizetype i) const { return row(i).dateKey; }
    // The amount's value, nullopt when the text is no amount (ParseAmount's rule).
    std::optional<Currency> debitValue(qsizetype i) const {
        return AmountIsValue(row(i).debitAmount) ? std::optional(row(i).debit) : std::nullopt;
    }
    std::optional<Currency> creditValue(qsizetype i) const {
        return AmountIsValue(row(i).creditAmount) ? std::optional(row(i).credit) : std::nullopt;
    }
    // Account names as ids into one pool shared by both sides: rows naming the
    // same account carry the same id, so matching rows to an account compares ids.
    std::uint32_t debitAccountId(qsizetype i) const { return row(i).debitAccount; }
    std::uint32_t creditAccountId(qsizetype i) const { return row(i).creditAccount; }
    const QString& accountName(std::uint32_t id) const { return names_.at(id); }
    std::uint32_t accountNameCount() const { return names_.size(); }
    // The id rows naming `name` carry, or nullopt when no row was ever given it.
    std::optional<std::uint32_t> accountId(const QString& name) const { return names_.find(name); }

    // Whether some row names the account on either side.
    bool namesAccount(const QString& name) const;

    // Every row naming `from` (either side) names `to` instead; returns how many
    // rows changed. Nothing else about the rows changes.
    qsizetype renameAccount(const QString& from, const QString& to);

    // Index a row with this key would take: after every row whose key is not
    // greater (rows of one key keep the order they came in).
    qsizetype upperBound(const QString& priorityKey) const;

    // The book file's writer reads rows and pools directly; these decode the
    // coded fields.
    const std::vector<Row>& rows() const { return rows_; }
    const TextPool& datePool() const { return dates_; }
    const TextPool& namePool() const { return names_; }
    const TextPool& amountPool() const { return amounts_; }
    const TextPool& descriptionPool() const { return descriptions_; }
    const TextPool& keyPool() const { return keys_; }
    const TextPool& keySuffixPool() const { return keySuffixes_; }
    static bool IsFormattedAmount(std::uint32_t code);
    static bool AmountCodeIsValue(std::uint32_t code) { return AmountIsValue(code); }
    static std::uint32_t AmountPoolId(std::uint32_t code);
    static bool IsDerivedKey(std::uint32_t code);
    static std::uint32_t KeyPoolId(std::uint32_t code);  // into keySuffixPool when derived

    // Whether row a's 優先番号 orders before row b's.
    bool keyLess(qsizetype a, qsizetype b) const;

  private:
    friend class JournalBuilder;

    const Row& row(qsizetype i) const { return rows_[size_t(i)]; }
    Row makeRow(const JournalEntry& e);
    QString amountText(std::uint32_t code, Currency value) const;
    static bool AmountIsValue(std::uint32_t code);

    std::vector<Row> rows_;
    TextPool dates_;
    TextPool names_;    // debit and credit accounts
    TextPool amounts_;  // amount texts that are not their value's usual form
    TextPool descriptions_;
    TextPool keys_;         // 優先番号 texts that are not date digits + code
    TextPool keySuffixes_;  // what follows the date digits of the others
};

// Fills a journal row by row from already-interned ids, for the book file's
// reader: its own byte-keyed tables find the ids, so nothing is looked up twice.
class JournalBuilder {
  public:
    explicit JournalBuilder(Journal* journal) : j_(journal) {}
    TextPool& dates() { return j_->dates_; }
    TextPool& names() { return j_->names_; }
    TextPool& amounts() { return j_->amounts_; }
    TextPool& descriptions() { return j_->descriptions_; }
    TextPool& keys() { return j_->keys_; }
    TextPool& keySuffixes() { return j_->keySuffixes_; }
    std::vector<Journal::Row>& rows() { return j_->rows_; }

    // Codes of the amount and 優先番号 fields (see journal.cpp).
    static std::uint32_t FormattedAmount();
    static std::uint32_t PooledAmount(std::uint32_t id, bool isValue);
    static std::uint32_t DerivedKey(std::uint32_t suffixId);
    static std::uint32_t PooledKey(std::uint32_t id);

    // Puts the rows in 優先番号 order, equal keys in their present order.
    void sortByKey();

  private:
    Journal* j_;
};
