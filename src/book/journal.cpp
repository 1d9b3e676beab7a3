#include "book/journal.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

#include "book/amount_text.h"
#include "book/date_text.h"

// Amount field codes: kFormatted when the text is FormatAmount(value) and so
// not stored; otherwise a pool id, with kIsValue when the text is an amount.
// 優先番号 codes: kDerived + a suffix id when the text is the row's date key in
// eight digits followed by the suffix; otherwise a pool id.
namespace {
constexpr std::uint32_t kFormatted = 0x80000000u;
constexpr std::uint32_t kIsValue = 0x40000000u;
constexpr std::uint32_t kIdMask = 0x3FFFFFFFu;
constexpr std::uint32_t kDerived = 0x80000000u;

// The date key in eight digits, as a 優先番号 starts.
void KeyDigits(int dateKey, char16_t out[8]) {
    for (int i = 7; i >= 0; --i) {
        out[i] = char16_t(u'0' + dateKey % 10);
        dateKey /= 10;
    }
}
}  // namespace

// ---------------------------------------------------------------- TextPool

void TextPool::buildIndex() const {
    index_.clear();
    index_.reserve(qsizetype(texts_.size()));
    for (std::uint32_t id = 0; id < texts_.size(); ++id) {
        if (!index_.contains(texts_[id])) {  // the first of equal texts wins
            index_.insert(texts_[id], id);
        }
    }
    indexed_ = true;
}

std::optional<std::uint32_t> TextPool::find(const QString& text) const {
    if (!indexed_) {
        buildIndex();
    }
    const auto it = index_.constFind(text);
    if (it == index_.constEnd()) {
        return std::nullopt;
    }
    return *it;
}

std::uint32_t TextPool::intern(const QString& text) {
    if (const std::optional<std::uint32_t> id = find(text)) {
        return *id;
    }
    return append(text);
}

std::uint32_t TextPool::append(const QString& text) {
    const auto id = std::uint32_t(texts_.size());
    if (id > kIdMask) {
        throw std::length_error("journal text pool full");
    }
    texts_.push_back(text);
    if (indexed_ && !index_.contains(text)) {
        index_.insert(text, id);
    }
    return id;
}

void TextPool::replace(std::uint32_t id, const QString& text) {
    texts_[id] = text;
    dropIndex();
}

void TextPool::clear() {
    texts_.clear();
    dropIndex();
}

// ---------------------------------------------------------------- Journal

Journal::Journal(std::initializer_list<JournalEntry> entries) {
    *this = entries;
}

Journal& Journal::operator=(std::initializer_list<JournalEntry> entries) {
    clear();
    rows_.reserve(entries.size());
    for (const JournalEntry& e : entries) {
        push_back(e);
    }
    return *this;
}

Journal& Journal::operator=(const std::vector<JournalEntry>& entries) {
    clear();
    rows_.reserve(entries.size());
    for (const JournalEntry& e : entries) {
        push_back(e);
    }
    return *this;
}

Journal::operator std::vector<JournalEntry>() const {
    std::vector<JournalEntry> all;
    all.reserve(rows_.size());
    for (qsizetype i = 0; i < qsizetype(rows_.size()); ++i) {
        all.push_back(entry(i));
    }
    return all;
}

void Journal::clear() {
    rows_.clear();
    dates_.clear();
    names_.clear();
    amounts_.clear();
    descriptions_.clear();
    keys_.clear();
    keySuffixes_.clear();
}

const JournalEntry Journal::at(size_t i) const {
    if (i >= rows_.size()) {
        throw std::out_of_range("journal row");
    }
    return entry(qsizetype(i));
}

Journal::const_iterator Journal::insert(const_iterator at, const JournalEntry& e) {
    const Row r = makeRow(e);
    rows_.insert(rows_.begin() + at.index(), r);
    return {this, at.index()};
}

Journal::const_iterator Journal::erase(const_iterator at) {
    rows_.erase(rows_.begin() + at.index());
    return {this, at.index()};
}

