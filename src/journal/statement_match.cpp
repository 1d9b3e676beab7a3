/*
 * Sets statement lines against the journal and turns the chosen ones into entries.
 * BuildImportPreview first counts the account's postings within the statement's days, then walks
 * the lines once: each gets a counter account from the first matching rule or else from
 * ImportLearning, and uses up one counted posting if the book holds it. MakeImportEntries checks
 * the ticked lines and sorts them into plain entries, split vouchers and refusals without touching
 * the book; InsertImportedEntries then merges the plain entries into the journal. Throughout, an
 * amount of zero or more means money in, so the account is debited, and a negative one means it is
 * credited.
 */
#include "journal/statement_match.h"

#include <QHash>
#include <algorithm>

#include "book/amount_text.h"
#include "book/cp932.h"
#include "book/date_text.h"

namespace {

// Becomes the line's refusal, which MakeImportEntries honours even when the line has been ticked
// since.
const QString kZeroAmountRefusal = u"金額が0なので取り込みません。"_qs;

// 「4月分」 and 「12月分」 both become 「月分」. A text of digits alone becomes empty, and Put stores no empty
// key, so such texts never meet each other here.
QString WithoutFigures(const QString& folded) {
    QString key;
    key.reserve(folded.size());
    for (const QChar c : folded) {
        if (!c.isDigit()) {
            key += c;
        }
    }
    return key;
}

// Counts UTF-16 units, not characters: "ABCD" and "ABXD" share 2.
qsizetype CommonStart(const QString& a, const QString& b) {
    const qsizetype n = std::min(a.size(), b.size());
    qsizetype i = 0;
    while (i < n && a[i] == b[i]) {
        ++i;
    }
    return i;
}

// An entry of the account in the book, as a statement line would show it.
struct Posting {
    qint64 dateAndSide;  // yyyymmdd × 2, + 1 when money came in
    qint64 amount;       // raw Currency
    friend bool operator==(const Posting&, const Posting&) = default;
};
// QHash finds this by argument lookup. It has to cover the same fields as operator==, or equal
// postings could land in different buckets and a booked line would look new.
size_t qHash(const Posting& p, size_t seed = 0) {
    return qHashMulti(seed, p.dateAndSide, p.amount);
}

// The sign moves into dateAndSide and the amount keeps its size only. Money in on 2025/04/07 gives
// 20250407 × 2 + 1 = 40500815, money out 40500814. BuildImportPreview builds its keys from journal
// rows by the same formula; the two must change together.
Posting PostingOf(const StatementLine& line) {
    const bool in = line.amount.raw() >= 0;
    const int dateKey = line.date.year() * 10000 + line.date.month() * 100 + line.date.day();
    return {qint64(dateKey) * 2 + (in ? 1 : 0), in ? line.amount.raw() : -line.amount.raw()};
}

QString StorableDescription(const QString& text, bool* changed) {
    QString d = cp932::NormalizeInput(text);
    // The pair goes first, so that a Windows line break becomes one blank and not two.
    d.replace(u"\r\n"_qs, u" "_qs);
    d.replace(u'\r', u' ');
    d.replace(u'\n', u' ');
    d.replace(u'\t', u' ');
    d = d.trimmed();
    // Searches again from the start after every removal; each pass takes out at least one unit, so
    // the loop ends.
    for (qsizetype at = cp932::FirstUnstorable(d); at >= 0; at = cp932::FirstUnstorable(d)) {
        // Left out, as the entry fields leave them out: a "?" in their place
        // would be a character the statement never had.
        const qsizetype width = d[at].isHighSurrogate() && at + 1 < d.size() ? 2 : 1;
        // A character beyond U+FFFF is two units. Taking out the high one alone would leave half a
        // character behind.
        d.remove(at, width);
    }
    // The limit is in bytes, so it is applied last, when characters that were left out no longer
    // use up room.
    const QString cut = cp932::TruncateToBytes(d, kImportDescriptionBytes);
    // Compared with the text as it came in, so trimming and normalizing count as a change too, not
    // just the cut.
    if (changed) {
        *changed = cut != text;
    }
    return cut;
}

}  // namespace

QString ImportStateName(ImportState state) {
    switch (state) {
        case ImportState::New:
            return u"新規"_qs;
        case ImportState::Registered:
            return u"登録済み"_qs;
        case ImportState::NeedsReview:
            return u"要確認"_qs;
    }
    return QString();
}

QString ProposalSourceName(ProposalSource source) {
    switch (source) {
        case ProposalSource::Rule:
            return u"規則"_qs;
        case ProposalSource::Learned:
            return u"学習"_qs;
        case ProposalSource::None:
            return u"なし"_qs;
    }
    return QString();
}

