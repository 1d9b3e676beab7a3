#include "ledger/tax_return.h"

#include <numeric>
#include <optional>

#include "book/amount_text.h"
#include "ledger/journal_date_range.h"
#include "ledger/ledger_error.h"
#include "ledger/tax_law.h"

namespace {

using Id = TaxCategoryId;

constexpr int kRates = 2;
constexpr TaxRate kRateOf[kRates] = {TaxRate::Standard, TaxRate::Reduced};
constexpr Id kSales[kRates] = {Id::Sales10, Id::Sales8};
constexpr Id kSalesReturns[kRates] = {Id::SalesReturn10, Id::SalesReturn8};
constexpr Id kBadDebts[kRates] = {Id::BadDebt10, Id::BadDebt8};
constexpr Id kPurchases[kRates] = {Id::Purchase10, Id::Purchase8};
constexpr Id kNoInvoice[kRates] = {Id::PurchaseNoInvoice10, Id::PurchaseNoInvoice8};
constexpr Id kPurchaseReturns[kRates] = {Id::PurchaseReturn10, Id::PurchaseReturn8};
constexpr int kKinds = 6;

// One rate's parts through the period.
struct Rate {
    TaxFraction national;         // of the amount without tax (7.8 %)
    TaxFraction nationalOfGross;  // of an amount including tax (7.8/110)
    TaxFraction netOfGross;       // the amount without tax in one including it (100/110)
};

// The law's values through the period, or a refusal.
struct Law {
    std::array<Rate, kRates> rates;
    TaxFraction localOfNational;
    std::int64_t baseUnit = 0;
    std::int64_t dueUnit = 0;
};

bool LoadLaw(int fromKey, int toKey, Law* law) {
    for (int r = 0; r < kRates; ++r) {
        const int kind = TaxLawKind(kRateOf[r]);
        const auto whole = TaxLawThroughout(TaxProvision::Rate, kind, fromKey, toKey);
        const auto national = TaxLawThroughout(TaxProvision::NationalRate, kind, fromKey, toKey);
        if (!whole || !national) {
            return false;
        }
        const TaxFraction gross{whole->den + whole->num, whole->den};
        law->rates[size_t(r)] = {*national, *national / gross, TaxFraction{1, 1} / gross};
    }
    const auto local = TaxLawThroughout(TaxProvision::LocalOfNational, 0, fromKey, toKey);
    const auto base = TaxLawThroughout(TaxProvision::BaseUnit, 0, fromKey, toKey);
    const auto due = TaxLawThroughout(TaxProvision::DueUnit, 0, fromKey, toKey);
    if (!local || !base || !due) {
        return false;
    }
    law->localOfNational = *local;
    law->baseUnit = base->num / base->den;
    law->dueUnit = due->num / due->den;
    return true;
}

// The row of a provision in effect on some day of [fromKey, toKey].
const TaxLawRow* InEffectDuring(TaxProvision provision, int fromKey, int toKey) {
    for (const TaxLawRow& row : TaxLawTable()) {
        if (row.provision == provision && row.fromKey <= toKey && row.toKey >= fromKey) {
            return &row;
        }
    }
    return nullptr;
}

const TaxLawRow* FirstRow(TaxProvision provision) {
    for (const TaxLawRow& row : TaxLawTable()) {
        if (row.provision == provision) {
            return &row;
        }
    }
    return nullptr;
}

Currency Gross(const TaxTotals& t, Id id) {
    return t.byCategory[size_t(id)].gross;
}

Currency Max0(Currency v) {
    return v < Currency() ? Currency() : v;
}

Currency Whole(Currency v) {
    return CutTaxAmount(v, {1, 1});
}

// Tax on purchases of one rate that may be deducted: the qualified purchases in
// full, those without qualified invoices at the share of their days, less
// purchase returns; one cut to the yen over the exact sum.
Currency PurchaseTax(const TaxTotals& t, int r, const Rate& rate) {
    std::int64_t common = 1;
    for (const TaxNoInvoiceGroup& g : t.noInvoice) {
        common = std::lcm(common, g.share->value.den);
    }
    TaxInt128 sum = TaxInt128(Gross(t, kPurchases[r]).raw()) * common -
                    TaxInt128(Gross(t, kPurchaseReturns[r]).raw()) * common;
    for (const TaxNoInvoiceGroup& g : t.noInvoice) {
        if (g.category == kNoInvoice[r]) {
            sum += TaxInt128(g.gross.raw()) * g.share->value.num * (common / g.share->value.den);
        }
    }
    return RoundTaxAmount(sum * rate.nationalOfGross.num,
                          TaxInt128(common) * rate.nationalOfGross.den, 1);
}

// base × Σ K_k w_k / Σ K_k: the deduction of one rate when each kind's share of
// the tax on sales is weighted by its own rate. Zero when there is nothing to
// weight.
Currency WeightedDeduction(Currency base, const std::array<Currency, kKinds + 1>& kindTax,
                           const std::array<TaxFraction, kKinds + 1>& weight) {
    std::int64_t common = 1;
    for (int k = 1; k <= kKinds; ++k) {
        common = std::lcm(common, weight[size_t(k)].den);
    }
    TaxInt128 weighted = 0;
    TaxInt128 all = 0;
    for (int k = 1; k <= kKinds; ++k) {
        // Whole yen: the kinds' taxes were cut already, and the smaller numbers
        // keep the product of three amounts inside 128 bits.
        const TaxInt128 yen = kindTax[size_t(k)].raw() / Currency::kScale;
        weighted += yen * weight[size_t(k)].num * (common / weight[size_t(k)].den);
        all += yen;
    }
    if (base <= Currency() || all <= 0) {
        return Currency();
    }
    return RoundTaxAmount(TaxInt128(base.raw()) * weighted, all * common, 1);
}

struct Simplified {
    PerRate deduction;
    QString rule;
};

QString KindText(int k) {
    return u"第%1種"_qs.arg(k);
}

bool ComputeSimplified(const TaxTotals& t, const TaxReturnSettings& settings, const Law& law,
                       const PerRate& base, Simplified* out, QString* refusal) {
    const auto& byKind = t.byBusinessKind;
    bool unassigned = false;
    for (const Currency& v : byKind[0]) {
        unassigned = unassigned || !v.isZero();
    }
    const int fallback = settings.businessKind;
    if (unassigned && (fallback < 1 || fallback > kKinds)) {
        *refusal =
            u"簡易課税の事業区分（第1種～第6種）が決まっていない売上があります。事業区分を指定してください。"_qs;
        return false;
    }
    std::array<TaxFraction, kKinds + 1> deemed{};
    for (int k = 1; k <= kKinds; ++k) {
        const auto rate = TaxLawThroughout(TaxProvision::DeemedPurchaseRate, k, t.fromKey, t.toKey);
        if (!rate) {
            *refusal = TaxRatesUnknownMessage(t.fromKey, t.toKey);
            return false;
        }
        deemed[size_t(k)] = *rate;
    }
    const auto majority = TaxLawThroughout(TaxProvision::SimplifiedMajority, 0, t.fromKey, t.toKey);
    if (!majority) {
        *refusal = TaxRatesUnknownMessage(t.fromKey, t.toKey);
        return false;
    }

    // Per kind: the tax on its sales less returns by rate, and its 課税売上高
    // (without tax, exports included) for the 75 % rules.
    std::array<std::array<Currency, kKinds + 1>, kRates> kindTax{};
    std::array<Currency, kKinds + 1> kindSales{};
    Currency allSales;
    int kinds = 0;
    for (int k = 1; k <= kKinds; ++k) {
        const auto amount = [&](Id id) {
            Currency v = byKind[size_t(k)][size_t(id)];
            return k == fallback ? v + byKind[0][size_t(id)] : v;
        };
        for (int r = 0; r < kRates; ++r) {
            const Currency net = amount(kSales[r]) - amount(kSalesReturns[r]);
            kindTax[size_t(r)][size_t(k)] = CutTaxAmount(net, law.rates[size_t(r)].nationalOfGross);
            kindSales[size_t(k)] += CutTaxAmount(net, law.rates[size_t(r)].netOfGross);
        }
        kindSales[size_t(k)] += Whole(amount(Id::ExportSales));
        if (kindSales[size_t(k)] > Currency()) {
            ++kinds;
            allSales += kindSales[size_t(k)];
        }
    }
    const auto atLeastMajority = [&](Currency part) {
        return TaxInt128(part.raw()) * majority->den >= TaxInt128(allSales.raw()) * majority->num;
    };

    bool have = false;
    Currency best;
    const auto consider = [&](const std::array<TaxFraction, kKinds + 1>& weight,
                              const QString& rule) {
        PerRate d{};
        Currency sum;
        for (int r = 0; r < kRates; ++r) {
            d[size_t(r)] = WeightedDeduction(base[size_t(r)], kindTax[size_t(r)], weight);
            sum += d[size_t(r)];
        }
        if (!have || sum > best) {
            have = true;
            best = sum;
            out->deduction = d;
            out->rule = rule;
        }
    };

    std::array<TaxFraction, kKinds + 1> own = deemed;
    QString ownRule = u"原則計算"_qs;
    if (kinds <= 1) {
        for (int k = 1; k <= kKinds; ++k) {
            if (kindSales[size_t(k)] > Currency()) {
                ownRule = KindText(k) + u"事業のみ"_qs;
            }
        }
    }
    consider(own, ownRule);
    if (kinds >= 2) {
        for (int k = 1; k <= kKinds; ++k) {
            if (kindSales[size_t(k)] > Currency() && atLeastMajority(kindSales[size_t(k)])) {
                std::array<TaxFraction, kKinds + 1> all;
                all.fill(deemed[size_t(k)]);
                consider(all, u"特例計算（%1事業が75%以上）"_qs.arg(KindText(k)));
            }
        }
    }
    if (kinds >= 3) {
        for (int a = 1; a <= kKinds; ++a) {
            for (int b = 1; b <= kKinds; ++b) {
                const TaxFraction da = deemed[size_t(a)];
                const TaxFraction db = deemed[size_t(b)];
                if (a == b || kindSales[size_t(a)] <= Currency() ||
                    kindSales[size_t(b)] <= Currency() ||
                    TaxInt128(da.num) * db.den <= TaxInt128(db.num) * da.den ||
                    !atLeastMajority(kindSales[size_t(a)] + kindSales[size_t(b)])) {
                    continue;
                }
                std::array<TaxFraction, kKinds + 1> pair;
                pair.fill(db);
                pair[size_t(a)] = da;
                consider(pair, u"特例計算（%1・%2事業が75%以上）"_qs.arg(KindText(a), KindText(b)));
            }
        }
    }
    return true;
}

QString SpecialRulePeriodMessage(const QString& rule, TaxProvision provision) {
    const TaxLawRow* row = FirstRow(provision);
    return u"%1は、%2から%3までの日を含む課税期間にだけ使えます。"_qs.arg(
        rule, JapaneseDateText(row->fromKey), JapaneseDateText(row->toKey));
}

bool Compute(const TaxTotals& t, const TaxReturnSettings& settings, TaxReturnFigures* f,
             QString* refusal) {
    *f = TaxReturnFigures{};
    f->method = settings.method;
    if (t.fromKey > t.toKey) {
        *refusal = u"課税期間の初日が最終日より後になっています。"_qs;
        return false;
    }
    Law law;
    if (!LoadLaw(t.fromKey, t.toKey, &law)) {
        *refusal = TaxRatesUnknownMessage(t.fromKey, t.toKey);
        return false;
    }
    for (const TaxNoInvoiceGroup& g : t.noInvoice) {
        if (!g.share) {
            *refusal = TaxRatesUnknownMessage(t.fromKey, t.toKey);
            return false;
        }
    }

    // ① ② ⑤ ⑥ and the sales figures, the same for every method.
    Currency taxableSales;
    for (int r = 0; r < kRates; ++r) {
        const Rate& rate = law.rates[size_t(r)];
        const Currency sales = Gross(t, kSales[r]);
        if (sales < Currency()) {
            *refusal =
                u"%1の合計がマイナスです。売上の返品・値引きは「%2」の税区分にしてください。"_qs
                    .arg(TaxCategoryName(kSales[r]), TaxCategoryName(kSalesReturns[r]));
            return false;
        }
        const size_t i = size_t(r);
        f->taxBaseByRate[i] = CutTaxAmount(sales, rate.netOfGross, law.baseUnit);
        f->salesTaxByRate[i] = CutTaxAmount(f->taxBaseByRate[i], rate.national);
        f->returnsTaxByRate[i] = CutTaxAmount(Gross(t, kSalesReturns[r]), rate.nationalOfGross);
        f->badDebtTaxByRate[i] = CutTaxAmount(Gross(t, kBadDebts[r]), rate.nationalOfGross);
        f->taxBase += f->taxBaseByRate[i];
        f->salesTax += f->salesTaxByRate[i];
        f->returnsTax += f->returnsTaxByRate[i];
        f->badDebtTax += f->badDebtTaxByRate[i];
        taxableSales += CutTaxAmount(sales - Gross(t, kSalesReturns[r]), rate.netOfGross);
    }
    taxableSales += Whole(Gross(t, Id::ExportSales));
    f->taxableSales = taxableSales;
    if (settings.method != TaxMethod::Simplified) {
        f->allSales = taxableSales + Whole(Gross(t, Id::NonTaxableSales));
    }
    PerRate base{};
    for (int r = 0; r < kRates; ++r) {
        base[size_t(r)] = f->salesTaxByRate[size_t(r)] - f->returnsTaxByRate[size_t(r)];
    }

    switch (settings.method) {
        case TaxMethod::Standard: {
            Currency credit;
            for (int r = 0; r < kRates; ++r) {
                f->purchaseCreditByRate[size_t(r)] = PurchaseTax(t, r, law.rates[size_t(r)]);
                credit += f->purchaseCreditByRate[size_t(r)];
            }
            if (credit > Currency()) {
                const auto ratio =
                    TaxLawThroughout(TaxProvision::FullDeductionRatio, 0, t.fromKey, t.toKey);
                const auto ceiling =
                    TaxLawThroughout(TaxProvision::FullDeductionCeiling, 0, t.fromKey, t.toKey);
                if (!ratio || !ceiling) {
                    *refusal = TaxRatesUnknownMessage(t.fromKey, t.toKey);
                    return false;
                }
                const bool ratioMet =
                    f->allSales > Currency() && TaxInt128(f->taxableSales.raw()) * ratio->den >=
                                                    TaxInt128(f->allSales.raw()) * ratio->num;
                const bool underCeiling = TaxInt128(f->taxableSales.raw()) * ceiling->den <=
                                          TaxInt128(ceiling->num) * Currency::kScale;
                if (!ratioMet || !underCeiling) {
                    *refusal =
                        u"課税売上割合が95%未満か、課税売上高が5億円を超えるため、仕入れの消費税を全額は控除できません。個別対応方式・一括比例配分方式の計算はできません。"_qs;
                    return false;
                }
                f->purchaseCredit = credit;
            } else {
                // Returns of purchases above the purchases of the period are added back.
                f->adjustment = -credit;
            }
            break;
        }
        case TaxMethod::Simplified: {
            Simplified s;
            if (!ComputeSimplified(t, settings, law, base, &s, refusal)) {
                return false;
            }
            f->purchaseCreditByRate = s.deduction;
            f->purchaseCredit = s.deduction[0] + s.deduction[1];
            f->simplifiedRule = s.rule;
            break;
        }
        case TaxMethod::TwoTenths:
        case TaxMethod::ThreeTenths: {
            const bool two = settings.method == TaxMethod::TwoTenths;
            const TaxProvision provision =
                two ? TaxProvision::TwoTenthsRule : TaxProvision::ThreeTenthsRule;
            const QString rule = two ? u"2割特例"_qs : u"3割特例"_qs;
            if (!two && settings.businessType != BusinessType::Individual) {
                *refusal = u"3割特例は、個人事業者だけが使えます。"_qs;
                return false;
            }
            const TaxLawRow* row = InEffectDuring(provision, t.fromKey, t.toKey);
            if (!row) {
                *refusal = SpecialRulePeriodMessage(rule, provision);
                return false;
            }
            // The tax on sales less returns, less the payable share, is deducted.
            const TaxFraction deducted{row->value.den - row->value.num, row->value.den};
            for (int r = 0; r < kRates; ++r) {
                const Currency b = Max0(base[size_t(r)]);
                f->purchaseCreditByRate[size_t(r)] = CutTaxAmount(b, deducted);
                f->purchaseCredit += f->purchaseCreditByRate[size_t(r)];
            }
            break;
        }
    }

    f->creditSubtotal = f->purchaseCredit + f->returnsTax + f->badDebtTax;
    const Currency owed = f->salesTax + f->adjustment - f->creditSubtotal;
    f->refundable = owed < Currency() ? -owed : Currency();
    f->netTax = CutTaxAmount(Max0(owed), {1, 1}, law.dueUnit);
    f->interim = settings.interimNational;
    f->payable = Max0(f->netTax - f->interim);
    f->interimRefund = Max0(f->interim - f->netTax);
    f->localBaseRefund = f->refundable;
    f->localBaseNet = f->netTax;
    f->localRefund = CutTaxAmount(f->localBaseRefund, law.localOfNational);
    f->localTax = CutTaxAmount(f->localBaseNet, law.localOfNational, law.dueUnit);
    f->localInterim = settings.interimLocal;
    f->localPayable = Max0(f->localTax - f->localInterim);
    f->localInterimRefund = Max0(f->localInterim - f->localTax);
    f->total = f->payable + f->localPayable -
               (f->refundable + f->interimRefund + f->localRefund + f->localInterimRefund);
    return true;
}

}  // namespace

