#include "ledger/voucher_tax_marks.h"

#include "accounts/tax_categories.h"

namespace {
std::uint8_t MarkAt(const std::vector<std::uint8_t>& marks, int line) {
    return line >= 0 && size_t(line) < marks.size() ? marks[size_t(line)] : kNoTaxMark;
}
}  // namespace

std::vector<std::uint8_t> RowTaxMarks(const std::vector<VoucherRow>& rows,
                                      const std::vector<std::uint8_t>& lineMarks) {
    const std::uint8_t outOfScope = TaxCategoryMark(TaxCategoryId::OutOfScope);
    std::vector<std::uint8_t> marks;
    marks.reserve(rows.size());
    const auto holding = [](const QString& account) {
        return account == ProvisionalPaidTaxAccount() || account == ProvisionalReceivedTaxAccount();
    };
    for (const VoucherRow& row : rows) {
        const std::uint8_t debit = MarkAt(lineMarks, row.debitLine);
        const std::uint8_t credit = MarkAt(lineMarks, row.creditLine);
        // A 仮払/仮受消費税 row is the tax of another: it takes no line's category
        // but that of its own line.
        if (holding(row.entry.debitAccount)) {
            marks.push_back(debit);
        } else if (holding(row.entry.creditAccount)) {
            marks.push_back(credit);
        } else if (debit == kNoTaxMark || (debit == outOfScope && credit != kNoTaxMark)) {
            marks.push_back(credit);
        } else {
            marks.push_back(debit);
        }
    }
    return marks;
}

std::vector<std::uint8_t> LineTaxMarks(const std::vector<VoucherRow>& rows,
                                       const std::vector<std::uint8_t>& rowMarks,
                                       size_t lineCount) {
    std::vector<std::uint8_t> marks(lineCount, kNoTaxMark);
    const auto put = [&](int line, std::uint8_t mark) {
        if (line < 0 || size_t(line) >= lineCount || marks[size_t(line)] != kNoTaxMark) {
            return false;
        }
        marks[size_t(line)] = mark;
        return true;
    };
    for (size_t i = 0; i < rows.size() && i < rowMarks.size(); ++i) {
        const std::uint8_t mark = rowMarks[i];
        if (mark == kNoTaxMark) {
            continue;
        }
        const std::optional<TaxCategoryId> category = TaxCategoryOfMark(mark);
        const bool credited = category && !TaxCategoryIsDebitNatured(*category);
        const int first = credited ? rows[i].creditLine : rows[i].debitLine;
        const int second = credited ? rows[i].debitLine : rows[i].creditLine;
        if (!put(first, mark) && MarkAt(marks, first) != mark) {
            put(second, mark);
        }
    }
    return marks;
}
