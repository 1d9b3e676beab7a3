#include "ledger/carry_over.h"

#include <gtest/gtest.h>

#include <map>

#include "ledger/ledger_test_support.h"

namespace {

using ledger_test::BookBuilder;
using ledger_test::Units;

// Debit-natured balance-sheet balances minus credit-natured ones: zero when the
// new book's opening balances agree.
Currency OpeningDifference(const Book& book) {
    Currency d;
    for (const Account& a : book.accounts) {
        if (a.class1 == u"資産") {
            d += a.openingBalance;
        } else if (a.class1 == u"負債" || a.class1 == u"資本") {
            d -= a.openingBalance;
        }
    }
    return d;
}

struct CarryCase {
    const char* why;
    Book old;
    std::int64_t profit;
    const char16_t* equity;
    std::map<QString, std::int64_t> opening;  // every account of the new book
};

Book Company() {
    return BookBuilder()
        .account(u"現金"_qs, u"資産"_qs, u"流動資産"_qs, {}, 500000)
        .account(u"売掛金"_qs, u"資産"_qs, u"流動資産"_qs)
        .account(u"買掛金"_qs, u"負債"_qs, u"流動負債"_qs)
        .account(u"資本金"_qs, u"資本"_qs, u"資本金"_qs, {}, 300000)
        .account(u"繰越利益剰余金"_qs, u"資本"_qs, u"利益剰余金"_qs, u"繰越利益"_qs, 200000)
        .account(u"売上高"_qs, u"収益"_qs, u"売上高"_qs)
        .account(u"仕入高"_qs, u"費用"_qs, u"売上原価"_qs)
        .account(u"法人税等"_qs, u"法人税等"_qs, u"法人税等"_qs)
        .entry(u"2024/04/10"_qs, u"売掛金"_qs, u"800,000"_qs, u"売上高"_qs)
        .entry(u"2024/04/20"_qs, u"仕入高"_qs, u"500,000"_qs, u"買掛金"_qs)
        .entry(u"2024/05/10"_qs, u"現金"_qs, u"600,000"_qs, u"売掛金"_qs)
        .entry(u"2024/05/20"_qs, u"買掛金"_qs, u"300,000"_qs, u"現金"_qs)
        .entry(u"2024/06/25"_qs, u"繰越利益剰余金"_qs, u"50,000"_qs, u"現金"_qs, u"配当"_qs)
        .entry(u"2025/03/31"_qs, u"法人税等"_qs, u"40,000"_qs, u"現金"_qs)
        .book;
}

Book CompanyLoss() {
    // The surplus account under its class, not by its usual name.
    return BookBuilder()
        .account(u"現金"_qs, u"資産"_qs, u"流動資産"_qs, {}, 1000000)
        .account(u"資本金"_qs, u"資本"_qs, u"資本金"_qs, {}, 1000000)
        .account(u"繰越利益"_qs, u"資本"_qs, u"利益剰余金"_qs, u"繰越利益"_qs)
        .account(u"売上高"_qs, u"収益"_qs, u"売上高"_qs)
        .account(u"地代家賃"_qs, u"費用"_qs, u"販売費および一般管理費"_qs)
        .entry(u"2024/04/30"_qs, u"現金"_qs, u"100,000"_qs, u"売上高"_qs)
        .entry(u"2024/05/31"_qs, u"地代家賃"_qs, u"300,000"_qs, u"現金"_qs)
        .book;
}

Book SoleProprietor() {
    return BookBuilder()
        .account(u"現金"_qs, u"資産"_qs, u"流動資産"_qs, {}, 300000)
        .account(u"普通預金"_qs, u"資産"_qs, u"流動資産"_qs, {}, 700000)
        .account(u"事業主貸"_qs, u"資産"_qs, u"流動資産"_qs)
        .account(u"事業主借"_qs, u"資本"_qs, u"資本金"_qs)
        .account(u"元入金"_qs, u"資本"_qs, u"資本金"_qs, {}, 1000000)
        .account(u"売上高"_qs, u"収益"_qs, u"売上高"_qs)
        .account(u"消耗品費"_qs, u"費用"_qs, u"販売費および一般管理費"_qs)
        .entry(u"2024/03/31"_qs, u"普通預金"_qs, u"2,000,000"_qs, u"売上高"_qs)
        .entry(u"2024/06/30"_qs, u"消耗品費"_qs, u"500,000"_qs, u"普通預金"_qs)
        .entry(u"2024/07/25"_qs, u"事業主貸"_qs, u"600,000"_qs, u"普通預金"_qs, u"生活費"_qs)
        .entry(u"2024/08/01"_qs, u"消耗品費"_qs, u"30,000"_qs, u"事業主借"_qs, u"私費で購入"_qs)
        .book;
}

Book DrawingsAboveIncome() {
    // The owner took out more than the year earned; 事業主借 classed as a
    // liability by its user still moves into capital.
    return BookBuilder()
        .account(u"現金"_qs, u"資産"_qs, u"流動資産"_qs, {}, 500000)
        .account(u"事業主貸"_qs, u"資産"_qs, u"流動資産"_qs)
        .account(u"事業主借"_qs, u"負債"_qs, u"流動負債"_qs)
        .account(u"元入金"_qs, u"資本"_qs, u"資本金"_qs, {}, 500000)
        .account(u"売上高"_qs, u"収益"_qs, u"売上高"_qs)
        .account(u"雑費"_qs, u"費用"_qs, u"販売費および一般管理費"_qs)
        .entry(u"2024/02/01"_qs, u"現金"_qs, u"300,000"_qs, u"売上高"_qs)
        .entry(u"2024/03/01"_qs, u"雑費"_qs, u"20,000"_qs, u"事業主借"_qs)
        .entry(u"2024/12/20"_qs, u"事業主貸"_qs, u"700,000"_qs, u"現金"_qs)
        .book;
}

TEST(CarryOverTest, TheNewBookBalancesAtOnceWithTheProfitInEquity) {
    // Figures worked out by hand:
    //   company: profit 800,000 − 500,000 − 40,000 = 260,000; 現金 500,000 +
    //   600,000 − 300,000 − 50,000 − 40,000 = 710,000; 繰越利益剰余金 200,000 −
    //   50,000 + 260,000 = 410,000; 710,000 + 200,000 = 200,000 + 300,000 + 410,000.
    //   loss: 100,000 − 300,000 = −200,000 into 繰越利益; 現金 800,000.
    //   owner: 所得 2,000,000 − 530,000 = 1,470,000; 普通預金 700,000 + 2,000,000 −
    //   500,000 − 600,000 = 1,600,000; 元入金 1,000,000 + 1,470,000 + 30,000 −
    //   600,000 = 1,900,000 = 300,000 + 1,600,000.
    //   drawings above income: 所得 280,000; 現金 100,000; 元入金 500,000 +
    //   280,000 + 20,000 − 700,000 = 100,000.
    const std::vector<CarryCase> cases = {
        {"company",
         Company(),
         260000,
         u"繰越利益剰余金",
         {{u"現金"_qs, 710000},
          {u"売掛金"_qs, 200000},
          {u"買掛金"_qs, 200000},
          {u"資本金"_qs, 300000},
          {u"繰越利益剰余金"_qs, 410000},
          {u"売上高"_qs, 0},
          {u"仕入高"_qs, 0},
          {u"法人税等"_qs, 0}}},
        {"company, a loss year",
         CompanyLoss(),
         -200000,
         u"繰越利益",
         {{u"現金"_qs, 800000},
          {u"資本金"_qs, 1000000},
          {u"繰越利益"_qs, -200000},
          {u"売上高"_qs, 0},
          {u"地代家賃"_qs, 0}}},
        {"sole proprietor",
         SoleProprietor(),
         1470000,
         u"元入金",
         {{u"現金"_qs, 300000},
          {u"普通預金"_qs, 1600000},
          {u"事業主貸"_qs, 0},
          {u"事業主借"_qs, 0},
          {u"元入金"_qs, 1900000},
          {u"売上高"_qs, 0},
          {u"消耗品費"_qs, 0}}},
        {"sole proprietor, 事業主貸 above 所得",
         DrawingsAboveIncome(),
         280000,
         u"元入金",
         {{u"現金"_qs, 100000},
          {u"事業主貸"_qs, 0},
          {u"事業主借"_qs, 0},
          {u"元入金"_qs, 100000},
          {u"売上高"_qs, 0},
          {u"雑費"_qs, 0}}},
    };
    for (const CarryCase& c : cases) {
        SCOPED_TRACE(c.why);
        CarryOverPlan plan;
        LedgerError error;
        ASSERT_TRUE(PlanCarryOver(c.old, &plan, &error)) << error.message().toStdString();
        EXPECT_EQ(plan.profit, Units(c.profit));
        EXPECT_EQ(plan.equityAccount, QString::fromUtf16(c.equity));
        Book next = c.old;
        ApplyCarryOver(plan, &next);
        EXPECT_TRUE(next.journal.empty());
        ASSERT_EQ(next.accounts.size(), c.opening.size());
        for (const Account& a : next.accounts) {
            EXPECT_EQ(a.openingBalance, Units(c.opening.at(a.name))) << a.name.toStdString();
        }
        EXPECT_EQ(OpeningDifference(next), Currency());
    }
}

TEST(CarryOverTest, TellsWhatItCarriesBeforeItIsDone) {
    Book old = SoleProprietor();
    old.company = {u"山田商店"_qs, u"12月期末"_qs, u"2024年度"_qs};
    CarryOverPlan plan;
    LedgerError error;
    ASSERT_TRUE(PlanCarryOver(old, &plan, &error));
    ASSERT_EQ(plan.changed.size(), 3u);
    EXPECT_EQ(plan.changed[0].account, u"事業主貸"_qs);
    EXPECT_EQ(plan.changed[0].closing, Units(600000));
    EXPECT_EQ(plan.changed[2].account, u"元入金"_qs);
    EXPECT_EQ(plan.changed[2].closing, Units(1000000));
    EXPECT_EQ(plan.changed[2].opening, Units(1900000));
    EXPECT_EQ(CarryOverSummary(plan, old.company),
              u"所得: 1,470,000\n"
              "事業主貸: 600,000 → 0\n"
              "事業主借: 30,000 → 0\n"
              "元入金: 1,000,000 → 1,900,000\n"
              "（元入金 = 元入金 + 所得 + 事業主借 − 事業主貸）\n"
              "年度: 2024年度 → 2025年度\n"
              "決算期: 12月期末 → 12月期末\n"
              "収益・費用の科目は 0 から始まります。"_qs);
    Book next = old;
    ApplyCarryOver(plan, &next);
    EXPECT_EQ(next.company.companyName, u"山田商店"_qs);
    EXPECT_EQ(next.company.fiscalYear, u"2025年度"_qs);
}

TEST(CarryOverTest, ACompanyWithoutASurplusAccountIsToldTheProfitStays) {
    Book old = BookBuilder()
                   .account(u"現金"_qs, u"資産"_qs, u"流動資産"_qs)
                   .account(u"資本金"_qs, u"資本"_qs, u"資本金"_qs)
                   .account(u"売上高"_qs, u"収益"_qs, u"売上高"_qs)
                   .entry(u"2024/04/30"_qs, u"現金"_qs, u"1,000"_qs, u"売上高"_qs)
                   .book;
    CarryOverPlan plan;
    LedgerError error;
    ASSERT_TRUE(PlanCarryOver(old, &plan, &error));
    EXPECT_TRUE(plan.equityAccount.isEmpty());
    EXPECT_TRUE(plan.changed.empty());
    EXPECT_TRUE(
        CarryOverSummary(plan, old.company)
            .contains(u"繰越利益剰余金の科目がないため、当期純利益は繰り越されません。"_qs));
    EXPECT_EQ(plan.openingBalances[0], Units(1000));
}

TEST(CarryOverTest, AnUnreadableJournalRowStopsThePlan) {
    Book old = Company();
    JournalEntry bad = old.journal[2];
    bad.date = u"2024/13/40"_qs;
    old.journal.set(2, bad);
    CarryOverPlan plan;
    LedgerError error;
    EXPECT_FALSE(PlanCarryOver(old, &plan, &error));
    EXPECT_EQ(error.kind, LedgerError::Kind::BadDate);
}

TEST(CarryOverTest, TheNextYearIsWrittenAsTheYearWas) {
    const std::vector<std::pair<const char16_t*, const char16_t*>> years = {
        {u"2024年度", u"2025年度"},
        {u"令和6年度", u"令和7年度"},
        {u"２０２４年度", u"２０２５年度"},
        {u"平成09年度", u"平成10年度"},
        {u"第12期", u"第13期"},
        {u"2024年4月～2025年3月", u"2025年4月～2026年3月"},
        {u"", u""},
        {u"令和六年度", u"令和六年度"},
        {u"99999999999年度", u"99999999999年度"},
    };
    for (const auto& [from, to] : years) {
        EXPECT_EQ(NextFiscalYearText(QString::fromUtf16(from)), QString::fromUtf16(to))
            << QString::fromUtf16(from).toStdString();
    }
    const std::vector<std::pair<const char16_t*, const char16_t*>> periods = {
        {u"12月期末", u"12月期末"},
        {u"2月20日", u"2月20日"},
        {u"2024年3月期", u"2025年3月期"},
        {u"２０２４年３月期", u"２０２５年３月期"},
    };
    for (const auto& [from, to] : periods) {
        EXPECT_EQ(NextClosingPeriodText(QString::fromUtf16(from)), QString::fromUtf16(to))
            << QString::fromUtf16(from).toStdString();
    }
}

}  // namespace
