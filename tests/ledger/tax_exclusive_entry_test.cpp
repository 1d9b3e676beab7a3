// 税抜経理 at 登録: an entry split into its net and tax rows, posted as one
// voucher, and counted by the summary exactly as the entry including tax.
#include "ledger/tax_exclusive_entry.h"
#include "accounts/tax_accounts.h"

#include <gtest/gtest.h>

#include "book/amount_text.h"
#include "ledger/ledger_test_support.h"
#include "ledger/tax_report_inputs.h"

namespace {

using Id = TaxCategoryId;
using ledger_test::BookBuilder;
using ledger_test::Rows;
using Lines = std::vector<std::string>;

Book Shop() {
    BookBuilder b;
    b.account(u"現金"_qs, u"資産"_qs, u"流動資産"_qs, QString(), 0, u"111"_qs)
        .account(u"売上高"_qs, u"収益"_qs, u"売上高"_qs, QString(), 0, u"811"_qs)
        .account(u"消耗品費"_qs, u"費用"_qs, u"販売費および一般管理費"_qs, QString(), 0, u"9"_qs);
    return b.book;
}

EntryTexts Texts(const QString& debit, const QString& credit, const QString& amount) {
    return {u"2024/04/01"_qs, debit, amount, credit, amount, u"取引"_qs};
}

// "debit|debit amount|credit|credit amount|own mark" of every row.
Lines PostedRows(const Book& book) {
    Lines out;
    for (qsizetype i = 0; i < qsizetype(book.journal.size()); ++i) {
        const JournalEntry e = book.journal.entry(i);
        out.push_back((QStringList{e.debitAccount, e.debitAmount, e.creditAccount, e.creditAmount,
                                   QString::number(e.taxCategory)})
                          .join(u'|')
                          .toStdString());
    }
    return out;
}

TaxRowClass Taxed(Id category, EntrySide side) {
    TaxRowClass c;
    c.category = category;
    c.side = side;
    return c;
}
}  // namespace

TEST(TaxExclusiveEntry, TheLineIsSplitIntoItsNetAndItsTaxByTheBooksRounding) {
    // Worked by hand: 1,234 × 10/110 = 112.18…; 1,239 × 10/110 = 112.63…;
    // 1,000 × 8/108 = 74.07…; a sale is split on its credit side.
    struct Case {
        const char16_t* debit;
        const char16_t* credit;
        const char16_t* amount;
        Id category;
        EntrySide side;
        TaxRounding rounding;
        Lines rows;
    };
    const std::string p10 = std::to_string(TaxCategoryMark(Id::Purchase10));
    const Case cases[] = {
        {u"消耗品費",
         u"現金",
         u"1,234",
         Id::Purchase10,
         EntrySide::Debit,
         TaxRounding::Truncate,
         {"消耗品費|1,122|現金|1,122|" + p10, "仮払消費税|112|現金|112|0"}},
        {u"消耗品費",
         u"現金",
         u"1,234",
         Id::Purchase10,
         EntrySide::Debit,
         TaxRounding::HalfUp,
         {"消耗品費|1,122|現金|1,122|" + p10, "仮払消費税|112|現金|112|0"}},
        {u"消耗品費",
         u"現金",
         u"1,234",
         Id::Purchase10,
         EntrySide::Debit,
         TaxRounding::Up,
         {"消耗品費|1,121|現金|1,121|" + p10, "仮払消費税|113|現金|113|0"}},
        {u"消耗品費",
         u"現金",
         u"1,239",
         Id::Purchase10,
         EntrySide::Debit,
         TaxRounding::Truncate,
         {"消耗品費|1,127|現金|1,127|" + p10, "仮払消費税|112|現金|112|0"}},
        {u"消耗品費",
         u"現金",
         u"1,239",
         Id::Purchase10,
         EntrySide::Debit,
         TaxRounding::HalfUp,
         {"消耗品費|1,126|現金|1,126|" + p10, "仮払消費税|113|現金|113|0"}},
        {u"現金",
         u"売上高",
         u"1,000",
         Id::Sales8,
         EntrySide::Credit,
         TaxRounding::Truncate,
         {"現金|926|売上高|926|" + p10, "現金|74|仮受消費税|74|0"}},
        {u"現金",
         u"売上高",
         u"1,000",
         Id::Sales8,
         EntrySide::Credit,
         TaxRounding::Up,
         {"現金|925|売上高|925|" + p10, "現金|75|仮受消費税|75|0"}},
    };
    for (const Case& c : cases) {
        Book book = Shop();
        VoucherRegistry registry;
        const std::optional<ExclusiveTaxEntry> split = SplitForExclusiveTax(
            Texts(QString::fromUtf16(c.debit), QString::fromUtf16(c.credit),
                  QString::fromUtf16(c.amount)),
            Taxed(c.category, c.side), TaxCategoryMark(Id::Purchase10), c.rounding);
        const std::string what = QString::fromUtf16(c.amount).toStdString() + " " +
                                 TaxCategoryName(c.category).toStdString();
        ASSERT_TRUE(split) << what;
        // The holding account comes with its class and the chart's code.
        const std::vector<Account> missing = MissingHoldingAccounts(book, *split);
        ASSERT_EQ(missing.size(), 1u) << what;
        EXPECT_EQ(missing[0].class2, c.side == EntrySide::Debit ? u"流動資産"_qs : u"流動負債"_qs);
        EXPECT_EQ(missing[0].code, c.side == EntrySide::Debit ? u"1470"_qs : u"2190"_qs);
        AddAccountsInCodeOrder(book, missing);
        EXPECT_TRUE(MissingHoldingAccounts(book, *split).empty());
        QString refusal;
        const VoucherPosting posting =
            PostExclusiveTaxEntry(book, registry, *split, DirectEdits(book), &refusal);
        ASSERT_EQ(posting.rowCount, 2) << what << refusal.toStdString();
        EXPECT_EQ(PostedRows(book), c.rows) << what;
        // One voucher: its rows are corrected and deleted together.
        EXPECT_EQ(RowsOfVoucher(book.journal, posting.id).size(), 2u);
        EXPECT_EQ(DeleteVoucher(book, registry, posting.id, DirectEdits(book)), 2);
        EXPECT_TRUE(book.journal.empty());
    }
    // Nothing to split: 対象外, a rate-less category, a zero tax.
    EXPECT_FALSE(SplitForExclusiveTax(Texts(u"消耗品費"_qs, u"現金"_qs, u"1,100"_qs),
                                      Taxed(Id::OutOfScope, EntrySide::Debit), 0,
                                      TaxRounding::Truncate));
    EXPECT_FALSE(SplitForExclusiveTax(Texts(u"現金"_qs, u"売上高"_qs, u"1,100"_qs),
                                      Taxed(Id::ExportSales, EntrySide::Credit), 0,
                                      TaxRounding::Truncate));
    EXPECT_FALSE(SplitForExclusiveTax(Texts(u"消耗品費"_qs, u"現金"_qs, u"5"_qs),
                                      Taxed(Id::Purchase10, EntrySide::Debit), 0,
                                      TaxRounding::Truncate));
    // A book without the holding account and no way to add it is refused by the check.
    Book book = Shop();
    VoucherRegistry registry;
    const auto split =
        SplitForExclusiveTax(Texts(u"消耗品費"_qs, u"現金"_qs, u"1,100"_qs),
                             Taxed(Id::Purchase10, EntrySide::Debit), 0, TaxRounding::Truncate);
    ASSERT_TRUE(split);
    QString refusal;
    EXPECT_EQ(PostExclusiveTaxEntry(book, registry, *split, DirectEdits(book), &refusal).rowCount,
              0);
    EXPECT_NE(refusal.indexOf(u"仮払消費税"_qs), -1) << refusal.toStdString();
    EXPECT_TRUE(book.journal.empty());
}

