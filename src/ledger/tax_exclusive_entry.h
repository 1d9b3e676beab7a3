#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "book/book.h"
#include "journal/entry_check.h"
#include "journal/voucher.h"
#include "journal/voucher_posting.h"
#include "journal/voucher_registry.h"
#include "ledger/tax_law.h"
#include "ledger/tax_summary.h"

// 税抜経理 at 登録: an entry of one debit and one credit account whose taxed
// side has a category with a rate is kept as a voucher of two rows, the net
// amount on the taxed account and the tax on 仮払消費税 (a purchase) or
// 仮受消費税 (a sale), both against the other account:
//   消耗品費 1,100 / 現金 1,100 (課税仕入10%) → 消耗品費 1,000 / 現金, 仮払消費税 100 / 現金.
// The tax is the line's, rounded as the book is set (SplitTaxIncluded).
struct ExclusiveTaxEntry {
    Voucher voucher;                     // the entry's date, its line and the tax line
    std::vector<std::uint8_t> rowMarks;  // the 税区分 each posted row carries
    Currency tax;
    QString holdingAccount;  // 仮払消費税 or 仮受消費税
};

// The split of the entry `texts` (checked: one amount on both sides) whose
// rows are classed `taxed` (its category and taxed side; `ownMark` the
// category the entry carries of its own, or kNoTaxMark); nullopt when
// nothing is split: a category without a rate, a day the law has no rate
// for, an amount that does not read, a tax of 0.
std::optional<ExclusiveTaxEntry> SplitForExclusiveTax(const EntryTexts& texts,
                                                      const TaxRowClass& taxed,
                                                      std::uint8_t ownMark, TaxRounding rounding);

// The holding account `entry` posts to, as the book would get it when it
// lacks it (MissingTaxAccounts: 仮払消費税 in 流動資産, 仮受消費税 in
// 流動負債, at the standard chart's code or the next free one); empty when
// the book has it.
std::vector<Account> MissingHoldingAccounts(const Book& book, const ExclusiveTaxEntry& entry);

// Posts the split as a new voucher (its rows carrying their 税区分), through
// `edits`; rowCount 0 with *refusal the check's messages when the voucher
// does not pass (an account missing).
VoucherPosting PostExclusiveTaxEntry(Book& book, VoucherRegistry& registry,
                                     const ExclusiveTaxEntry& entry, const JournalEdits& edits,
                                     QString* refusal);

// Whether journal row `taxRow` is the tax split off row `netRow` (classed
// `net`): same day and voucher, the holding account of net's category on its
// taxed side, and the same account on the other side.
bool IsSplitTaxRow(const Journal& journal, qsizetype netRow, const TaxRowClass& net,
                   qsizetype taxRow);
