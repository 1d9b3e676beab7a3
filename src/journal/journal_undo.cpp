#include "journal/journal_undo.h"

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <unordered_set>

VoucherState CaptureRow(const Book& book, const VoucherRegistry& registry, qsizetype row) {
    const int id = book.journal.voucher(row);
    if (id != 0) {
        return CaptureVoucher(book, registry, id);
    }
    VoucherState s;
    s.rows.push_back(book.journal[size_t(row)]);
    s.positions.push_back(row);
    return s;
}

VoucherState CaptureVoucher(const Book& book, const VoucherRegistry& registry, int id) {
    VoucherState s;
    if (id == 0) {
        return s;  // rows without a voucher are captured one by one (CaptureRow)
    }
    s.id = id;
    s.number = registry.numberOf(id);
    if (const VoucherRecord* record = registry.find(id)) {
        s.entered = record->entered;
    }
    for (qsizetype i : RowsOfVoucher(book.journal, id)) {
        s.rows.push_back(book.journal[size_t(i)]);
        s.positions.push_back(i);
    }
    return s;
}

std::vector<VoucherState> CaptureVouchers(const Book& book, const VoucherRegistry& registry,
                                          const std::vector<int>& ids) {
    std::vector<VoucherState> states(ids.size());
    std::unordered_map<int, size_t> at;
    at.reserve(ids.size());
    for (size_t k = 0; k < ids.size(); ++k) {
        VoucherState& s = states[k];
        s.id = ids[k];
        s.number = registry.numberOf(ids[k]);
        if (const VoucherRecord* record = registry.find(ids[k])) {
            s.entered = record->entered;
        }
        at.emplace(ids[k], k);
    }
    const qsizetype n = qsizetype(book.journal.size());
    for (qsizetype i = 0; i < n; ++i) {
        const auto found = at.find(book.journal.voucher(i));
        if (found != at.end()) {
            states[found->second].rows.push_back(book.journal[size_t(i)]);
            states[found->second].positions.push_back(i);
        }
    }
    return states;
}

bool SameAccountTable(const std::vector<Account>& a, const std::vector<Account>& b) {
    return std::equal(
        a.begin(), a.end(), b.begin(), b.end(), [](const Account& x, const Account& y) {
            return x.name == y.name && x.class1 == y.class1 && x.class2 == y.class2 &&
                   x.class3 == y.class3 && x.code == y.code && x.openingBalance == y.openingBalance;
        });
}

QString DescribeEntryStep(const QString& kind, const JournalEntry& row) {
    return kind + u' ' + row.date + u' ' + row.debitAccount + u' ' + row.debitAmount;
}

void JournalUndoStack::push(UndoStep step) {
    for (VoucherState& s : step.before) {
        s.takenOutAtSave = saves_;  // the change has just taken them out
    }
    done_.push_back(std::move(step));
    undone_.clear();
}

bool JournalUndoStack::undo(Book& book, VoucherRegistry& registry) {
    if (done_.empty()) {
        return false;
    }
    UndoStep step = std::move(done_.back());
    done_.pop_back();
    Apply(step, false, book, registry);
    lastAccounts_ = step.accountsBefore;
    undone_.push_back(std::move(step));
    return true;
}

bool JournalUndoStack::redo(Book& book, VoucherRegistry& registry) {
    if (undone_.empty()) {
        return false;
    }
    UndoStep step = std::move(undone_.back());
    undone_.pop_back();
    Apply(step, true, book, registry);
    lastAccounts_ = step.accountsAfter;
    done_.push_back(std::move(step));
    return true;
}

bool JournalUndoStack::undoChangesAccounts() const {
    return canUndo() && done_.back().accountsBefore.has_value();
}

bool JournalUndoStack::redoChangesAccounts() const {
    return canRedo() && undone_.back().accountsAfter.has_value();
}

void JournalUndoStack::clear() {
    done_.clear();
    undone_.clear();
    movedIds_.clear();
}

int JournalUndoStack::CurrentId(int id) const {
    // Ids are never given twice, so the chain ends.
    for (auto at = movedIds_.find(id); at != movedIds_.end(); at = movedIds_.find(id)) {
        id = at->second;
    }
    return id;
}