// Works in two steps: the newest row for each 適用 as written, then the folded keys for lookup. An
// account the journal does not know leaves both sides empty, and propose then gives an empty text.
ImportLearning::ImportLearning(const Journal& journal, const QString& account) {
    const std::optional<std::uint32_t> id = journal.accountId(account);
    if (!id) {
        return;
    }
    // The latest entry of each 適用 as written, then each folded once: a book
    // repeats its 適用 far more often than it has distinct ones.
    struct Latest {
        QString counter;
        int dateKey;
    };
    QHash<QString, Latest> in;
    QHash<QString, Latest> out;
    const qsizetype n = qsizetype(journal.size());
    for (qsizetype i = 0; i < n; ++i) {
        const bool debit = journal.debitAccountId(i) == *id;
        const bool credit = journal.creditAccountId(i) == *id;
        if (debit == credit) {
            continue;  // not the account's, or the account against itself
        }
        const QString& description = journal.description(i);
        if (description.isEmpty()) {
            continue;
        }
        const int dateKey = journal.dateKey(i);
        QHash<QString, Latest>& side = debit ? in : out;
        // A new 適用 gets a blank record here; its empty counter marks it as unfilled, whatever its
        // dateKey.
        Latest& latest = side[description];
        // The journal is in date order: a later row of one date wins too.
        if (latest.counter.isEmpty() || dateKey >= latest.dateKey) {
            latest = {debit ? journal.creditAccount(i) : journal.debitAccount(i), dateKey};
        }
    }
    for (auto [from, to] : {std::pair{&in, &in_}, std::pair{&out, &out_}}) {
        for (auto it = from->cbegin(); it != from->cend(); ++it) {
            const QString folded = FoldStatementText(it.key());
            // Different 適用 may fold to one key, so the lists can hold duplicates until Finish has
            // run.
            Put(to->exact, folded, it->counter, it->dateKey);
            Put(to->unfigured, WithoutFigures(folded), it->counter, it->dateKey);
        }
        Finish(to->exact);
        Finish(to->unfigured);
    }
}

// An empty key is dropped: in the unfigured list it would answer for every text made of digits
// alone.
void ImportLearning::Put(std::vector<Known>& list, QString key, const QString& counter,
                         int dateKey) {
    if (!key.isEmpty()) {
        list.push_back({std::move(key), counter, dateKey});
    }
}

// Sorted by key, one per key: the most recent.
void ImportLearning::Finish(std::vector<Known>& list) {
    // Newest first within a key is what makes the next step right, since unique keeps the first of
    // equal neighbours: of (A, 20250301) and (A, 20250407) the second stays.
    std::sort(list.begin(), list.end(), [](const Known& a, const Known& b) {
        return a.key != b.key ? a.key < b.key : a.dateKey > b.dateKey;
    });
    list.erase(std::unique(list.begin(), list.end(),
                           [](const Known& a, const Known& b) { return a.key == b.key; }),
               list.end());
}

// The list must have been through Finish, as the binary search needs sorted keys. The pointer
// leads into the list itself; null means no such key.
const ImportLearning::Known* ImportLearning::Exact(const std::vector<Known>& list,
                                                   const QString& key) {
    const auto it = std::lower_bound(list.begin(), list.end(), key,
                                     [](const Known& k, const QString& v) { return k.key < v; });
    return it != list.end() && it->key == key ? &*it : nullptr;
}

const ImportLearning::Known* ImportLearning::Nearest(const std::vector<Known>& list,
                                                     const QString& key) {
    constexpr qsizetype kLeast = 3;
    const auto it = std::lower_bound(list.begin(), list.end(), key,
                                     [](const Known& k, const QString& v) { return k.key < v; });
    // In sorted order the keys sharing the longest start with `key` stand
    // around where it would go; a few either side cover ties of length.
    const Known* best = nullptr;
    // One below the least length, so the first candidate needs 3 common units to beat it. Until
    // then `best` is null, which also keeps the tie test from reading it.
    qsizetype bestLength = kLeast - 1;
    // Both ends are clamped to the list, because moving an iterator past begin or end is
    // undefined.
    const auto from = it - std::min<std::ptrdiff_t>(it - list.begin(), 8);
    const auto to = it + std::min<std::ptrdiff_t>(list.end() - it, 8);
    for (auto k = from; k != to; ++k) {
        const qsizetype length = CommonStart(k->key, key);
        // A longer common start wins whatever its date; at equal length the later entry does.
        if (length > bestLength || (length == bestLength && best && k->dateKey > best->dateKey)) {
            best = &*k;
            bestLength = length;
        }
    }
    return best;
}

