#include "accounts/tax_categories.h"

namespace {

using Id = TaxCategoryId;
using Side = TaxSide;
using Rate = TaxRate;
using Kind = TaxKind;

// Codes are what the companion file keeps: a category may be renamed, never
// recoded.
constexpr std::array<TaxCategory, kTaxCategoryCount> kCategories = {{
    {Id::Sales10, u"S10", u"課税売上10%", Side::Sales, Rate::Standard, Kind::Taxable},
    {Id::Sales8, u"S08", u"課税売上8%（軽減）", Side::Sales, Rate::Reduced, Kind::Taxable},
    {Id::ExportSales, u"SEX", u"輸出免税", Side::Sales, Rate::None, Kind::Export},
    {Id::NonTaxableSales, u"SNT", u"非課税売上", Side::Sales, Rate::None, Kind::NonTaxable},
    {Id::Purchase10, u"P10", u"課税仕入10%", Side::Purchase, Rate::Standard, Kind::Taxable},
    {Id::Purchase8, u"P08", u"課税仕入8%（軽減）", Side::Purchase, Rate::Reduced, Kind::Taxable},
    {Id::PurchaseNoInvoice10, u"PN10", u"課税仕入（適格請求書なし）10%", Side::Purchase,
     Rate::Standard, Kind::TaxableNoInvoice},
    {Id::PurchaseNoInvoice8, u"PN08", u"課税仕入（適格請求書なし）8%（軽減）", Side::Purchase,
     Rate::Reduced, Kind::TaxableNoInvoice},
    {Id::NonTaxablePurchase, u"PNT", u"非課税仕入", Side::Purchase, Rate::None, Kind::NonTaxable},
    {Id::OutOfScope, u"OUT", u"対象外", Side::None, Rate::None, Kind::OutOfScope},
    {Id::SalesReturn10, u"SR10", u"売上返還10%", Side::Sales, Rate::Standard, Kind::Return},
    {Id::SalesReturn8, u"SR08", u"売上返還8%（軽減）", Side::Sales, Rate::Reduced, Kind::Return},
    {Id::PurchaseReturn10, u"PR10", u"仕入返還10%", Side::Purchase, Rate::Standard, Kind::Return},
    {Id::PurchaseReturn8, u"PR08", u"仕入返還8%（軽減）", Side::Purchase, Rate::Reduced,
     Kind::Return},
    {Id::BadDebt10, u"BD10", u"貸倒れ10%", Side::Sales, Rate::Standard, Kind::BadDebt},
    {Id::BadDebt8, u"BD08", u"貸倒れ8%（軽減）", Side::Sales, Rate::Reduced, Kind::BadDebt},
}};

// The table is indexed by id; a category out of place would give another's figures.
constexpr bool InIdOrder() {
    for (int i = 0; i < kTaxCategoryCount; ++i) {
        if (int(kCategories[size_t(i)].id) != i) {
            return false;
        }
    }
    return true;
}
static_assert(InIdOrder());

struct NamedPreset {
    const char16_t* account;
    Id category;
    const char16_t* note;
};

// What Japanese packages give the accounts of their standard charts. Accounts
// not named here take 対象外 until the user chooses.
constexpr NamedPreset kNamedPresets[] = {
    {u"売上高", Id::Sales10, nullptr},
    {u"売上値引高", Id::SalesReturn10, nullptr},
    {u"売上戻り高", Id::SalesReturn10, nullptr},
    {u"仕入高", Id::Purchase10, nullptr},
    {u"仕入値引高", Id::PurchaseReturn10, nullptr},
    {u"仕入戻し高", Id::PurchaseReturn10, nullptr},
    {u"消耗品費", Id::Purchase10, nullptr},
    {u"通信費", Id::Purchase10, nullptr},
    {u"水道光熱費", Id::Purchase10, nullptr},
    {u"旅費交通費", Id::Purchase10, nullptr},
    {u"広告宣伝費", Id::Purchase10, nullptr},
    {u"支払手数料", Id::Purchase10, nullptr},
    {u"地代家賃", Id::Purchase10,
     u"住宅の家賃と地代（土地の貸借）は非課税です。事務所・店舗の家賃だけが課税仕入です。"},
    {u"接待交際費", Id::Purchase10, nullptr},
    {u"会議費", Id::Purchase10, nullptr},
    {u"修繕費", Id::Purchase10, nullptr},
    {u"新聞図書費", Id::Purchase10, nullptr},
    {u"荷造運賃", Id::Purchase10, nullptr},
    {u"外注費", Id::Purchase10, nullptr},
    {u"雑費", Id::Purchase10, nullptr},
    {u"福利厚生費", Id::Purchase10, u"慶弔見舞金や社内の給付は対象外です。"},
    {u"保険料", Id::NonTaxablePurchase, nullptr},
    {u"給料手当", Id::OutOfScope, nullptr},
    {u"法定福利費", Id::OutOfScope, nullptr},
    {u"租税公課", Id::OutOfScope, nullptr},
    {u"減価償却費", Id::OutOfScope, nullptr},
    {u"受取利息", Id::NonTaxableSales, nullptr},
    {u"支払利息", Id::NonTaxablePurchase, nullptr},
    {u"貸倒損失", Id::BadDebt10, nullptr},
};

bool IsBalanceSheetClass(const QString& topClass) {
    return topClass == u"資産" || topClass == u"負債" || topClass == u"資本";
}

}  // namespace

