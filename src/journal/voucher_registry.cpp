#include "journal/voucher_registry.h"

#include <algorithm>

void VoucherRegistry::setNumber(int id, int number) {
    if (size_t(id) >= numbers_.size()) {
        numbers_.resize(size_t(id) + 1, 0);
    }
    numbers_[size_t(id)] = number;
}

int VoucherRegistry::add(VoucherRecord record) {
    const int id = nextId_++;
    setNumber(id, record.number);
    records_.emplace(id, std::move(record));
    return id;
}

int VoucherRegistry::addRow(int number) {
    const int id = nextId_++;
    setNumber(id, number);
    return id;
}

void VoucherRegistry::replace(int id, VoucherRecord record) {
    setNumber(id, record.number);
    records_[id] = std::move(record);
    unmatched_.erase(id);
    nextId_ = std::max(nextId_, id + 1);
}

void VoucherRegistry::remove(int id) {
    records_.erase(id);
    unmatched_.erase(id);
    if (id > 0 && size_t(id) < numbers_.size()) {
        numbers_[size_t(id)] = 0;
    }
}

int VoucherRegistry::idOfNumber(int number) const {
    if (number <= 0) {
        return 0;
    }
    for (size_t id = 1; id < numbers_.size(); ++id) {
        if (numbers_[id] == number) {
            return int(id);
        }
    }
    return 0;
}

const VoucherRecord* VoucherRegistry::find(int id) const {
    const auto it = records_.find(id);
    return it == records_.end() ? nullptr : &it->second;
}

void VoucherRegistry::clear() {
    records_.clear();
    numbers_.assign(1, 0);
    unmatched_.clear();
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