// Goes from the strictest comparison to the loosest and stops at the first hit. `folded` must come
// from FoldStatementText, as the stored keys do. The search for a common start uses the keys with
// their figures.
QString ImportLearning::propose(const QString& folded, bool moneyIn) const {
    const Side& side = moneyIn ? in_ : out_;
    if (const Known* k = Exact(side.exact, folded)) {
        return k->counter;
    }
    const QString unfigured = WithoutFigures(folded);
    if (const Known* k = Exact(side.unfigured, unfigured)) {
        return k->counter;
    }
    if (const Known* k = Nearest(side.exact, folded)) {
        return k->counter;
    }
    return QString();
}

ImportPreview BuildImportPreview(const Book& book, const StatementProfile& profile,
                                 const std::vector<StatementLine>& lines) {
    ImportPreview preview;
    preview.account = profile.account;
    const Journal& journal = book.journal;

    // The account's postings in the statement's days, counted: each answers
    // for one line.
    QDate first;
    QDate last;
    for (const StatementLine& line : lines) {
        // Earliest and latest are taken over all lines, so the file may run in either direction.
        // Without lines both stay invalid and the journal is not scanned.
        first = !first.isValid() || line.date < first ? line.date : first;
        last = !last.isValid() || last < line.date ? line.date : last;
    }
    QHash<Posting, int> booked;
    if (const std::optional<std::uint32_t> id = journal.accountId(profile.account);
        id && first.isValid()) {
        // As yyyymmdd numbers, dates compare in calendar order, so the range test below needs no
        // QDate per row.
        const int from = first.year() * 10000 + first.month() * 100 + first.day();
        const int to = last.year() * 10000 + last.month() * 100 + last.day();
        const qsizetype n = qsizetype(journal.size());
        // A voucher's rows of the account on one side, summed: a payment
        // split into an amount and its fee is one line of the statement.
        struct VoucherSide {
            qint64 dateAndSide;
            Currency sum;
            int rows = 0;
        };
        QHash<qint64, VoucherSide> vouchers;
        // A row without a voucher is a posting by itself and is counted at once; voucher rows wait
        // until their sum is complete.
        const auto post = [&](qsizetype i, int dateKey, bool in, Currency v) {
            const qint64 dateAndSide = qint64(dateKey) * 2 + (in ? 1 : 0);
            const int voucher = journal.voucher(i);
            if (voucher == 0) {
                ++booked[{dateAndSide, v.raw()}];
                return;
            }
            // The side is part of the key, so a voucher that both debits and credits the account
            // keeps two sums: voucher 12 uses 25 for money in and 24 for money out.
            VoucherSide& side = vouchers[qint64(voucher) * 2 + (in ? 1 : 0)];
            side.dateAndSide = dateAndSide;
            side.sum = side.sum + v;
            ++side.rows;
        };
        for (qsizetype i = 0; i < n; ++i) {
            const int dateKey = journal.dateKey(i);
            if (dateKey < from || dateKey > to) {
                continue;
            }
            if (journal.debitAccountId(i) == *id) {
                if (const std::optional<Currency> v = journal.debitValue(i)) {
                    post(i, dateKey, true, *v);
                }
            }
            // Not an else: a row with the account on both sides is a posting on each of them,
            // though ImportLearning passes over such a row.
            if (journal.creditAccountId(i) == *id) {
                if (const std::optional<Currency> v = journal.creditValue(i)) {
                    post(i, dateKey, false, *v);
                }
            }
        }
        // Rows crediting the account with 10,000 and 440 in one voucher count here as one posting
        // of 10,440, the amount the statement shows.
        for (const VoucherSide& side : vouchers) {
            ++booked[{side.dateAndSide, side.sum.raw()}];
        }
    }

    const StatementRuleSet rules(profile.rules);
    const ImportLearning learning(journal, profile.account);
    preview.lines.reserve(lines.size());
    // Judged by the two ends alone. A statement of one day, or of one line, is taken as oldest
    // first.
    const bool newestFirst = lines.size() > 1 && lines.back().date < lines.front().date;
    for (const StatementLine& line : lines) {
        ImportLine item;
        item.line = line;
        item.description = line.text;
        const QString folded = FoldStatementText(line.text);
        // The index counts in profile.rules, from which `rules` was built; a negative one means
        // that no rule matched and the book's past entries are asked instead.
        item.rule = rules.firstMatch(line.text, folded, line.amount);
        if (item.rule >= 0) {
            const StatementRule& rule = profile.rules[size_t(item.rule)];
            item.counterAccount = rule.counterAccount;
            item.source = ProposalSource::Rule;
            item.taxCategory = rule.taxCategory;
            item.fee = rule.fee;
            item.feeAccount = rule.feeAccount;
            // Without a rewrite the description stays the statement's own text.
            if (!rule.rewrite.isEmpty()) {
                item.description = rule.rewrite;
            }
        } else {
            item.counterAccount = learning.propose(folded, line.amount.raw() >= 0);
            item.source =
                item.counterAccount.isEmpty() ? ProposalSource::None : ProposalSource::Learned;
        }
        const auto found = booked.find(PostingOf(line));
        if (line.amount.isZero()) {
            // A line of 0 (a notice, a cancelled order) moves no money.
            item.refusal = kZeroAmountRefusal;
            item.state = ImportState::NeedsReview;
            item.ticked = false;
        } else if (found != booked.end() && *found > 0) {
            // With two equal payments booked and three such lines in the statement, the first two
            // become 登録済み and the third is judged as a new one.
            --*found;
            item.state = ImportState::Registered;
            item.ticked = false;
        } else {
            item.state =
                item.counterAccount.isEmpty() ? ImportState::NeedsReview : ImportState::New;
            // Only a line with a proposed counter account starts ticked; one that needs review
            // waits for the user.
            item.ticked = item.state == ImportState::New;
        }
        // The balance after the latest day: statements are written oldest
        // first or newest first, and within a day in the bank's order.
        if (line.balance &&
            (!preview.lastBalanceDate.isValid() || preview.lastBalanceDate < line.date ||
             (preview.lastBalanceDate == line.date && !newestFirst))) {
            // On one day, a newest-first file keeps the first balance met and an oldest-first file
            // the last. Newest first, 500 above 800 keeps 500.
            preview.lastBalance = line.balance;
            preview.lastBalanceDate = line.date;
        }
        preview.lines.push_back(std::move(item));
    }
    return preview;
}