namespace {
// Puts a row back at `position` when that is still a place for its key among
// rows of the same key, else after them.
void PutBack(Journal& journal, Book& book, JournalEntry row, qsizetype position) {
    const qsizetype size = qsizetype(journal.size());
    if (position >= 0 && position <= size &&
        (position == 0 || journal.entry(position - 1).priorityKey <= row.priorityKey) &&
        (position == size || row.priorityKey <= journal.entry(position).priorityKey)) {
        journal.insert(journal.begin() + position, row);
        return;
    }
    book.insertEntry(std::move(row));
}
// Puts rows back as PutBack puts each, the rows that stay moving once: in the
// order of their places, each at its place when that is still one for its key
// between its neighbours, the others after their key's rows.
void PutBackAll(Book& book, std::vector<std::pair<JournalEntry, qsizetype>> coming) {
    if (coming.size() <= 1) {
        for (auto& [row, position] : coming) {
            PutBack(book.journal, book, std::move(row), position);
        }
        return;
    }
    std::stable_sort(coming.begin(), coming.end(), [](const auto& a, const auto& b) {
        return (a.second < 0 ? std::numeric_limits<qsizetype>::max() : a.second) <
               (b.second < 0 ? std::numeric_limits<qsizetype>::max() : b.second);
    });
    Journal& journal = book.journal;
    const size_t n = journal.size();
    for (const auto& c : coming) {
        journal.push_back(c.first);  // made rows at the end, merged below
    }
    std::vector<Journal::Row>& rows = JournalBuilder(&journal).rows();
    std::vector<Journal::Row> merged;
    merged.reserve(rows.size());
    std::vector<JournalEntry> later;
    size_t from = 0;
    QString lastKey;
    bool any = false;
    for (size_t k = 0; k < coming.size(); ++k) {
        const QString& key = coming[k].first.priorityKey;
        const qsizetype position = coming[k].second;
        if (position >= 0) {
            while (qsizetype(merged.size()) < position && from < n) {
                lastKey = journal.priorityKey(qsizetype(from));
                any = true;
                merged.push_back(rows[from++]);
            }
        }
        const bool fits = position >= 0 && qsizetype(merged.size()) == position &&
                          (!any || lastKey <= key) &&
                          (from == n || key <= journal.priorityKey(qsizetype(from)));
        if (fits) {
            merged.push_back(rows[n + k]);
            lastKey = key;
            any = true;
        } else {
            later.push_back(std::move(coming[k].first));
        }
    }
    merged.insert(merged.end(), rows.begin() + qsizetype(from), rows.begin() + qsizetype(n));
    rows.swap(merged);
    for (JournalEntry& row : later) {
        book.insertEntry(std::move(row));
    }
}
}  // namespace

