#pragma once

#include <QDate>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "book/book.h"
#include "book/currency.h"
#include "ledger/report_table.h"
#include "ledger/tax_summary.h"

// The figures of the consumption-tax return for one taxable period, by the
// method the book uses. Line numbers are those of the national return's first
// sheet (第一表) for periods ending on or after 2023/10/01; the general form
// (一般用) and the simplified form (簡易課税用) share ① to ⑫ and ⑰ to ㉖:
//   ① 課税標準額  ② 消費税額  ③ 控除過大調整税額 (一般用) / 貸倒回収に係る消費税額 (簡易課税用)
//   ④ 控除対象仕入税額  ⑤ 返還等対価に係る税額  ⑥ 貸倒れに係る税額  ⑦ 控除税額小計
//   ⑧ 控除不足還付税額  ⑨ 差引税額  ⑩ 中間納付税額  ⑪ 納付税額  ⑫ 中間納付還付税額
//   ⑮ 課税資産の譲渡等の対価の額 (一般用) / この課税期間の課税売上高 (簡易課税用)
//   ⑯ 資産の譲渡等の対価の額 (一般用 only)
//   地方消費税の課税標準となる消費税額: ⑰ 控除不足還付税額  ⑱ 差引税額
//   譲渡割額: ⑲ 還付額  ⑳ 納税額
//   ㉑ 中間納付譲渡割額  ㉒ 納付譲渡割額  ㉓ 中間納付還付譲渡割額
//   ㉖ 消費税及び地方消費税の合計（納付又は還付）税額
// ⑬ and ⑭ (and ㉔, ㉕) belong to an amended return and are not computed.

enum class TaxMethod : std::uint8_t {
    Standard,     // 原則課税（割戻し計算）
    Simplified,   // 簡易課税
    TwoTenths,    // 2割特例
    ThreeTenths,  // 3割特例
};

enum class BusinessType : std::uint8_t {
    Corporation,  // 法人
    Individual,   // 個人事業者
};

QString TaxMethodName(TaxMethod method);

struct TaxReturnSettings {
    TaxMethod method = TaxMethod::Standard;
    BusinessType businessType = BusinessType::Corporation;
    // 簡易課税: the 事業区分 (1 … 6) of sales whose row and account give none.
    int businessKind = 0;
    // Interim payments already made for the period (national, and 譲渡割額).
    Currency interimNational;
    Currency interimLocal;
};

// Index 0 is the standard rate (7.8 %), 1 the reduced rate (6.24 %).
using PerRate = std::array<Currency, 2>;

struct TaxReturnFigures {
    TaxMethod method = TaxMethod::Standard;
    Currency taxBase;             // ①
    Currency salesTax;            // ②
    Currency adjustment;          // ③
    Currency purchaseCredit;      // ④
    Currency returnsTax;          // ⑤
    Currency badDebtTax;          // ⑥
    Currency creditSubtotal;      // ⑦
    Currency refundable;          // ⑧
    Currency netTax;              // ⑨
    Currency interim;             // ⑩
    Currency payable;             // ⑪
    Currency interimRefund;       // ⑫
    Currency taxableSales;        // ⑮
    Currency allSales;            // ⑯ (一般用)
    Currency localBaseRefund;     // ⑰
    Currency localBaseNet;        // ⑱
    Currency localRefund;         // ⑲
    Currency localTax;            // ⑳
    Currency localInterim;        // ㉑
    Currency localPayable;        // ㉒
    Currency localInterimRefund;  // ㉓
    Currency total;               // ㉖: payable when positive, refund when negative

    // The per-rate columns of the attached sheets (付表).
    PerRate taxBaseByRate, salesTaxByRate, purchaseCreditByRate, returnsTaxByRate, badDebtTaxByRate;
    // 簡易課税: which computation gave ④ ("原則計算", "特例計算（第1種 75%以上）" …).
    QString simplifiedRule;
};

struct TaxReturnLine {
    QString number;  // "①" …
    QString label;
    Currency amount;
};

// Works the return out of the period's totals. False with *refusal (the reason,
// for the user) when the method does not apply to the period or the business,
// or the book gives what the method cannot compute.
bool ComputeTaxReturn(const TaxTotals& totals, const TaxReturnSettings& settings,
                      TaxReturnFigures* figures, QString* refusal);

// The lines in the order of the form.
std::vector<TaxReturnLine> TaxReturnLines(const TaxReturnFigures& figures);

// The return for [start, end] into `table` (no columns, no rows): 番号, 項目, 金額.
bool BuildTaxReturn(const Book& book, const QDate& start, const QDate& end,
                    const TaxRowClassifier& classify, const TaxReturnSettings& settings,
                    ReportTable* table, QString* failure);