QString TaxMethodName(TaxMethod method) {
    switch (method) {
        case TaxMethod::Standard:
            return u"原則課税（割戻し計算）"_qs;
        case TaxMethod::Simplified:
            return u"簡易課税"_qs;
        case TaxMethod::TwoTenths:
            return u"2割特例"_qs;
        case TaxMethod::ThreeTenths:
            return u"3割特例"_qs;
    }
    return QString();
}

bool ComputeTaxReturn(const TaxTotals& totals, const TaxReturnSettings& settings,
                      TaxReturnFigures* figures, QString* refusal) {
    try {
        return Compute(totals, settings, figures, refusal);
    } catch (const CurrencyOverflow&) {
        *refusal = LedgerError::Overflow(u"消費税の申告"_qs).message();
        return false;
    }
}

std::vector<TaxReturnLine> TaxReturnLines(const TaxReturnFigures& f) {
    const bool simplified = f.method == TaxMethod::Simplified;
    std::vector<TaxReturnLine> lines = {
        {u"①"_qs, u"課税標準額"_qs, f.taxBase},
        {u"②"_qs, u"消費税額"_qs, f.salesTax},
        {u"③"_qs, simplified ? u"貸倒回収に係る消費税額"_qs : u"控除過大調整税額"_qs, f.adjustment},
        {u"④"_qs, u"控除対象仕入税額"_qs, f.purchaseCredit},
        {u"⑤"_qs, u"返還等対価に係る税額"_qs, f.returnsTax},
        {u"⑥"_qs, u"貸倒れに係る税額"_qs, f.badDebtTax},
        {u"⑦"_qs, u"控除税額小計"_qs, f.creditSubtotal},
        {u"⑧"_qs, u"控除不足還付税額"_qs, f.refundable},
        {u"⑨"_qs, u"差引税額"_qs, f.netTax},
        {u"⑩"_qs, u"中間納付税額"_qs, f.interim},
        {u"⑪"_qs, u"納付税額"_qs, f.payable},
        {u"⑫"_qs, u"中間納付還付税額"_qs, f.interimRefund},
        {u"⑮"_qs, simplified ? u"この課税期間の課税売上高"_qs : u"課税資産の譲渡等の対価の額"_qs,
         f.taxableSales},
    };
    if (!simplified) {
        lines.push_back({u"⑯"_qs, u"資産の譲渡等の対価の額"_qs, f.allSales});
    }
    const std::vector<TaxReturnLine> local = {
        {u"⑰"_qs, u"地方消費税の課税標準となる消費税額（控除不足還付税額）"_qs, f.localBaseRefund},
        {u"⑱"_qs, u"地方消費税の課税標準となる消費税額（差引税額）"_qs, f.localBaseNet},
        {u"⑲"_qs, u"譲渡割額（還付額）"_qs, f.localRefund},
        {u"⑳"_qs, u"譲渡割額（納税額）"_qs, f.localTax},
        {u"㉑"_qs, u"中間納付譲渡割額"_qs, f.localInterim},
        {u"㉒"_qs, u"納付譲渡割額"_qs, f.localPayable},
        {u"㉓"_qs, u"中間納付還付譲渡割額"_qs, f.localInterimRefund},
        {u"㉖"_qs, u"消費税及び地方消費税の合計（納付又は還付）税額"_qs, f.total},
    };
    lines.insert(lines.end(), local.begin(), local.end());
    return lines;
}

bool BuildTaxReturn(const Book& book, const QDate& start, const QDate& end,
                    const TaxRowClassifier& classify, const TaxReturnSettings& settings,
                    ReportTable* table, QString* failure) {
    TaxTotals totals;
    TaxReturnFigures figures;
    if (!CollectTaxTotals(book, start, end, classify, &totals, failure) ||
        !ComputeTaxReturn(totals, settings, &figures, failure)) {
        return false;
    }
    table->setCaption(FromToCaption(start, end));
    using Align = ReportTable::Align;
    table->addColumn(u"番号"_qs, Align::Center, 700);
    table->addColumn(u"項目"_qs, Align::Left, 6000);
    table->addColumn(u"金額"_qs, Align::Right, 2000);
    table->appendRow({QString(), u"計算方法"_qs, TaxMethodName(settings.method)});
    if (!figures.simplifiedRule.isEmpty()) {
        table->appendRow({QString(), u"みなし仕入率"_qs, figures.simplifiedRule});
    }
    for (const TaxReturnLine& line : TaxReturnLines(figures)) {
        table->appendRow({line.number, line.label, FormatAmount(line.amount)});
    }
    return true;
}
