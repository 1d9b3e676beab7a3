#include "ledger/tax_summary.h"

#include <gtest/gtest.h>

#include "book/amount_text.h"
#include "ledger/tax_test_support.h"

namespace {

using Id = TaxCategoryId;
using ledger_test::BookBuilder;
using ledger_test::Rows;
using Lines = std::vector<std::string>;

// A year of a small shop, its rows classed by the accounts' presets.
BookBuilder Shop() {
    BookBuilder b;
    b.account(u"現金"_qs, u"資産"_qs, u"流動資産"_qs)
        .account(u"普通預金"_qs, u"資産"_qs, u"流動資産"_qs)
        .account(u"売掛金"_qs, u"資産"_qs, u"流動資産"_qs)
        .account(u"買掛金"_qs, u"負債"_qs, u"流動負債"_qs)
        .account(u"売上高"_qs, u"収益"_qs, u"売上高"_qs)
        .account(u"受取利息"_qs, u"収益"_qs, u"営業外収益"_qs)
        .account(u"仕入高"_qs, u"費用"_qs, u"売上原価"_qs)
        .account(u"給料手当"_qs, u"費用"_qs, u"販売費および一般管理費"_qs)
        .account(u"地代家賃"_qs, u"費用"_qs, u"販売費および一般管理費"_qs)
        .account(u"支払利息"_qs, u"費用"_qs, u"営業外費用"_qs);
    b.entry(u"2024/03/31"_qs, u"売掛金"_qs, u"999,999"_qs, u"売上高"_qs)  // before the period
        .entry(u"2024/04/01"_qs, u"売掛金"_qs, u"110,000"_qs, u"売上高"_qs)
        .entry(u"2024/04/02"_qs, u"売掛金"_qs, u"55,000"_qs, u"売上高"_qs)
        .entry(u"2024/04/03"_qs, u"売上高"_qs, u"11,000"_qs, u"売掛金"_qs)  // a sale taken back
        .entry(u"2024/04/04"_qs, u"仕入高"_qs, u"33,000"_qs, u"買掛金"_qs)
        .entry(u"2024/04/05"_qs, u"地代家賃"_qs, u"110,000"_qs, u"普通預金"_qs)
        .entry(u"2024/04/25"_qs, u"給料手当"_qs, u"200,000"_qs, u"普通預金"_qs)
        .entry(u"2024/05/01"_qs, u"普通預金"_qs, u"12"_qs, u"受取利息"_qs)
        .entry(u"2024/05/02"_qs, u"支払利息"_qs, u"3,000"_qs, u"普通預金"_qs)
        .entry(u"2024/05/03"_qs, u"普通預金"_qs, u"50,000"_qs, u"現金"_qs)
        .entry(u"2025/04/01"_qs, u"売掛金"_qs, u"999,999"_qs, u"売上高"_qs);  // after it
    return b;
}

const QDate kStart(2024, 4, 1);
const QDate kEnd(2025, 3, 31);

TEST(TaxSummary, ByCategoryAndByAccountByHand) {
    const BookBuilder b = Shop();
    const TaxRowClassifier classify =
        AccountDefaultClassifier(b.book, PresetAccountTaxDefaults(b.book));
    ReportTable table;
    QString failure;
    ASSERT_TRUE(BuildTaxSummary(b.book, kStart, kEnd, classify, &table, &failure))
        << failure.toStdString();
    EXPECT_EQ(table.caption(), u"自2024/04/01至2025/03/31"_qs);
    EXPECT_EQ(ledger_test::Headers(table), (Lines{"区分", "税区分", "件数", "税込金額", "税抜金額",
                                                  "消費税額", "地方消費税額"}));
    // 課税売上: 110,000 + 55,000 − 11,000 = 154,000; × 7.8/110 = 10,920; × 2.2/110 = 3,080
    // 課税仕入: 33,000 + 110,000 = 143,000; 10,140 and 2,860
    EXPECT_EQ(Rows(table), (Lines{
                               "売上|課税売上10%|3|154,000|140,000|10,920|3,080",
                               "売上|非課税売上|1|12|12|0|0",
                               "仕入|課税仕入10%|2|143,000|130,000|10,140|2,860",
                               "仕入|非課税仕入|1|3,000|3,000|0|0",
                               "対象外|対象外|2|250,000|250,000|0|0",
                           }));

    table = ReportTable();
    ASSERT_TRUE(BuildTaxByAccount(b.book, kStart, kEnd, classify, &table, &failure));
    EXPECT_EQ(Rows(table), (Lines{
                               "普通預金|対象外|1|50,000|50,000|0|0|",
                               "売上高|課税売上10%|3|154,000|140,000|10,920|3,080|",
                               "受取利息|非課税売上|1|12|12|0|0|",
                               "仕入高|課税仕入10%|1|33,000|30,000|2,340|660|",
                               "給料手当|対象外|1|200,000|200,000|0|0|",
                               "地代家賃|課税仕入10%|1|110,000|100,000|7,800|2,200|",
                               "支払利息|非課税仕入|1|3,000|3,000|0|0|",
                           }));
}

// The summary of a category is the sum of the rows it lists, and every line
// splits its gross exactly into net and the two taxes.
TEST(TaxSummary, CategoriesAreTheSumOfTheirRows) {
    using tax_test::TaxRow;
    std::vector<TaxRow> rows;
    const Id categories[] = {Id::Sales10,       Id::Sales8,  Id::Purchase10, Id::PurchaseNoInvoice8,
                             Id::SalesReturn10, Id::BadDebt8};
    std::int64_t expected[std::size(categories)] = {};
    for (int i = 0; i < 60; ++i) {
        const size_t k = size_t(i) % std::size(categories);
        const std::int64_t amount = 1 + (i * 7919) % 99991;
        const bool against = i % 11 == 0;
        expected[k] += against ? -amount : amount;
        rows.push_back({u"2024/%1/%2"_qs.arg(4 + i % 9, 2, 10, QChar(u'0'))
                            .arg(1 + i % 28, 2, 10, QChar(u'0')),
                        categories[k], QString::number(amount), 0, against});
    }
    const tax_test::TaxBook book(rows);
    TaxTotals totals;
    QString failure;
    ASSERT_TRUE(CollectTaxTotals(book.book(), kStart, kEnd, book.classifier(), &totals, &failure));
    std::vector<TaxSummaryLine> byCategory, byAccount;
    ASSERT_TRUE(TaxSummaryLines(totals, &byCategory, &byAccount, &failure));
    ASSERT_EQ(byCategory.size(), std::size(categories));
    for (const TaxSummaryLine& line : byCategory) {
        size_t k = 0;
        while (categories[k] != line.category) {
            ++k;
        }
        EXPECT_EQ(line.gross, *Currency::FromUnits(expected[k]));
        EXPECT_EQ(line.rows, 10);
        EXPECT_EQ(line.net + line.national + line.local, line.gross);
        Currency accounts;
        std::int64_t accountRows = 0;
        for (const TaxSummaryLine& a : byAccount) {
            if (a.category == line.category) {
                accounts += a.gross;
                accountRows += a.rows;
            }
        }
        EXPECT_EQ(accounts, line.gross);
        EXPECT_EQ(accountRows, line.rows);
    }
}

// A row without a record of its own takes the category of the account that
// has one; of two, the P/L account's; of two P/L accounts, the debit's.
TEST(TaxSummary, DefaultClassifierPicksTheTaxedSide) {
    BookBuilder b;
    b.account(u"現金"_qs, u"資産"_qs, u"流動資産"_qs)
        .account(u"建物"_qs, u"資産"_qs, u"固定資産"_qs, u"有形固定資産"_qs)
        .account(u"仮払金"_qs, u"資産"_qs, u"流動資産"_qs)
        .account(u"売上高"_qs, u"収益"_qs, u"売上高"_qs)
        .account(u"受取利息"_qs, u"収益"_qs, u"営業外収益"_qs)
        .account(u"仕入高"_qs, u"費用"_qs, u"売上原価"_qs)
        .account(u"給料手当"_qs, u"費用"_qs, u"販売費および一般管理費"_qs);
    struct Case {
        const char16_t* debit;
        const char16_t* credit;
        Id category;
        EntrySide side;
    } cases[] = {
        {u"現金", u"売上高", Id::Sales10, EntrySide::Credit},
        {u"仕入高", u"現金", Id::Purchase10, EntrySide::Debit},
        {u"現金", u"受取利息", Id::NonTaxableSales, EntrySide::Credit},
        {u"給料手当", u"現金", Id::OutOfScope, EntrySide::Debit},
        {u"現金", u"給料手当", Id::OutOfScope, EntrySide::Credit},  // the P/L account
        {u"現金", u"建物", Id::Purchase10, EntrySide::Credit},      // against: less purchases
        {u"建物", u"現金", Id::Purchase10, EntrySide::Debit},    // the user's category on an asset
        {u"仮払金", u"売上高", Id::Sales10, EntrySide::Credit},  // both taxed: the P/L one
        {u"仕入高", u"売上高", Id::Purchase10, EntrySide::Debit},  // both P/L: the debit
        {u"現金", u"科目表にない", Id::OutOfScope, EntrySide::Debit},
    };
    for (const Case& c : cases) {
        b.entry(u"2024/04/01"_qs, QString::fromUtf16(c.debit), u"100"_qs,
                QString::fromUtf16(c.credit));
    }
    AccountTaxDefaults defaults = PresetAccountTaxDefaults(b.book);
    defaults.insert(u"建物"_qs, {Id::Purchase10});
    defaults.insert(u"仮払金"_qs, {Id::Purchase10});
    const TaxRowClassifier classify = AccountDefaultClassifier(b.book, defaults);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const TaxRowClass c = classify(qsizetype(i));
        EXPECT_EQ(c.category, cases[i].category) << i;
        EXPECT_EQ(c.side, cases[i].side) << i;
        EXPECT_FALSE(c.splitTax.has_value());
    }
}