void Journal::insert(qsizetype at, const std::vector<JournalEntry>& entries) {
    std::vector<Row> made;
    made.reserve(entries.size());
    for (const JournalEntry& e : entries) {
        made.push_back(makeRow(e));
    }
    rows_.insert(rows_.begin() + at, made.begin(), made.end());
}

void Journal::erase(qsizetype first, qsizetype count) {
    rows_.erase(rows_.begin() + first, rows_.begin() + first + count);
}

bool Journal::AmountIsValue(std::uint32_t code) {
    return (code & (kFormatted | kIsValue)) != 0;
}

QString Journal::amountText(std::uint32_t code, Currency value) const {
    if ((code & kFormatted) != 0) {
        return FormatAmount(value);
    }
    return amounts_.at(code & kIdMask);
}

QString Journal::priorityKey(qsizetype i) const {
    const Row& r = row(i);
    if ((r.priorityKey & kDerived) == 0) {
        return keys_.at(r.priorityKey);
    }
    const QString& suffix = keySuffixes_.at(r.priorityKey & ~kDerived);
    QString key(8 + suffix.size(), Qt::Uninitialized);
    KeyDigits(r.dateKey, reinterpret_cast<char16_t*>(key.data()));
    std::copy(suffix.begin(), suffix.end(), key.begin() + 8);
    return key;
}

JournalEntry Journal::entry(qsizetype i) const {
    const Row& r = row(i);
    return JournalEntry{dates_.at(r.date),
                        names_.at(r.debitAccount),
                        amountText(r.debitAmount, r.debit),
                        names_.at(r.creditAccount),
                        amountText(r.creditAmount, r.credit),
                        descriptions_.at(r.description),
                        priorityKey(i),
                        r.serial,
                        r.voucher,
                        r.taxCategory,
                        r.closing != 0};
}

QString Journal::text(qsizetype i, int column) const {
    switch (column) {
        case 0:
            return date(i);
        case 1:
            return debitAccount(i);
        case 2:
            return debitAmount(i);
        case 3:
            return creditAccount(i);
        case 4:
            return creditAmount(i);
        case 5:
            return description(i);
        default:
            return priorityKey(i);
    }
}

// The mark takes a byte the row's alignment leaves free: a row stays as large as it was.
static_assert(sizeof(Journal::Row) == 64);

Journal::Row Journal::makeRow(const JournalEntry& e) {
    Row r{};
    r.dateKey = DateTextKey(e.date);
    r.date = dates_.intern(e.date);
    r.debitAccount = names_.intern(e.debitAccount);
    r.creditAccount = names_.intern(e.creditAccount);
    const auto amount = [this](const QString& text, Currency* value) -> std::uint32_t {
        const std::optional<Currency> v = ParseAmount(text);
        if (v && FormatAmount(*v) == text) {
            *value = *v;
            return kFormatted;
        }
        *value = v.value_or(Currency());
        return amounts_.append(text) | (v ? kIsValue : 0);
    };
    r.debitAmount = amount(e.debitAmount, &r.debit);
    // Most rows credit what they debit: one text serves both sides.
    if (e.creditAmount == e.debitAmount) {
        r.creditAmount = r.debitAmount;
        r.credit = r.debit;
    } else {
        r.creditAmount = amount(e.creditAmount, &r.credit);
    }
    r.description = descriptions_.append(e.description);
    const QString& key = e.priorityKey;
    bool derived = r.dateKey != 0 && key.size() >= 8;
    if (derived) {
        char16_t digits[8];
        KeyDigits(r.dateKey, digits);
        derived =
            std::equal(digits, digits + 8, reinterpret_cast<const char16_t*>(key.constData()));
    }
    r.priorityKey = derived ? kDerived | keySuffixes_.intern(key.mid(8)) : keys_.append(key);
    r.serial = e.serial;
    r.voucher = e.voucher;
    r.taxCategory = e.taxCategory;
    r.closing = e.closing ? 1 : 0;
    return r;
}

