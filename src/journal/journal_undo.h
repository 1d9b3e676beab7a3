#pragma once

#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "book/book.h"
#include "journal/voucher_registry.h"

// 元に戻す and やり直し over what was done to the open book: each step keeps
// the vouchers (and their journal rows) as they were before and after it, and
// the account table when it changed, so that undoing puts the book back and
// redoing puts the change in again. Undoing is itself a change of the book:
// the history sees it at the next save as what it is (an entry taken out is
// a deletion, an entry put back as it was is a correction), and nothing is
// ever taken out of the history.

// One voucher as it stood in the book: its 伝票番号, its lines as entered
// (none for a row of its own) and its journal rows in journal order.
struct VoucherState {
    int number = 0;
    std::optional<Voucher> entered;
    std::vector<JournalEntry> rows;
    // The id its rows carried when it was captured; a voucher put back gets a
    // new id, which the stack follows.
    int id = 0;
    // Where its rows stood, so that they go back to their places among rows
    // of the same 優先番号.
    std::vector<qsizetype> positions;
    // The saves done before its rows were last taken out of the book: a row
    // put back before the next save keeps its serial (the history never saw it
    // go), one put back after it is a new entry to the history.
    int takenOutAtSave = -1;
};

// The voucher `id` as the book holds it now; rows empty when it has none.
VoucherState CaptureVoucher(const Book& book, const VoucherRegistry& registry, int id);
// The vouchers `ids` (each non-zero) as the book holds them now, in the order
// given, found in one pass over the journal: a step of thousands of vouchers
// (a statement imported) does not walk the journal once for each.
std::vector<VoucherState> CaptureVouchers(const Book& book, const VoucherRegistry& registry,
                                          const std::vector<int>& ids);
// The voucher of journal row `row` (0-based); a row without one on its own.
VoucherState CaptureRow(const Book& book, const VoucherRegistry& registry, qsizetype row);

// An account's default 税区分 as kept beside the book: by the account's name,
// with its code then, the stored category code and 事業区分.
struct AccountTaxState {
    QString account;
    QString accountCode;
    QString category;
    std::uint8_t businessKind = 0;
    bool operator==(const AccountTaxState&) const = default;
};

struct AccountTableState {
    std::vector<Account> accounts;
    // The accounts' default 税区分 with the table, when the step changed them
    // (the account list editor); restored by the window that keeps them.
    std::optional<std::vector<AccountTaxState>> taxDefaults;
};
// Whether two account tables are the same, field by field and in order.
bool SameAccountTable(const std::vector<Account>& a, const std::vector<Account>& b);

struct UndoStep {
    QString what;  // 「追加 2025/04/07 地代家賃 150,000」
    std::vector<VoucherState> before;
    std::vector<VoucherState> after;
    // The account table before and after, with the renames made in the
    // journal's rows in the order they were made (from, to).
    std::optional<AccountTableState> accountsBefore;
    std::optional<AccountTableState> accountsAfter;
    std::vector<std::pair<QString, QString>> renames;
};

// What a step is called in the menu: the kind and the entry's date, debit
// account and amount (「追加 2025/04/07 地代家賃 150,000」).
QString DescribeEntryStep(const QString& kind, const JournalEntry& row);

class JournalUndoStack {
  public:
    // A change just made; what could be redone is gone.
    void push(UndoStep step);

    bool canUndo() const { return !done_.empty(); }
    bool canRedo() const { return !undone_.empty(); }
    QString undoText() const { return canUndo() ? done_.back().what : QString(); }
    QString redoText() const { return canRedo() ? undone_.back().what : QString(); }

    // Takes the last change back (or puts the last undone one in again);
    // false when there is none. The book's journal, vouchers and accounts
    // change; the caller shows them.
    bool undo(Book& book, VoucherRegistry& registry);
    bool redo(Book& book, VoucherRegistry& registry);
    // Whether the step that undo/redo would apply changes the account table.
    bool undoChangesAccounts() const;
    bool redoChangesAccounts() const;

    // The book was saved: rows taken out from now on are gone for the history.
    void bookSaved() { ++saves_; }
    // Another book (or none): nothing of this one can be undone there.
    void clear();

    size_t size() const { return done_.size(); }

    // The account table the last undo or redo put in place (the step's state
    // before, or after); none when that step did not change the table.
    const std::optional<AccountTableState>& lastAppliedAccounts() const { return lastAccounts_; }

  private:
    void Apply(UndoStep& step, bool forward, Book& book, VoucherRegistry& registry);

    // The id a voucher has now, following every put-back since it was captured.
    int CurrentId(int id) const;

    std::map<int, int> movedIds_;  // id → the id the voucher got when it was put back
    std::vector<UndoStep> done_;
    std::vector<UndoStep> undone_;
    std::optional<AccountTableState> lastAccounts_;
    int saves_ = 0;
};
