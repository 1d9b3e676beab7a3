#include "ledger/tax_return.h"

#include <gtest/gtest.h>

#include "book/amount_text.h"
#include "ledger/tax_test_support.h"

namespace {

using Id = TaxCategoryId;
using tax_test::TaxBook;
using tax_test::TaxRow;

// The lines a case checks, "①6,014,000 ②453,445 …": the whole return at a glance.
std::string Figures(const TaxReturnFigures& f) {
    const std::pair<const char*, Currency> lines[] = {
        {"①", f.taxBase},        {"②", f.salesTax},    {"③", f.adjustment},
        {"④", f.purchaseCredit}, {"⑤", f.returnsTax},  {"⑥", f.badDebtTax},
        {"⑦", f.creditSubtotal}, {"⑧", f.refundable},  {"⑨", f.netTax},
        {"⑪", f.payable},        {"⑲", f.localRefund}, {"⑳", f.localTax},
        {"㉒", f.localPayable},  {"㉖", f.total},
    };
    std::string out;
    for (const auto& [number, amount] : lines) {
        out += (out.empty() ? "" : " ") + std::string(number) + FormatAmount(amount).toStdString();
    }
    return out;
}

struct Period {
    QDate start, end;
};
const Period kFiscal2024{QDate(2024, 4, 1), QDate(2025, 3, 31)};

bool ReturnOf(const std::vector<TaxRow>& rows, const Period& period,
              const TaxReturnSettings& settings, TaxReturnFigures* figures, QString* refusal) {
    const TaxBook book(rows);
    TaxTotals totals;
    if (!CollectTaxTotals(book.book(), period.start, period.end, book.classifier(), &totals,
                          refusal)) {
        return false;
    }
    return ComputeTaxReturn(totals, settings, figures, refusal);
}

TaxReturnSettings Method(TaxMethod method, int businessKind = 0,
                         BusinessType type = BusinessType::Corporation) {
    TaxReturnSettings s;
    s.method = method;
    s.businessKind = businessKind;
    s.businessType = type;
    return s;
}

// Sales at both rates, a sales return and a bad debt: the side every method shares.
//   10 %: 5,512,345 × 100/110 = 5,011,222.7 → 課税標準額 5,011,000; × 7.8 % = 390,858
//    8 %: 1,083,333 × 100/108 = 1,003,086.1 → 1,003,000; × 6.24 % = 62,587.2 → 62,587
//   ① 6,014,000  ② 453,445
//   ⑤ 111,111 × 7.8/110 = 7,878.8 → 7,878   ⑥ 55,555 × 7.8/110 = 3,939.3 → 3,939
std::vector<TaxRow> SalesSide() {
    return {
        {u"2024/04/10"_qs, Id::Sales10, u"3,312,345"_qs},
        {u"2024/06/30"_qs, Id::Sales10, u"2,200,000"_qs},
        {u"2024/07/01"_qs, Id::Sales8, u"1,083,333"_qs},
        {u"2024/08/01"_qs, Id::SalesReturn10, u"111,111"_qs},
        {u"2024/09/01"_qs, Id::BadDebt10, u"55,555"_qs},
        {u"2024/09/02"_qs, Id::ExportSales, u"300,000"_qs},
        {u"2024/09/03"_qs, Id::NonTaxableSales, u"1,000"_qs},
        {u"2025/04/01"_qs, Id::Sales10, u"9,999,999"_qs},  // the next period
    };
}

TEST(TaxReturn, StandardMethodByHand) {
    std::vector<TaxRow> rows = SalesSide();
    // ④ 10 %: (2,234,567 − 22,222) × 7.8/110 = 156,875.4 → 156,875
    //     8 %: 543,210 × 6.24/108 = 31,385.5 → 31,385;  ④ 188,260
    // ⑦ 188,260 + 7,878 + 3,939 = 200,077; ⑨ 453,445 − 200,077 = 253,368 → 253,300
    // ⑳ 253,300 × 22/78 = 71,443.6 → 71,400;  ㉖ 324,700
    rows.push_back({u"2024/05/01"_qs, Id::Purchase10, u"2,234,567"_qs});
    rows.push_back({u"2024/05/02"_qs, Id::PurchaseReturn10, u"22,222"_qs});
    rows.push_back({u"2024/05/03"_qs, Id::Purchase8, u"543,210"_qs});
    rows.push_back({u"2024/05/04"_qs, Id::NonTaxablePurchase, u"80,000"_qs});
    rows.push_back({u"2024/05/05"_qs, Id::OutOfScope, u"400,000"_qs});
    TaxReturnFigures f;
    QString refusal;
    ASSERT_TRUE(ReturnOf(rows, kFiscal2024, Method(TaxMethod::Standard), &f, &refusal))
        << refusal.toStdString();
    EXPECT_EQ(Figures(f),
              "①6,014,000 ②453,445 ③0 ④188,260 ⑤7,878 ⑥3,939 ⑦200,077 ⑧0 ⑨253,300 "
              "⑪253,300 ⑲0 ⑳71,400 ㉒71,400 ㉖324,700");
    EXPECT_EQ(f.taxBaseByRate,
              (PerRate{Currency::FromRaw(5011000'0000), Currency::FromRaw(1003000'0000)}));
    // ⑮ (5,512,345 − 111,111) × 100/110 = 4,910,212.7 → 4,910,212, + 1,003,086 + 300,000
    EXPECT_EQ(FormatAmount(f.taxableSales), u"6,213,298"_qs);
    EXPECT_EQ(FormatAmount(f.allSales), u"6,214,298"_qs);

    // Interim payments come off ⑨ and ⑳ only for what is still to pay.
    TaxReturnSettings interim = Method(TaxMethod::Standard);
    interim.interimNational = *Currency::FromUnits(100000);
    interim.interimLocal = *Currency::FromUnits(28200);
    ASSERT_TRUE(ReturnOf(rows, kFiscal2024, interim, &f, &refusal));
    EXPECT_EQ(FormatAmount(f.payable), u"153,300"_qs);
    EXPECT_EQ(FormatAmount(f.localPayable), u"43,200"_qs);
    EXPECT_EQ(FormatAmount(f.total), u"196,500"_qs);
}

TEST(TaxReturn, StandardMethodEdges) {
    struct Case {
        const char* what;
        std::vector<TaxRow> rows;
        std::string figures;
    } cases[] = {
        // ② 1,000,000 × 7.8 % = 78,000; ④ 3,300,000 × 7.8/110 = 234,000; ⑧ 156,000,
        // ⑲ 156,000 × 22/78 = 44,000; ㉖ −200,000.
        {"refund",
         {{u"2024/04/01"_qs, Id::Sales10, u"1,100,000"_qs},
          {u"2024/04/02"_qs, Id::Purchase10, u"3,300,000"_qs}},
         "①1,000,000 ②78,000 ③0 ④234,000 ⑤0 ⑥0 ⑦234,000 ⑧156,000 ⑨0 ⑪0 ⑲44,000 ⑳0 ㉒0 "
         "㉖-200,000"},
        // Returns of purchases above the purchases: 110,000 × 7.8/110 = 7,800 added back as ③.
        // ⑨ 78,000 + 7,800 = 85,800; ⑳ 85,800 × 22/78 = 24,200.
        {"purchase returns above purchases",
         {{u"2024/04/01"_qs, Id::Sales10, u"1,100,000"_qs},
          {u"2024/04/02"_qs, Id::PurchaseReturn10, u"110,000"_qs}},
         "①1,000,000 ②78,000 ③7,800 ④0 ⑤0 ⑥0 ⑦0 ⑧0 ⑨85,800 ⑪85,800 ⑲0 ⑳24,200 ㉒24,200 "
         "㉖110,000"},
        // A sale posted the other way reduces the sales: 1,100,999 − 1,000 = 1,099,999
        // × 100/110 = 999,999.1 → ① 999,000 (cut to the thousand); ② 77,922;
        // ⑨ 77,922 → 77,900; ⑳ 77,900 × 22/78 = 21,971.8 → 21,900.
        {"a sale debited, and the cuts",
         {{u"2024/04/01"_qs, Id::Sales10, u"1,100,999"_qs},
          {u"2024/04/02"_qs, Id::Sales10, u"1,000"_qs, 0, true}},
         "①999,000 ②77,922 ③0 ④0 ⑤0 ⑥0 ⑦0 ⑧0 ⑨77,900 ⑪77,900 ⑲0 ⑳21,900 ㉒21,900 "
         "㉖99,800"},
        // Reduced rate alone: 108,999 × 100/108 = 100,925 → ① 100,000; × 6.24 % = 6,240;
        // ④ 54,000 × 6.24/108 = 3,120; ⑨ 3,120 → 3,100; ⑳ 3,100 × 22/78 = 874.4 → 800.
        {"reduced rate",
         {{u"2024/04/01"_qs, Id::Sales8, u"108,999"_qs},
          {u"2024/04/02"_qs, Id::Purchase8, u"54,000"_qs}},
         "①100,000 ②6,240 ③0 ④3,120 ⑤0 ⑥0 ⑦3,120 ⑧0 ⑨3,100 ⑪3,100 ⑲0 ⑳800 ㉒800 ㉖3,900"},
    };
    for (const Case& c : cases) {
        TaxReturnFigures f;
        QString refusal;
        ASSERT_TRUE(ReturnOf(c.rows, kFiscal2024, Method(TaxMethod::Standard), &f, &refusal))
            << c.what << ": " << refusal.toStdString();
        EXPECT_EQ(Figures(f), c.figures) << c.what;
    }
}

// Purchases without qualified invoices deduct the share of their own day,
// whatever the period: 1,100,000 × 7.8/110 = 78,000 in full.
TEST(TaxReturn, NoInvoiceShareByPurchaseDay) {
    struct Case {
        QDate day;
        const char* credit;
    } cases[] = {
        {QDate(2023, 9, 30), "78,000"},  // before qualified invoices: in full
        {QDate(2023, 10, 1), "62,400"},  // 80 %
        {QDate(2026, 9, 30), "62,400"},  // 80 %
        {QDate(2026, 10, 1), "54,600"},  // 70 %
        {QDate(2028, 9, 30), "54,600"},  // 70 %
        {QDate(2028, 10, 1), "39,000"},  // 50 %
        {QDate(2030, 9, 30), "39,000"},  // 50 %
        {QDate(2030, 10, 1), "23,400"},  // 30 %
        {QDate(2031, 9, 30), "23,400"},  // 30 %
        {QDate(2031, 10, 1), "0"},       // none
    };
    for (const Case& c : cases) {
        const QString day = c.day.toString(u"yyyy/MM/dd"_qs);
        const std::vector<TaxRow> rows = {{day, Id::Sales10, u"11,000,000"_qs},
                                          {day, Id::PurchaseNoInvoice10, u"1,100,000"_qs}};
        TaxReturnFigures f;
        QString refusal;
        ASSERT_TRUE(ReturnOf(rows, {c.day.addMonths(-3), c.day.addMonths(3)},
                             Method(TaxMethod::Standard), &f, &refusal))
            << day.toStdString() << ": " << refusal.toStdString();
        EXPECT_EQ(FormatAmount(f.purchaseCredit).toStdString(), c.credit) << day.toStdString();
    }

    // One period across the change from 80 % to 70 %, one cut over the exact sum:
    // (12,345 × 80 % + 23,456 × 70 %) × 7.8/110 = 26,295.2 × 7.8/110 = 1,864.6 → 1,864;
    // and at 8 %: 10,800 × 80 % × 6.24/108 = 499.2 → 499.
    const std::vector<TaxRow> across = {
        {u"2026/09/30"_qs, Id::PurchaseNoInvoice10, u"12,345"_qs},
        {u"2026/10/01"_qs, Id::PurchaseNoInvoice10, u"23,456"_qs},
        {u"2026/09/15"_qs, Id::PurchaseNoInvoice8, u"10,800"_qs},
        {u"2026/10/02"_qs, Id::Sales10, u"1,100,000"_qs},
    };
    TaxReturnFigures f;
    QString refusal;
    ASSERT_TRUE(ReturnOf(across, {QDate(2026, 4, 1), QDate(2027, 3, 31)},
                         Method(TaxMethod::Standard), &f, &refusal))
        << refusal.toStdString();
    EXPECT_EQ(FormatAmount(f.purchaseCreditByRate[0]), u"1,864"_qs);
    EXPECT_EQ(FormatAmount(f.purchaseCreditByRate[1]), u"499"_qs);
}

TEST(TaxReturn, SimplifiedByHand) {
    struct Case {
        const char* what;
        std::vector<TaxRow> rows;
        int defaultKind;
        std::string figures;
        const char* rule;
    } cases[] = {
        // One kind (第3種 70 %) over the shared sales side:
        // ④ (390,858 − 7,878) × 70 % = 268,086 + 62,587 × 70 % = 43,810.9 → 43,810 = 311,896
        // ⑦ 323,713; ⑨ 453,445 − 323,713 = 129,732 → 129,700; ⑳ × 22/78 = 36,582 → 36,500
        {"one kind", SalesSide(), 3,
         "①6,014,000 ②453,445 ③0 ④311,896 ⑤7,878 ⑥3,939 ⑦323,713 ⑧0 ⑨129,700 ⑪129,700 "
         "⑲0 ⑳36,500 ㉒36,500 ㉖166,200",
         "第3種事業のみ"},
        // Two kinds, 60 % and 40 %: each at its own rate.
        // 第1種 3,300,000 → tax 234,000; 第5種 2,200,000 → 156,000; ② 390,000
        // ④ 390,000 × (234,000 × 90 % + 156,000 × 50 %) / 390,000 = 288,600
        {"two kinds, each its own rate",
         {{u"2024/04/01"_qs, Id::Sales10, u"3,300,000"_qs, 1},
          {u"2024/04/02"_qs, Id::Sales10, u"2,200,000"_qs, 5}},
         0,
         "①5,000,000 ②390,000 ③0 ④288,600 ⑤0 ⑥0 ⑦288,600 ⑧0 ⑨101,400 ⑪101,400 ⑲0 "
         "⑳28,600 ㉒28,600 ㉖130,000",
         "原則計算"},
        // Two kinds, the weights not round: 第1種 1,234,567 (tax 87,542.4 → 87,542),
        // 第4種 765,433 (54,276.3 → 54,276); 2,000,000 × 100/110 → ① 1,818,000, ② 141,804
        // ④ 141,804 × (87,542 × 90 % + 54,276 × 60 %) / 141,818 = 111,342.4 → 111,342
        // (第1種 is 61.7 % of 課税売上高: no 75 % rule); ⑨ 30,462 → 30,400; ⑳ 8,574.4 → 8,500
        {"two kinds, weighted",
         {{u"2024/04/01"_qs, Id::Sales10, u"1,234,567"_qs, 1},
          {u"2024/04/02"_qs, Id::Sales10, u"765,433"_qs, 4}},
         0,
         "①1,818,000 ②141,804 ③0 ④111,342 ⑤0 ⑥0 ⑦111,342 ⑧0 ⑨30,400 ⑪30,400 ⑲0 ⑳8,500 "
         "㉒8,500 ㉖38,900",
         "原則計算"},
        // One kind at 80 % of sales with the higher rate: its rate for all.
        // 第2種 8,800,000 (tax 624,000), 第4種 2,200,000 (156,000); ② 780,000
        // own rates: 624,000 × 80 % + 156,000 × 60 % = 592,800; 75 % rule: 780,000 × 80 % = 624,000
        {"one kind of 75 %",
         {{u"2024/04/01"_qs, Id::Sales10, u"8,800,000"_qs, 2},
          {u"2024/04/02"_qs, Id::Sales10, u"2,200,000"_qs, 4}},
         0,
         "①10,000,000 ②780,000 ③0 ④624,000 ⑤0 ⑥0 ⑦624,000 ⑧0 ⑨156,000 ⑪156,000 ⑲0 "
         "⑳44,000 ㉒44,000 ㉖200,000",
         "特例計算（第2種事業が75%以上）"},
        // Exactly 75 % is enough: 第2種 8,250,000 (7,500,000 without tax, tax 585,000),
        // 第4種 2,750,000 (195,000): own 585,000 × 80 % + 195,000 × 60 % = 585,000;
        // 75 % rule 780,000 × 80 % = 624,000
        {"one kind of exactly 75 %",
         {{u"2024/04/01"_qs, Id::Sales10, u"8,250,000"_qs, 2},
          {u"2024/04/02"_qs, Id::Sales10, u"2,750,000"_qs, 4}},
         0,
         "①10,000,000 ②780,000 ③0 ④624,000 ⑤0 ⑥0 ⑦624,000 ⑧0 ⑨156,000 ⑪156,000 ⑲0 "
         "⑳44,000 ㉒44,000 ㉖200,000",
         "特例計算（第2種事業が75%以上）"},
        // The 75 % kind has the lower rate: its own rates are more favourable.
        // 第5種 8,800,000, 第1種 2,200,000: 624,000 × 50 % + 156,000 × 90 % = 452,400
        // against 780,000 × 50 % = 390,000
        {"one kind of 75 %, own rates better",
         {{u"2024/04/01"_qs, Id::Sales10, u"8,800,000"_qs, 5},
          {u"2024/04/02"_qs, Id::Sales10, u"2,200,000"_qs, 1}},
         0,
         "①10,000,000 ②780,000 ③0 ④452,400 ⑤0 ⑥0 ⑦452,400 ⑧0 ⑨327,600 ⑪327,600 ⑲0 "
         "⑳92,400 ㉒92,400 ㉖420,000",
         "原則計算"},
        // Three kinds, 40 % / 40 % / 20 %: 第1種 and 第3種 together 80 %.
        // own rates: 312,000 × 90 % + 312,000 × 70 % + 156,000 × 50 % = 577,200
        // two kinds: 312,000 × 90 % + (780,000 − 312,000) × 70 % = 608,400
        // (第1種 with 第5種 and 第3種 with 第5種 are 60 %: not eligible)
        {"three kinds, two of 75 %",
         {{u"2024/04/01"_qs, Id::Sales10, u"4,400,000"_qs, 1},
          {u"2024/04/02"_qs, Id::Sales10, u"4,400,000"_qs, 3},
          {u"2024/04/03"_qs, Id::Sales10, u"2,200,000"_qs, 5}},
         0,
         "①10,000,000 ②780,000 ③0 ④608,400 ⑤0 ⑥0 ⑦608,400 ⑧0 ⑨171,600 ⑪171,600 ⑲0 "
         "⑳48,400 ㉒48,400 ㉖220,000",
         "特例計算（第1種・第3種事業が75%以上）"},
        // Three kinds, one of them 80 %: the one-kind rule beats both others.
        // 第2種 8,800,000 (624,000), 第3種 1,100,000 (78,000), 第6種 1,100,000 (78,000)
        // own: 499,200 + 54,600 + 31,200 = 585,000; 第2種 for all: 624,000;
        // 第2種・第3種 (90 %): 624,000 × 80 % + 156,000 × 70 % = 608,400
        {"three kinds, one of 75 %",
         {{u"2024/04/01"_qs, Id::Sales10, u"8,800,000"_qs, 2},
          {u"2024/04/02"_qs, Id::Sales10, u"1,100,000"_qs, 3},
          {u"2024/04/03"_qs, Id::Sales10, u"1,100,000"_qs, 6}},
         0,
         "①10,000,000 ②780,000 ③0 ④624,000 ⑤0 ⑥0 ⑦624,000 ⑧0 ⑨156,000 ⑪156,000 ⑲0 "
         "⑳44,000 ㉒44,000 ㉖200,000",
         "特例計算（第2種事業が75%以上）"},
    };
    for (const Case& c : cases) {
        TaxReturnFigures f;
        QString refusal;
        ASSERT_TRUE(ReturnOf(c.rows, kFiscal2024, Method(TaxMethod::Simplified, c.defaultKind), &f,
                             &refusal))
            << c.what << ": " << refusal.toStdString();
        EXPECT_EQ(Figures(f), c.figures) << c.what;
        EXPECT_EQ(f.simplifiedRule.toStdString(), c.rule) << c.what;
    }
}

TEST(TaxReturn, SpecialRulesByHand) {
    // 2割特例 over the shared sales side: ④ (390,858 − 7,878) × 80 % = 306,384
    // + 62,587 × 80 % = 50,069.6 → 50,069 = 356,453; ⑦ 368,270; ⑨ 85,175 → 85,100;
    // ⑳ 85,100 × 22/78 = 24,002.6 → 24,000
    TaxReturnFigures f;
    QString refusal;
    ASSERT_TRUE(ReturnOf(SalesSide(), kFiscal2024, Method(TaxMethod::TwoTenths), &f, &refusal))
        << refusal.toStdString();
    EXPECT_EQ(Figures(f),
              "①6,014,000 ②453,445 ③0 ④356,453 ⑤7,878 ⑥3,939 ⑦368,270 ⑧0 ⑨85,100 ⑪85,100 "
              "⑲0 ⑳24,000 ㉒24,000 ㉖109,100");

    // 3割特例 for an individual's 2027: ④ 382,980 × 70 % + 62,587 × 70 % = 268,086 + 43,810
    std::vector<TaxRow> year2027;
    for (TaxRow r : SalesSide()) {
        r.date.replace(0, 4, r.date.startsWith(u"2024") ? u"2027"_qs : u"2028"_qs);
        year2027.push_back(r);
    }
    ASSERT_TRUE(ReturnOf(year2027, {QDate(2027, 1, 1), QDate(2027, 12, 31)},
                         Method(TaxMethod::ThreeTenths, 0, BusinessType::Individual), &f, &refusal))
        << refusal.toStdString();
    EXPECT_EQ(Figures(f),
              "①6,014,000 ②453,445 ③0 ④311,896 ⑤7,878 ⑥3,939 ⑦323,713 ⑧0 ⑨129,700 "
              "⑪129,700 ⑲0 ⑳36,500 ㉒36,500 ㉖166,200");
}

TEST(TaxReturn, PeriodsTheRulesApplyTo) {
    const QString two =
        u"2割特例は、2023年10月1日から2026年9月30日までの日を含む課税期間にだけ使えます。"_qs;
    const QString three =
        u"3割特例は、2027年1月1日から2028年12月31日までの日を含む課税期間にだけ使えます。"_qs;
    const QString corporation = u"3割特例は、個人事業者だけが使えます。"_qs;
    const auto individual = BusinessType::Individual;
    struct Case {
        TaxMethod method;
        BusinessType type;
        QDate start, end;
        QString refusal;  // empty: allowed
    } cases[] = {
        {TaxMethod::TwoTenths, individual, QDate(2023, 10, 1), QDate(2023, 12, 31), {}},
        {TaxMethod::TwoTenths, individual, QDate(2026, 1, 1), QDate(2026, 12, 31), {}},
        {TaxMethod::TwoTenths,
         BusinessType::Corporation,
         QDate(2026, 4, 1),
         QDate(2027, 3, 31),
         {}},
        {TaxMethod::TwoTenths, BusinessType::Corporation, QDate(2026, 10, 1), QDate(2027, 9, 30),
         two},
        {TaxMethod::TwoTenths, individual, QDate(2023, 1, 1), QDate(2023, 9, 30), two},
        {TaxMethod::ThreeTenths, individual, QDate(2027, 1, 1), QDate(2027, 12, 31), {}},
        {TaxMethod::ThreeTenths, individual, QDate(2028, 1, 1), QDate(2028, 12, 31), {}},
        {TaxMethod::ThreeTenths, individual, QDate(2026, 1, 1), QDate(2026, 12, 31), three},
        {TaxMethod::ThreeTenths, individual, QDate(2029, 1, 1), QDate(2029, 12, 31), three},
        {TaxMethod::ThreeTenths, BusinessType::Corporation, QDate(2027, 1, 1), QDate(2027, 12, 31),
         corporation},
    };
    for (const Case& c : cases) {
        const std::vector<TaxRow> rows = {
            {c.start.toString(u"yyyy/MM/dd"_qs), Id::Sales10, u"1,100,000"_qs}};
        TaxReturnFigures f;
        QString refusal;
        const bool ok = ReturnOf(rows, {c.start, c.end}, Method(c.method, 0, c.type), &f, &refusal);
        const std::string what = TaxMethodName(c.method).toStdString() + " " +
                                 c.start.toString(u"yyyy/MM/dd"_qs).toStdString();
        EXPECT_EQ(ok, c.refusal.isEmpty()) << what;
        EXPECT_EQ(refusal, c.refusal) << what;
        if (ok) {
            // ② 78,000, payable 20 % or 30 %: ④ 62,400 or 54,600
            EXPECT_EQ(FormatAmount(f.purchaseCredit),
                      c.method == TaxMethod::TwoTenths ? u"62,400"_qs : u"54,600"_qs)
                << what;
        }
    }
}

TEST(TaxReturn, RefusesWhatItCannotCompute) {
    struct Case {
        const char* what;
        std::vector<TaxRow> rows;
        Period period;
        TaxReturnSettings settings;
        QString refusal;
    } cases[] = {
        {"a period before the rates of 10 % and 8 %",
         {{u"2019/10/01"_qs, Id::Sales10, u"1,100"_qs}},
         {QDate(2019, 4, 1), QDate(2020, 3, 31)},
         Method(TaxMethod::Standard),
         u"2019年4月1日から2020年3月31日までの間に、税率表にない日（2019年10月1日より前の日）か税率の変わる日があります。この期間の消費税は計算できません。"_qs},
        {"sales without a business kind",
         {{u"2024/04/01"_qs, Id::Sales10, u"1,100"_qs}},
         kFiscal2024,
         Method(TaxMethod::Simplified, 0),
         u"簡易課税の事業区分（第1種～第6種）が決まっていない売上があります。事業区分を指定してください。"_qs},
        {"taxable sales below zero",
         {{u"2024/04/01"_qs, Id::Sales10, u"1,100"_qs, 0, true}},
         kFiscal2024,
         Method(TaxMethod::Standard),
         u"課税売上10%の合計がマイナスです。売上の返品・値引きは「売上返還10%」の税区分にしてください。"_qs},
        // 1,000,000 of 1,100,000 is 90.9 %
        {"taxable sales below 95 %",
         {{u"2024/04/01"_qs, Id::Sales10, u"1,100,000"_qs},
          {u"2024/04/02"_qs, Id::NonTaxableSales, u"100,000"_qs},
          {u"2024/04/03"_qs, Id::Purchase10, u"110,000"_qs}},
         kFiscal2024,
         Method(TaxMethod::Standard),
         u"課税売上割合が95%未満か、課税売上高が5億円を超えるため、仕入れの消費税を全額は控除できません。個別対応方式・一括比例配分方式の計算はできません。"_qs},
    };
    for (const Case& c : cases) {
        TaxReturnFigures f;
        QString refusal;
        EXPECT_FALSE(ReturnOf(c.rows, c.period, c.settings, &f, &refusal)) << c.what;
        EXPECT_EQ(refusal, c.refusal) << c.what;
    }
    // At exactly 95 % the purchases are deducted in full: 950,000 of 1,000,000.
    TaxReturnFigures f;
    QString refusal;
    EXPECT_TRUE(ReturnOf({{u"2024/04/01"_qs, Id::Sales10, u"1,045,000"_qs},
                          {u"2024/04/02"_qs, Id::NonTaxableSales, u"50,000"_qs},
                          {u"2024/04/03"_qs, Id::Purchase10, u"110,000"_qs}},
                         kFiscal2024, Method(TaxMethod::Standard), &f, &refusal))
        << refusal.toStdString();
    EXPECT_EQ(FormatAmount(f.purchaseCredit), u"7,800"_qs);
}

TEST(TaxReturn, TableCarriesTheFormNumbers) {
    const TaxBook book(SalesSide());
    ReportTable table;
    QString failure;
    ASSERT_TRUE(BuildTaxReturn(book.book(), kFiscal2024.start, kFiscal2024.end, book.classifier(),
                               Method(TaxMethod::Simplified, 3), &table, &failure));
    EXPECT_EQ(table.caption(), u"自2024/04/01至2025/03/31"_qs);
    QStringList numbers;
    for (int r = 0; r < table.rowCount(); ++r) {
        numbers << table.cell(r, 0);
    }
    EXPECT_EQ(numbers.join(u' '), u"  ① ② ③ ④ ⑤ ⑥ ⑦ ⑧ ⑨ ⑩ ⑪ ⑫ ⑮ ⑰ ⑱ ⑲ ⑳ ㉑ ㉒ ㉓ ㉖"_qs);
    EXPECT_EQ(table.row(1).join(u'|'), u"|みなし仕入率|第3種事業のみ"_qs);
    EXPECT_EQ(table.row(2).join(u'|'), u"①|課税標準額|6,014,000"_qs);
    EXPECT_EQ(table.row(4).join(u'|'), u"③|貸倒回収に係る消費税額|0"_qs);
}

}  // namespace