// For 150,000 paid out the counter account is debited and `account` credited; for money in the two
// change places. The sign is gone from the texts, as the sides now carry it.
EntryTexts ImportEntryTexts(const QString& account, const ImportLine& item, bool* changed) {
    EntryTexts t;
    const bool in = item.line.amount.raw() >= 0;
    t.date = FormatDate(item.line.date);
    t.debitAccount = in ? account : item.counterAccount;
    t.creditAccount = in ? item.counterAccount : account;
    const Currency size = in ? item.line.amount : -item.line.amount;
    // "#,##0" would round a fraction away (a statement of a foreign-currency
    // account): such an amount keeps its places.
    t.debitAmount =
        size.raw() % Currency::kScale == 0 ? FormatAmount(size) : FormatPlainDecimal(size);
    // One text for both sides keeps the entry balanced.
    t.creditAmount = t.debitAmount;
    t.description = StorableDescription(item.description, changed);
    return t;
}

// `why` must point to a string: it is written without a test when the fee does not fit.
std::optional<Voucher> ImportSplitVoucher(const QString& account, const ImportLine& item,
                                          QString* why) {
    const bool in = item.line.amount.raw() >= 0;
    const Currency size = in ? item.line.amount : -item.line.amount;
    const Currency fee = item.fee.value_or(Currency());
    // An equal fee is refused as well, since the counter account's line would come to 0. Money in
    // needs no such test, because there the fee is added to the amount.
    if (!in && !(fee < size)) {
        *why = u"手数料 %1 が金額 %2 より小さくないので、分けられません。"_qs.arg(
            FormatAmount(fee), FormatAmount(size));
        return std::nullopt;
    }
    Voucher v;
    v.date = FormatDate(item.line.date);
    const QString description = StorableDescription(item.description, nullptr);
    // The fee's line says what it is, however long the 適用.
    const QString feeWord = u" 手数料"_qs;
    // The word takes 7 of the 30 bytes in CP932 (a blank and three double-byte characters), which
    // leaves 23 for the 適用. Trimming after the cut avoids two blanks in a row.
    const QString feeDescription =
        cp932::TruncateToBytes(description, kImportDescriptionBytes - cp932::ByteLength(feeWord))
            .trimmed() +
        feeWord;
    if (in) {
        // 9,560 received with a fee of 440: the account is debited 9,560 and the fee account 440,
        // against 10,000 credited to the counter account.
        v.lines.push_back({account, VoucherAmountText(size), item.counterAccount,
                           VoucherAmountText(size + fee), description});
        v.lines.push_back(
            {item.feeAccount, VoucherAmountText(fee), QString(), QString(), feeDescription});
    } else {
        // 10,440 paid with a fee of 440: the counter account is debited 10,000 and the fee account
        // 440, against 10,440 credited to the account.
        v.lines.push_back({item.counterAccount, VoucherAmountText(size - fee), account,
                           VoucherAmountText(size), description});
        v.lines.push_back(
            {item.feeAccount, VoucherAmountText(fee), QString(), QString(), feeDescription});
    }
    return v;
}

