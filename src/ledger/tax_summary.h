#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "accounts/tax_categories.h"
#include "book/book.h"
#include "book/currency.h"
#include "ledger/period_balances.h"
#include "ledger/report_table.h"
#include "ledger/tax_law.h"

// The tax of one journal row as its caller knows it: the entry's own category
// (from the companion file) or, for a row without one, its account's default.
struct TaxRowClass {
    TaxCategoryId category = TaxCategoryId::OutOfScope;
    // The side of the row whose account the category belongs to (the P/L-side
    // account as a rule): which of the two amounts is taxed, and whether the
    // row goes the category's way (a sale credited) or against it (a sale
    // debited, which reduces it).
    EntrySide side = EntrySide::Debit;
    // 簡易課税's 事業区分 (1 = 第1種 … 6 = 第6種) for a sale; 0 = the return's default.
    std::uint8_t businessKind = 0;
    // 税抜経理: the tax split off this row into its own 仮受/仮払消費税 row, so
    // that the row holds the net amount. Unset for a row holding the amount
    // including tax (税込経理, or a row the split did not touch).
    std::optional<Currency> splitTax;
};

// The class of journal row `index` (0-based). Called once per row of the period.
using TaxRowClassifier = std::function<TaxRowClass(qsizetype index)>;

// An account's default category and 事業区分, keyed by account name.
struct AccountTaxDefault {
    TaxCategoryId category = TaxCategoryId::OutOfScope;
    std::uint8_t businessKind = 0;
};
using AccountTaxDefaults = QHash<QString, AccountTaxDefault>;

// The presets (PresetTaxCategory) of every account of the book.
AccountTaxDefaults PresetAccountTaxDefaults(const Book& book);

// Classes rows by their accounts' defaults alone, as a row without a record of
// its own is classed: the side whose account has a category other than 対象外
// (the P/L account when both have one, the debit side when both or neither
// are P/L accounts); 対象外 rows belong to their P/L account, or to the debit
// account. Names missing from `defaults` are 対象外. Keeps a reference to
// `book`, which must outlive it and not change while it is used.
TaxRowClassifier AccountDefaultClassifier(const Book& book, const AccountTaxDefaults& defaults);

// The same rule for one pair of accounts, each with its default and whether it
// is a P/L account.
TaxRowClass TaxClassOfAccounts(const AccountTaxDefault& debit, bool debitProfitAndLoss,
                               const AccountTaxDefault& credit, bool creditProfitAndLoss);
// The default an entry between the accounts named `debit` and `credit` takes
// (either may be empty or unknown: 対象外, not P/L), as the entry windows show it.
TaxRowClass EntryAccountsTaxDefault(const Book& book, const AccountTaxDefaults& defaults,
                                    const QString& debit, const QString& credit);

// What the rows of one category (of one account, or of all) add up to.
// Amounts are signed by the category's direction: a sale credited and a
// purchase debited count plus, the same posted the other way minus.
struct TaxAmounts {
    Currency gross;       // 税込, split rows' tax included
    Currency splitGross;  // of `gross`, what rows with a split tax hold, tax included
    Currency splitTax;    // of that, the split tax
    std::int64_t rows = 0;
};

// Purchases without qualified invoices of one rate and one deductible share.
struct TaxNoInvoiceGroup {
    TaxCategoryId category;
    const TaxLawRow* share;  // the share row in effect on the purchases' days
    Currency gross;
    std::int64_t rows = 0;
};

// Everything the summary and the return are computed from: one pass over the
// period's journal rows.
struct TaxTotals {
    int fromKey = 0;
    int toKey = 0;
    // Earliest and latest day of a row of a category with a rate; 0 when none.
    int firstRatedKey = 0;
    int lastRatedKey = 0;
    std::array<TaxAmounts, kTaxCategoryCount> byCategory{};
    std::vector<TaxNoInvoiceGroup> noInvoice;
    // Sales, exports and sales returns by 事業区分 (0 = none given), gross.
    std::array<std::array<Currency, kTaxCategoryCount>, 7> byBusinessKind{};
    // Per account name (the journal's name ids) and category.
    struct AccountLine {
        QString account;
        TaxCategoryId category;
        TaxAmounts amounts;
    };
    // In account-table order, then names the table does not hold.
    std::vector<AccountLine> byAccount;
};

// Adds up the rows dated in [start, end]. False with *failure (the message for
// the user) when a row's date or amount does not read, or a total leaves the
// currency range.
bool CollectTaxTotals(const Book& book, const QDate& start, const QDate& end,
                      const TaxRowClassifier& classify, TaxTotals* totals, QString* failure);

// One line of the summary: a category's rows, or one account's rows of it.
// net + national + local = gross: the tax is worked out on the line's total
// (割戻し) for rows that hold it, and taken as split for the rows 税抜経理 split.
struct TaxSummaryLine {
    QString account;  // empty on the summary by category
    TaxCategoryId category;
    std::int64_t rows = 0;
    Currency gross, net, national, local;
};

// The lines of the 消費税集計表 (every category with rows, in table order) and
// of the 税区分別 view (every account and category with rows, accounts in
// table order). False with *failure when a row with a rate lies on a day the
// law table has no rate for.
bool TaxSummaryLines(const TaxTotals& totals, std::vector<TaxSummaryLine>* byCategory,
                     std::vector<TaxSummaryLine>* byAccount, QString* failure);

// 消費税集計表 for [start, end] into `table` (no columns, no rows):
// 区分, 税区分, 件数, 税込金額, 税抜金額, 消費税額, 地方消費税額; the caption is the period.
bool BuildTaxSummary(const Book& book, const QDate& start, const QDate& end,
                     const TaxRowClassifier& classify, ReportTable* table, QString* failure);

// The 税区分別 view: per account and category the same figures, and in 確認 a
// word where the category's side contradicts the account's class (a 収益
// account with a purchase category, a 費用 account with a sales one).
bool BuildTaxByAccount(const Book& book, const QDate& start, const QDate& end,
                       const TaxRowClassifier& classify, ReportTable* table, QString* failure);

// The message when a day of the period has no rate in the law table.
QString TaxRatesUnknownMessage(int fromKey, int toKey);