TEST(TaxExclusiveEntry, TheSummaryCountsASplitEntryAsTheEntryIncludingTax) {
    // The same purchases and sales, once as entered including tax and once
    // split at 登録: the 集計表 counts them including tax either way.
    const EntryTexts entries[] = {
        Texts(u"消耗品費"_qs, u"現金"_qs, u"1,234"_qs),
        Texts(u"現金"_qs, u"売上高"_qs, u"11,000"_qs),
        Texts(u"消耗品費"_qs, u"現金"_qs, u"550"_qs),
    };
    Book inclusive = Shop();
    Book exclusive = Shop();
    VoucherRegistry registry;
    TaxReportInputs inputs;
    inputs.accountDefaults = PresetAccountTaxDefaults(inclusive);
    inputs.recordsPlaced = true;
    for (const EntryTexts& t : entries) {
        inclusive.insertEntry(JournalEntry{t.date, t.debitAccount, t.debitAmount, t.creditAccount,
                                           t.creditAmount, t.description, u"20240401"_qs});
        const TaxRowClass taxed = EntryAccountsTaxDefault(exclusive, inputs.accountDefaults,
                                                          t.debitAccount, t.creditAccount);
        const auto split = SplitForExclusiveTax(t, taxed, 0, TaxRounding::Truncate);
        ASSERT_TRUE(split);
        AddAccountsInCodeOrder(exclusive, MissingHoldingAccounts(exclusive, *split));
        ASSERT_EQ(
            PostExclusiveTaxEntry(exclusive, registry, *split, DirectEdits(exclusive), nullptr)
                .rowCount,
            2);
    }
    ASSERT_EQ(exclusive.journal.size(), 6u);
    const auto summary = [&](const Book& book) {
        TaxReportInputs in = inputs;
        in.accountDefaults = PresetAccountTaxDefaults(book);
        ReportTable table;
        QString failure;
        EXPECT_TRUE(BuildTaxSummary(book, QDate(2024, 4, 1), QDate(2025, 3, 31),
                                    TaxInputsClassifier(book, in), &table, &failure))
            << failure.toStdString();
        return Rows(table);
    };
    // Including tax and counted alike: 11,000 of sales, 1,234 + 550 = 1,784 of
    // purchases in two rows. The split rows' tax is what was split off them:
    // 1,000 (780 national, 220 local); 112 + 50 = 162, 162 × 78/100 = 126.36
    // → 126 national, 36 local, net 1,622 (entered including tax the same
    // purchases work out at 1,784 × 7.8/110 = 126.5 → 126 and 1,784 × 2.2/110
    // = 35.68 → 35). The tax rows are 対象外.
    EXPECT_EQ(summary(exclusive),
              (Lines{"売上|課税売上10%|1|11,000|10,000|780|220",
                     "仕入|課税仕入10%|2|1,784|1,622|126|36", "対象外|対象外|3|1,162|1,162|0|0"}));
    EXPECT_EQ(summary(inclusive), (Lines{"売上|課税売上10%|1|11,000|10,000|780|220",
                                         "仕入|課税仕入10%|2|1,784|1,623|126|35"}));
}
