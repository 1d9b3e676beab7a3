#include "journal/voucher_posting.h"

#include <algorithm>

JournalEdits DirectEdits(Book& book) {
    JournalEdits edits;
    edits.remove = [&book](qsizetype index) { book.journal.erase(book.journal.begin() + index); };
    edits.insert = [&book](qsizetype index, JournalEntry entry) {
        book.journal.insert(book.journal.begin() + index, std::move(entry));
    };
    return edits;
}

namespace {
// Rows leave from the last, so the indices before stay valid; returns the
// serials in journal order.
std::vector<int> RemoveRows(Book& book, const std::vector<qsizetype>& rows,
                            const JournalEdits& edits) {
    std::vector<int> serials;
    serials.reserve(rows.size());
    for (qsizetype row : rows) {
        serials.push_back(book.journal.serial(row));
    }
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        edits.remove(*it);
    }
    return serials;
}
}  // namespace

VoucherPosting PostVoucher(Book& book, VoucherRegistry& registry, int id, const Voucher& voucher,
                           const VoucherCheck& check, const JournalEdits& edits) {
    VoucherPosting posting;
    std::vector<VoucherRow> rows = SplitVoucher(voucher, check);
    if (rows.empty()) {
        return posting;
    }
    const QString key = rows.front().entry.priorityKey;
    std::vector<int> serials;
    qsizetype at = -1;
    if (id != 0 && registry.numberOf(id) != 0) {
        const std::vector<qsizetype> old = RowsOfVoucher(book.journal, id);
        if (!old.empty() && book.journal.priorityKey(old.front()) == key) {
            at = old.front();
        }
        serials = RemoveRows(book, old, edits);
        posting.number = registry.numberOf(id);
        registry.replace(id, VoucherRecord{posting.number, voucher});
    } else {
        posting.number = registry.takeNumber();
        id = registry.add(VoucherRecord{posting.number, voucher});
    }
    if (at < 0) {
        at = book.insertionIndex(key);
    }
    posting.id = id;
    posting.firstRow = at;
    posting.rowCount = qsizetype(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        JournalEntry entry = std::move(rows[i].entry);
        entry.voucher = id;
        entry.serial = i < serials.size() ? serials[i] : 0;
        edits.insert(at + qsizetype(i), std::move(entry));
    }
    return posting;
}

qsizetype DeleteVoucher(Book& book, VoucherRegistry& registry, int id, const JournalEdits& edits) {
    const std::vector<qsizetype> rows = RowsOfVoucher(book.journal, id);
    RemoveRows(book, rows, edits);
    registry.remove(id);
    return qsizetype(rows.size());
}

Voucher VoucherForEditing(const Book& book, const VoucherRegistry& registry, int id) {
    const std::vector<qsizetype> rows = RowsOfVoucher(book.journal, id);
    if (const VoucherRecord* record = registry.find(id);
        record != nullptr && !registry.isUnmatched(id)) {
        return record->entered;
    }
    Voucher voucher;
    for (qsizetype row : rows) {
        const JournalEntry e = book.journal.entry(row);
        if (voucher.date.isEmpty()) {
            voucher.date = e.date;
        }
        voucher.lines.push_back(
            {e.debitAccount, e.debitAmount, e.creditAccount, e.creditAmount, e.description});
    }
    return voucher;
}
