#pragma once

#include <QHash>
#include <QString>
#include <map>
#include <set>
#include <vector>

#include "book/journal.h"
#include "journal/voucher.h"

// The vouchers of the open book as the program knows them: each one's lines as
// entered and its 伝票番号, under an id that its journal rows carry in memory
// (JournalEntry::voucher). The rows themselves stay ordinary entries of the
// journal; this only says which of them belong together.
struct VoucherRecord {
    int number = 0;   // 伝票番号
    Voucher entered;  // date and lines as the user entered them
};

// Every entry is a voucher: a row entered on its own is a voucher of one line
// whose line is the row itself, so only its 伝票番号 is kept (four bytes a row,
// whatever the size of the book); the lines as entered are kept for vouchers
// entered as such.
class VoucherRegistry {
  public:
    // A new voucher; returns its id (from 1, never given twice while the book is open).
    int add(VoucherRecord record);
    // A voucher of one row, numbered `number`, whose line is the row itself.
    int addRow(int number);
    // Replaces the record of `id` (a correction keeps the id and the number).
    void replace(int id, VoucherRecord record);
    void remove(int id);
    // The record of a voucher whose lines are kept; nullptr for a row of its own.
    const VoucherRecord* find(int id) const;
    const std::map<int, VoucherRecord>& records() const { return records_; }
    // The 伝票番号 of voucher `id`; 0 when there is no such voucher.
    int numberOf(int id) const {
        return id > 0 && size_t(id) < numbers_.size() ? numbers_[size_t(id)] : 0;
    }
    // The id of the voucher numbered `number`, or 0 (a search, not for every row).
    int idOfNumber(int number) const;
    void clear();

    // A voucher whose rows are no longer what its record says (the book was
    // changed by another program): its rows are shown as they are, with this
    // mark, and are corrected one by one.
    void markUnmatched(int id) { unmatched_.insert(id); }
    bool isUnmatched(int id) const { return unmatched_.count(id) != 0; }
    const std::set<int>& unmatched() const { return unmatched_; }

    // The next 伝票番号: one more than any number given before, also one of a
    // voucher since deleted, so no number is ever used twice. `floor` raises
    // the series to what the companion file has already given out.
    int takeNumber();
    void raiseNumbersTo(int floor);
    int lastNumber() const { return lastNumber_; }

  private:
    void setNumber(int id, int number);

    std::map<int, VoucherRecord> records_;
    std::vector<int> numbers_{0};  // by id
    std::set<int> unmatched_;
    int nextId_ = 1;
    int lastNumber_ = 0;
};

// The journal rows (0-based, journal order) that carry voucher `id`.
std::vector<qsizetype> RowsOfVoucher(const Journal& journal, int id);

// Whether those rows are exactly what the voucher's lines post (SplitVoucher):
// false when the book was changed elsewhere, or the rows were edited one by one.
// A voucher whose rows do not match is shown as its rows, with a note, so that
// no figure is ever taken from its lines.
bool VoucherRowsMatch(const Book& book, const VoucherRecord& record,
                      const std::vector<qsizetype>& rows);