TEST(TaxSummary, SplitRowsKeepTheirTax) {
    // 税抜経理: 10,000 on the row and 1,000 split off: 11,000 including tax, of
    // which 1,000 × 7.8/10 = 780 national; an unsplit 2,200 beside it: 156 and 44.
    BookBuilder b;
    b.account(u"仕入高"_qs, u"費用"_qs, u"売上原価"_qs)
        .account(u"買掛金"_qs, u"負債"_qs, u"流動負債"_qs);
    b.entry(u"2024/04/01"_qs, u"仕入高"_qs, u"10,000"_qs, u"買掛金"_qs)
        .entry(u"2024/04/02"_qs, u"仕入高"_qs, u"2,200"_qs, u"買掛金"_qs);
    const TaxRowClassifier classify = [](qsizetype i) {
        TaxRowClass c{Id::Purchase10, EntrySide::Debit};
        if (i == 0) {
            c.splitTax = *Currency::FromUnits(1000);
        }
        return c;
    };
    ReportTable table;
    QString failure;
    ASSERT_TRUE(BuildTaxSummary(b.book, kStart, kEnd, classify, &table, &failure));
    EXPECT_EQ(Rows(table), (Lines{"仕入|課税仕入10%|2|13,200|12,000|936|264"}));
}

TEST(TaxSummary, NoInvoicePurchasesShowTheirShares) {
    using tax_test::TaxRow;
    const tax_test::TaxBook book({
        {u"2026/09/30"_qs, Id::PurchaseNoInvoice10, u"11,000"_qs},
        {u"2026/10/01"_qs, Id::PurchaseNoInvoice10, u"22,000"_qs},
        {u"2026/10/02"_qs, Id::PurchaseNoInvoice10, u"1,100"_qs},
    });
    ReportTable table;
    QString failure;
    ASSERT_TRUE(BuildTaxSummary(book.book(), QDate(2026, 4, 1), QDate(2027, 3, 31),
                                book.classifier(), &table, &failure));
    EXPECT_EQ(Rows(table), (Lines{
                               "仕入|課税仕入（適格請求書なし）10%|3|34,100|31,000|2,418|682",
                               "|　うち控除80%（2023/10/01～2026/09/30）|1|11,000|||",
                               "|　うち控除70%（2026/10/01～2028/09/30）|2|23,100|||",
                           }));
}