// Every ticked line with a counter account ends in exactly one of `entries`, `vouchers` and
// `refused`. The others are passed over without a word.
ImportEntries MakeImportEntries(const Book& book, const ImportPreview& preview) {
    ImportEntries result;
    for (size_t i = 0; i < preview.lines.size(); ++i) {
        const ImportLine& item = preview.lines[i];
        if (!item.ticked || item.counterAccount.isEmpty()) {
            continue;
        }
        if (!item.refusal.isEmpty()) {
            result.refused.push_back({i, item.refusal});
            continue;
        }
        // Tests whether a fee is set, not how large it is; such a line never reaches the plain
        // entries below.
        if (item.fee) {
            QString why;
            std::optional<Voucher> voucher = ImportSplitVoucher(preview.account, item, &why);
            if (!voucher) {
                result.refused.push_back({i, why});
                continue;
            }
            VoucherCheck check = ValidateVoucher(book, *voucher);
            if (!check.ok) {
                result.refused.push_back({i, check.messages});
                continue;
            }
            result.vouchers.push_back({i, std::move(*voucher), std::move(check)});
            continue;
        }
        const EntryTexts t = ImportEntryTexts(preview.account, item);
        const EntryCheck check = ValidateEntry(book, t);
        if (!check.ok) {
            result.refused.push_back({i, check.messages});
            continue;
        }
        JournalEntry e;
        e.date = t.date;
        e.debitAccount = t.debitAccount;
        e.debitAmount = t.debitAmount;
        e.creditAccount = t.creditAccount;
        e.creditAmount = t.creditAmount;
        e.description = t.description;
        // The date, then the first three characters of the debit account's code, which only the
        // check supplies. InsertImportedEntries sorts and places by this key.
        e.priorityKey = FormatDateKey(item.line.date) + check.debitCode.left(3);
        result.entries.push_back(std::move(e));
        // Grows together with `entries`, so that equal indexes belong to the same line.
        result.lineIndex.push_back(i);
    }
    return result;
}

// The journal must already be in key order for upperBound to find the places. The result follows
// the order of `entries`, not the sorted order used inside.
std::vector<qsizetype> InsertImportedEntries(Book& book, const std::vector<JournalEntry>& entries) {
    Journal& journal = book.journal;
    const size_t k = entries.size();
    std::vector<size_t> order(k);
    for (size_t i = 0; i < k; ++i) {
        order[i] = i;
    }
    // Sorts indexes and leaves `entries` alone. The sort has to be stable, or entries with equal
    // keys would lose their statement order.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return entries[a].priorityKey < entries[b].priorityKey;
    });
    // Each entry's place among the rows that were there, in key order.
    std::vector<qsizetype> place(k);
    for (size_t j = 0; j < k; ++j) {
        // Has to be done before anything is appended, so that the places refer to the old rows
        // alone. As the keys are sorted, the places never go backwards, and the merge below relies
        // on that.
        place[j] = journal.upperBound(entries[order[j]].priorityKey);
    }
    const size_t n = journal.size();
    for (size_t j = 0; j < k; ++j) {
        journal.push_back(entries[order[j]]);
    }
    // One pass merges the new rows (now at the end) into their places.
    std::vector<Journal::Row>& rows = JournalBuilder(&journal).rows();
    std::vector<Journal::Row> merged;
    merged.reserve(n + k);
    std::vector<qsizetype> at(k);
    size_t from = 0;
    for (size_t j = 0; j < k; ++j) {
        merged.insert(merged.end(), rows.begin() + qsizetype(from), rows.begin() + place[j]);
        from = size_t(place[j]);
        // The size just before the push is the row's final index. With places 2 and 4 among five
        // old rows, the first new row lands at 2 and the second at 5, moved on by the one before
        // it.
        at[order[j]] = qsizetype(merged.size());
        merged.push_back(rows[n + j]);
    }
    // Stops at n, not at the end: the rows after it are the appended ones, which the loop has
    // already placed.
    merged.insert(merged.end(), rows.begin() + qsizetype(from), rows.begin() + qsizetype(n));
    rows.swap(merged);
    return at;
}