const std::array<TaxCategory, kTaxCategoryCount>& TaxCategories() {
    return kCategories;
}

const TaxCategory& TaxCategoryOf(TaxCategoryId id) {
    return kCategories[size_t(id)];
}

QString TaxCategoryName(TaxCategoryId id) {
    return QString::fromUtf16(TaxCategoryOf(id).name);
}

QString TaxCategoryCode(TaxCategoryId id) {
    return QString::fromUtf16(TaxCategoryOf(id).code);
}

std::optional<TaxCategoryId> TaxCategoryByCode(const QString& code) {
    for (const TaxCategory& c : kCategories) {
        if (code == QStringView(c.code)) {
            return c.id;
        }
    }
    return std::nullopt;
}

std::optional<TaxCategoryId> TaxCategoryByName(const QString& name) {
    for (const TaxCategory& c : kCategories) {
        if (name == QStringView(c.name)) {
            return c.id;
        }
    }
    return std::nullopt;
}

std::optional<TaxCategoryId> TaxCategoryByCodeOrName(const QString& text) {
    const std::optional<TaxCategoryId> byCode = TaxCategoryByCode(text);
    return byCode ? byCode : TaxCategoryByName(text);
}

QString TaxCategoryShownName(const QString& written) {
    const std::optional<TaxCategoryId> id = TaxCategoryByCode(written);
    return id ? TaxCategoryName(*id) : written;
}

bool TaxCategoryIsDebitNatured(TaxCategoryId id) {
    const TaxCategory& c = TaxCategoryOf(id);
    switch (c.kind) {
        case Kind::Return:
            return c.side == Side::Sales;
        case Kind::BadDebt:
        case Kind::OutOfScope:
            return true;
        default:
            return c.side == Side::Purchase;
    }
}

bool TaxCategoryIsSplit(TaxCategoryId id) {
    return TaxCategoryOf(id).rate != Rate::None;
}

QString TaxHoldingAccount(TaxCategoryId id) {
    if (!TaxCategoryIsSplit(id)) {
        return QString();
    }
    return TaxCategoryOf(id).side == Side::Sales ? ProvisionalReceivedTaxAccount()
                                                 : ProvisionalPaidTaxAccount();
}

QString ProvisionalReceivedTaxAccount() {
    return u"仮受消費税"_qs;
}

QString ProvisionalPaidTaxAccount() {
    return u"仮払消費税"_qs;
}

QString AccruedConsumptionTaxAccount() {
    return u"未払消費税等"_qs;
}

QString AccruedRefundTaxAccount() {
    return u"未収消費税等"_qs;
}

TaxCategoryPreset PresetTaxCategory(const QString& accountName, const QString& topClass) {
    if (IsBalanceSheetClass(topClass)) {
        return {};
    }
    for (const NamedPreset& p : kNamedPresets) {
        if (accountName == QStringView(p.account)) {
            return {p.category, p.note ? QString::fromUtf16(p.note) : QString()};
        }
    }
    return {};
}

std::optional<TaxCategoryId> TaxCategoryOfMark(std::uint8_t mark) {
    if (mark == kNoTaxMark || mark > kTaxCategoryCount) {
        return std::nullopt;
    }
    return TaxCategoryId(mark - 1);
}
