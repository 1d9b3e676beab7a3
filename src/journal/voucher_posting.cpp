#include "journal/voucher_posting.h"

#include <algorithm>

JournalEdits DirectEdits(Book& book) {
    JournalEdits edits;
    edits.remove = [&book](qsizetype first, qsizetype count) { book.journal.erase(first, count); };
    edits.insert = [&book](qsizetype index, const std::vector<JournalEntry>& entries) {
        book.journal.insert(index, entries);
    };
    return edits;
}

namespace {
// Runs of rows leave from the last, so the indices before stay valid; returns
// the serials in journal order.
std::vector<int> RemoveRows(Book& book, const std::vector<qsizetype>& rows,
                            const JournalEdits& edits) {
    std::vector<int> serials;
    serials.reserve(rows.size());
    for (qsizetype row : rows) {
        serials.push_back(book.journal.serial(row));
    }
    size_t end = rows.size();
    while (end > 0) {
        size_t begin = end - 1;
        while (begin > 0 && rows[begin - 1] + 1 == rows[begin]) {
            --begin;
        }
        edits.remove(rows[begin], qsizetype(end - begin));
        end = begin;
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
    std::vector<JournalEntry> entries;
    entries.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        JournalEntry entry = std::move(rows[i].entry);
        entry.voucher = id;
        entry.closing = voucher.closing;
        entry.serial = i < serials.size() ? serials[i] : 0;
        entries.push_back(std::move(entry));
    }
    edits.insert(at, entries);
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
