#include "journal/voucher_registry.h"

#include <algorithm>

int VoucherRegistry::add(VoucherRecord record) {
    const int id = nextId_++;
    records_.emplace(id, std::move(record));
    return id;
}

void VoucherRegistry::replace(int id, VoucherRecord record) {
    records_[id] = std::move(record);
    nextId_ = std::max(nextId_, id + 1);
}

void VoucherRegistry::remove(int id) {
    records_.erase(id);
}

const VoucherRecord* VoucherRegistry::find(int id) const {
    const auto it = records_.find(id);
    return it == records_.end() ? nullptr : &it->second;
}

void VoucherRegistry::clear() {
    records_.clear();
    nextId_ = 1;
    lastNumber_ = 0;
}

int VoucherRegistry::takeNumber() {
    return ++lastNumber_;
}

void VoucherRegistry::raiseNumbersTo(int floor) {
    lastNumber_ = std::max(lastNumber_, floor);
}

std::vector<qsizetype> RowsOfVoucher(const Journal& journal, int id) {
    std::vector<qsizetype> rows;
    if (id <= 0) {
        return rows;
    }
    const qsizetype n = qsizetype(journal.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (journal.voucher(i) == id) {
            rows.push_back(i);
        }
    }
    return rows;
}

bool VoucherRowsMatch(const Book& book, const VoucherRecord& record,
                      const std::vector<qsizetype>& rows) {
    const VoucherCheck check = ValidateVoucher(book, record.entered);
    if (!check.ok) {
        return false;
    }
    const std::vector<VoucherRow> expected = SplitVoucher(record.entered, check);
    if (expected.size() != rows.size()) {
        return false;
    }
    // The rows keep the order they were posted in: one key, inserted together.
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!(book.journal.entry(rows[i]) == expected[i].entry)) {
            return false;
        }
    }
    return true;
}
