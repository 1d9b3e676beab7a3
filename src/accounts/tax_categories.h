#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

// The consumption-tax categories (税区分) an account carries by default and an
// entry carries for itself. The table is data: each category has a code that the
// companion file stores (never renumbered, never reused), the name the windows
// show, the side of the business it belongs to, its rate and what kind of
// transaction it is.

enum class TaxSide : std::uint8_t {
    None,      // 対象外: no side of the return
    Sales,     // 売上 and what reduces it (返還, 貸倒れ)
    Purchase,  // 仕入 and its returns
};

enum class TaxRate : std::uint8_t {
    None,      // no tax at a rate (免税, 非課税, 対象外)
    Standard,  // 10 %
    Reduced,   // 8 %（軽減）
};

enum class TaxKind : std::uint8_t {
    Taxable,           // 課税売上 / 課税仕入
    TaxableNoInvoice,  // 課税仕入 from a supplier without qualified invoices
    Export,            // 輸出免税: a taxable sale at 0 %
    NonTaxable,        // 非課税売上 / 非課税仕入
    OutOfScope,        // 対象外
    Return,            // 売上返還 / 仕入返還 (値引, 戻り, 割戻し)
    BadDebt,           // 貸倒れ of a taxable sale
};

// Positions in the table; the stored form is the code, not the position.
enum class TaxCategoryId : std::uint8_t {
    Sales10,
    Sales8,
    ExportSales,
    NonTaxableSales,
    Purchase10,
    Purchase8,
    PurchaseNoInvoice10,
    PurchaseNoInvoice8,
    NonTaxablePurchase,
    OutOfScope,
    SalesReturn10,
    SalesReturn8,
    PurchaseReturn10,
    PurchaseReturn8,
    BadDebt10,
    BadDebt8,
};
inline constexpr int kTaxCategoryCount = 16;

struct TaxCategory {
    TaxCategoryId id;
    const char16_t* code;  // stored in the companion file
    const char16_t* name;  // shown
    TaxSide side;
    TaxRate rate;
    TaxKind kind;
};

// Every category, in the order the lists and the summary show them.
const std::array<TaxCategory, kTaxCategoryCount>& TaxCategories();
const TaxCategory& TaxCategoryOf(TaxCategoryId id);
QString TaxCategoryName(TaxCategoryId id);
QString TaxCategoryCode(TaxCategoryId id);
// The category a stored code names; nullopt for a code this program does not
// know (a newer program's), which the caller shows as such instead of guessing.
std::optional<TaxCategoryId> TaxCategoryByCode(const QString& code);
// The category whose shown name is `name` exactly, for the command line.
std::optional<TaxCategoryId> TaxCategoryByName(const QString& name);
// A category as scripts, rules and profiles write it: its code (P10) or its
// name (課税仕入10%).
std::optional<TaxCategoryId> TaxCategoryByCodeOrName(const QString& text);
// A 税区分 as written in a rule or chosen in a list, by its name
// ("課税仕入10%"); a text that is no code is shown as it is.
QString TaxCategoryShownName(const QString& written);

// How a journal row holds its own category in memory (JournalEntry::taxCategory):
// 0 for none of its own, the category's position + 1, or kUnknownTaxMark for a
// stored code this program does not know (the companion's record is kept).
inline constexpr std::uint8_t kNoTaxMark = 0;
inline constexpr std::uint8_t kUnknownTaxMark = 0xff;
inline std::uint8_t TaxCategoryMark(TaxCategoryId id) {
    return std::uint8_t(std::uint8_t(id) + 1);
}
// The category of a mark; nullopt for none and for an unknown code.
std::optional<TaxCategoryId> TaxCategoryOfMark(std::uint8_t mark);

// Whether a posting of the category's account on the debit side is the
// category's own direction: a purchase, a sales return, a bad debt. Sales and
// purchase returns are the other way round; 対象外 counts debits.
bool TaxCategoryIsDebitNatured(TaxCategoryId id);

// Whether 税抜経理 splits a line of the category into its net amount and a tax
// row: every category with a rate.
bool TaxCategoryIsSplit(TaxCategoryId id);

// The account a split line's tax goes to: "仮受消費税" for the sales side,
// "仮払消費税" for the purchase side; empty for a category that is not split.
QString TaxHoldingAccount(TaxCategoryId id);

// Names of the accounts 税抜経理 and the year-end entry use.
QString ProvisionalReceivedTaxAccount();  // 仮受消費税
QString ProvisionalPaidTaxAccount();      // 仮払消費税
QString AccruedConsumptionTaxAccount();   // 未払消費税等
QString AccruedRefundTaxAccount();        // 未収消費税等

// The category an account starts with, as Japanese packages preset their
// standard charts: by name for the accounts they know, 対象外 for every
// balance-sheet account (資産, 負債, 資本) and for every account they do not
// know. `note` is set where the default is right only for most users.
struct TaxCategoryPreset {
    TaxCategoryId category = TaxCategoryId::OutOfScope;
    QString note;
};
TaxCategoryPreset PresetTaxCategory(const QString& accountName, const QString& topClass);
