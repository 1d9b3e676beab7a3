#pragma once

#include <cstdint>
#include <vector>

#include "journal/voucher.h"

// The 税区分 of a 振替伝票: the window gives each line its own (or none), the
// book keeps it on the rows the voucher posts (JournalEntry::taxCategory).
// Marks are TaxCategoryMark values (kNoTaxMark: none of its own).

// The mark each row of `rows` (SplitVoucher's, in order) carries: the own
// category of the two lines it pairs; when both have one, the one that is not
// 対象外, else the debit line's. A row posting to 仮払消費税 or 仮受消費税 (the
// tax of 税抜経理) takes only the category of that account's line.
std::vector<std::uint8_t> RowTaxMarks(const std::vector<VoucherRow>& rows,
                                      const std::vector<std::uint8_t>& lineMarks);

// The lines' own categories back from the marks their rows carry (a voucher
// read back from the companion keeps its lines' texts only): a row's mark goes
// to the line of the side its category is posted on (a sale to the credit
// line; a purchase, a sales return and 対象外 to the debit line), else to its
// other line.
std::vector<std::uint8_t> LineTaxMarks(const std::vector<VoucherRow>& rows,
                                       const std::vector<std::uint8_t>& rowMarks, size_t lineCount);