TEST(TaxSummary, ContradictionsAndFailures) {
    BookBuilder b;
    b.account(u"売上高"_qs, u"収益"_qs, u"売上高"_qs)
        .account(u"消耗品費"_qs, u"費用"_qs, u"販売費および一般管理費"_qs)
        .account(u"現金"_qs, u"資産"_qs, u"流動資産"_qs);
    b.entry(u"2024/04/01"_qs, u"現金"_qs, u"1,100"_qs, u"売上高"_qs)
        .entry(u"2024/04/02"_qs, u"消耗品費"_qs, u"550"_qs, u"現金"_qs);
    // The user gave 売上高 a purchase category and 消耗品費 a sales one.
    AccountTaxDefaults defaults;
    defaults.insert(u"売上高"_qs, {Id::Purchase10});
    defaults.insert(u"消耗品費"_qs, {Id::Sales10});
    ReportTable table;
    QString failure;
    ASSERT_TRUE(BuildTaxByAccount(b.book, kStart, kEnd, AccountDefaultClassifier(b.book, defaults),
                                  &table, &failure));
    EXPECT_EQ(Rows(table),
              (Lines{
                  "売上高|課税仕入10%|1|-1,100|-1,000|-78|-22|収益の科目に仕入の税区分",
                  "消耗品費|課税売上10%|1|-550|-500|-39|-11|費用の科目に売上の税区分",
              }));

    // A rated row on a day before the rates of 10 % and 8 %.
    b.entry(u"2019/09/30"_qs, u"現金"_qs, u"1,100"_qs, u"売上高"_qs);
    table = ReportTable();
    EXPECT_FALSE(BuildTaxSummary(b.book, QDate(2019, 4, 1), kEnd,
                                 AccountDefaultClassifier(b.book, PresetAccountTaxDefaults(b.book)),
                                 &table, &failure));
    EXPECT_EQ(failure, TaxRatesUnknownMessage(20190930, 20240402));

    // An unreadable amount stops the summary with the row named.
    b.book.journal.edit(0, [](JournalEntry& e) { e.creditAmount = u"abc"_qs; });
    EXPECT_FALSE(BuildTaxSummary(b.book, kStart, kEnd,
                                 AccountDefaultClassifier(b.book, PresetAccountTaxDefaults(b.book)),
                                 &table, &failure));
    EXPECT_TRUE(failure.contains(u"abc"_qs)) << failure.toStdString();
}

}  // namespace