void JournalUndoStack::Apply(UndoStep& step, bool forward, Book& book, VoucherRegistry& registry) {
    std::vector<VoucherState>& out = forward ? step.before : step.after;
    std::vector<VoucherState>& in = forward ? step.after : step.before;

    // The vouchers that go: their rows as they stand now (a save since may
    // have given them serials), taken out of the journal.
    std::vector<std::pair<int, std::vector<int>>> serialsByNumber;
    std::vector<qsizetype> taken;
    // The rows of every voucher that goes, in one pass over the journal.
    std::unordered_map<int, std::vector<qsizetype>> rowsOf;
    for (const VoucherState& s : out) {
        if (const int id = CurrentId(s.id); id != 0) {
            rowsOf.emplace(id, std::vector<qsizetype>());
        }
    }
    if (!rowsOf.empty()) {
        const qsizetype n = qsizetype(book.journal.size());
        for (qsizetype i = 0; i < n; ++i) {
            const auto found = rowsOf.find(book.journal.voucher(i));
            if (found != rowsOf.end()) {
                found->second.push_back(i);
            }
        }
    }
    for (VoucherState& s : out) {
        const int id = CurrentId(s.id);
        std::vector<qsizetype> rows;
        if (id != 0) {
            rows = rowsOf[id];
        } else if (!s.rows.empty()) {
            // A row without a voucher is known by its texts and serial.
            for (qsizetype i = 0; i < qsizetype(book.journal.size()); ++i) {
                const JournalEntry e = book.journal[size_t(i)];
                if (e == s.rows.front() && e.serial == s.rows.front().serial) {
                    rows.push_back(i);
                    break;
                }
            }
        }
        s.rows.clear();
        s.positions.clear();
        std::vector<int> serials;
        for (qsizetype i : rows) {
            s.rows.push_back(book.journal[size_t(i)]);
            s.positions.push_back(i);
            serials.push_back(book.journal.serial(i));
            taken.push_back(i);
        }
        s.takenOutAtSave = saves_;
        serialsByNumber.emplace_back(s.number, std::move(serials));
        if (id != 0) {
            registry.remove(id);
        }
    }
    std::sort(taken.begin(), taken.end());
    taken.erase(std::unique(taken.begin(), taken.end()), taken.end());
    if (taken.size() <= 1) {
        for (qsizetype i : taken) {
            book.journal.erase(book.journal.begin() + i);
        }
    } else {
        // Many rows out at once: the rows that stay move once.
        std::vector<Journal::Row>& rows = JournalBuilder(&book.journal).rows();
        std::vector<Journal::Row> kept;
        kept.reserve(rows.size() - taken.size());
        size_t next = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            if (next < taken.size() && size_t(taken[next]) == i) {
                ++next;
            } else {
                kept.push_back(rows[i]);
            }
        }
        rows.swap(kept);
    }

    // The account table and the names in the rows, before the rows come back
    // under the names they had.
    if (const auto& accounts = forward ? step.accountsAfter : step.accountsBefore) {
        book.accounts = accounts->accounts;
        if (book.accounts.empty()) {
            book.resetAccounts();
        }
        if (forward) {
            for (const auto& [from, to] : step.renames) {
                book.journal.renameAccount(from, to);
            }
        } else {
            for (auto r = step.renames.rbegin(); r != step.renames.rend(); ++r) {
                book.journal.renameAccount(r->second, r->first);
            }
        }
    }

    // The vouchers that come: a voucher of the same number that just went
    // hands its serials on (the history sees a correction); one put back
    // before any save since it was taken out keeps its own.
    // Which of their old ids still have rows, in one pass; the rows put back
    // below take new ids, so the answer holds through the loop.
    std::unordered_set<int> withRows;
    if (in.size() > 1) {
        std::unordered_set<int> wanted;
        for (const VoucherState& s : in) {
            wanted.insert(CurrentId(s.id));
        }
        const qsizetype n = qsizetype(book.journal.size());
        for (qsizetype i = 0; i < n; ++i) {
            if (const int v = book.journal.voucher(i); wanted.count(v) != 0) {
                withRows.insert(v);
            }
        }
    }
    const auto hasRows = [&](int id) {
        return in.size() > 1 ? withRows.count(id) != 0 : !RowsOfVoucher(book.journal, id).empty();
    };
    std::vector<std::pair<JournalEntry, qsizetype>> coming;
    for (VoucherState& s : in) {
        // A deletion may have left the voucher's number behind without rows.
        const int old = CurrentId(s.id);
        int id = 0;
        if (old > 0) {
            if (registry.numberOf(old) != 0 && !hasRows(old)) {
                registry.remove(old);
            }
            id = s.entered ? registry.add(VoucherRecord{s.number, *s.entered})
                           : registry.addRow(s.number);
            movedIds_[old] = id;
        }
        const std::vector<int>* handed = nullptr;
        for (const auto& [number, serials] : serialsByNumber) {
            if (number == s.number && (number != 0 || serialsByNumber.size() == 1)) {
                handed = &serials;
            }
        }
        const bool ownSerials = handed == nullptr && s.takenOutAtSave == saves_;
        for (size_t r = 0; r < s.rows.size(); ++r) {
            JournalEntry row = s.rows[r];
            row.voucher = id;
            if (handed != nullptr) {
                row.serial = r < handed->size() ? (*handed)[r] : 0;
            } else if (!ownSerials) {
                row.serial = 0;
            }
            coming.emplace_back(std::move(row), r < s.positions.size() ? s.positions[r] : -1);
        }
    }
    PutBackAll(book, std::move(coming));
}