bool Journal::namesAccount(const QString& name) const {
    const std::optional<std::uint32_t> id = names_.find(name);
    return id && std::any_of(rows_.begin(), rows_.end(), [&](const Row& r) {
               return r.debitAccount == *id || r.creditAccount == *id;
           });
}

qsizetype Journal::renameAccount(const QString& from, const QString& to) {
    const std::optional<std::uint32_t> fromId = names_.find(from);
    if (!fromId || from == to) {
        return 0;
    }
    qsizetype changed = 0;
    for (const Row& r : rows_) {
        changed += (r.debitAccount == *fromId || r.creditAccount == *fromId) ? 1 : 0;
    }
    if (const std::optional<std::uint32_t> toId = names_.find(to)) {
        for (Row& r : rows_) {
            if (r.debitAccount == *fromId) {
                r.debitAccount = *toId;
            }
            if (r.creditAccount == *fromId) {
                r.creditAccount = *toId;
            }
        }
    } else {
        names_.replace(*fromId, to);
    }
    return changed;
}

bool Journal::IsFormattedAmount(std::uint32_t code) {
    return (code & kFormatted) != 0;
}
std::uint32_t Journal::AmountPoolId(std::uint32_t code) {
    return code & kIdMask;
}
bool Journal::IsDerivedKey(std::uint32_t code) {
    return (code & kDerived) != 0;
}
std::uint32_t Journal::KeyPoolId(std::uint32_t code) {
    return code & ~kDerived;
}

bool Journal::keyLess(qsizetype a, qsizetype b) const {
    const Row& x = row(a);
    const Row& y = row(b);
    if ((x.priorityKey & y.priorityKey & kDerived) != 0) {
        // Both are eight date digits and a suffix: the digits order as the keys.
        if (x.dateKey != y.dateKey) {
            return x.dateKey < y.dateKey;
        }
        return x.priorityKey != y.priorityKey && keySuffixes_.at(x.priorityKey & ~kDerived) <
                                                     keySuffixes_.at(y.priorityKey & ~kDerived);
    }
    return priorityKey(a) < priorityKey(b);
}

qsizetype Journal::upperBound(const QString& key) const {
    qsizetype lo = 0;
    qsizetype hi = qsizetype(rows_.size());
    while (lo < hi) {
        const qsizetype mid = lo + (hi - lo) / 2;
        if (key < priorityKey(mid)) {
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    return lo;
}

// ---------------------------------------------------------------- JournalBuilder

std::uint32_t JournalBuilder::FormattedAmount() {
    return kFormatted;
}
std::uint32_t JournalBuilder::PooledAmount(std::uint32_t id, bool isValue) {
    if (id > kIdMask) {
        throw std::length_error("journal text pool full");
    }
    return id | (isValue ? kIsValue : 0);
}
std::uint32_t JournalBuilder::DerivedKey(std::uint32_t suffixId) {
    return kDerived | suffixId;
}
std::uint32_t JournalBuilder::PooledKey(std::uint32_t id) {
    if (id >= kDerived) {
        throw std::length_error("journal text pool full");
    }
    return id;
}

void JournalBuilder::sortByKey() {
    std::vector<Journal::Row>& rows = j_->rows_;
    bool sorted = true;
    for (qsizetype i = 1; sorted && i < qsizetype(rows.size()); ++i) {
        sorted = !j_->keyLess(i, i - 1);
    }
    if (sorted) {
        return;
    }
    std::vector<QString> keys;
    keys.reserve(rows.size());
    for (qsizetype i = 0; i < qsizetype(rows.size()); ++i) {
        keys.push_back(j_->priorityKey(i));
    }
    std::vector<std::uint32_t> order(rows.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(),
                     [&keys](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b]; });
    std::vector<Journal::Row> inOrder;
    inOrder.reserve(rows.capacity());
    for (std::uint32_t i : order) {
        inOrder.push_back(rows[i]);
    }
    rows.swap(inOrder);
}
