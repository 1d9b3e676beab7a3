#pragma once

#include <QHash>
#include <QString>
#include <map>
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

class VoucherRegistry {
  public:
    // A new voucher; returns its id (from 1, never given twice while the book is open).
    int add(VoucherRecord record);
    // Replaces the record of `id` (a correction keeps the id and the number).
    void replace(int id, VoucherRecord record);
    void remove(int id);
    const VoucherRecord* find(int id) const;
    const std::map<int, VoucherRecord>& records() const { return records_; }
    void clear();

    // The next 伝票番号: one more than any number given before, also one of a
    // voucher since deleted, so no number is ever used twice. `floor` raises
    // the series to what the companion file has already given out.
    int takeNumber();
    void raiseNumbersTo(int floor);
    int lastNumber() const { return lastNumber_; }

  private:
    std::map<int, VoucherRecord> records_;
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
