#include "ledger/tax_settlement_voucher.h"

#include <gtest/gtest.h>

#include "accounts/tax_accounts.h"
#include "ledger/ledger_test_support.h"

namespace {

using ledger_test::BookBuilder;

// A shop's year (3月決算, 2024/04–2025/03) with its accounts' presets: 売上高
// 課税売上10%, 仕入高 課税仕入10%, the balance-sheet accounts 対象外. The
// provisional accounts hold what was entered into them by hand.
Book Shop(const QString& purchases, const QString& received, const QString& paid) {
    BookBuilder b;
    b.account(u"現金"_qs, u"資産"_qs, u"流動資産"_qs, QString(), 0, u"1110"_qs)
        .account(u"仮払消費税"_qs, u"資産"_qs, u"流動資産"_qs, QString(), 0, u"1470"_qs)
        .account(u"仮受消費税"_qs, u"負債"_qs, u"流動負債"_qs, QString(), 0, u"2190"_qs)
        // The code 未払消費税等 takes in the standard chart is another account's here.
        .account(u"預り金"_qs, u"負債"_qs, u"流動負債"_qs, QString(), 0, u"2220"_qs)
        .account(u"売上高"_qs, u"収益"_qs, u"売上高"_qs, QString(), 0, u"4110"_qs)
        .account(u"仕入高"_qs, u"費用"_qs, u"売上原価"_qs, QString(), 0, u"5110"_qs);
    b.book.company.closingPeriod = u"3月"_qs;
    b.entry(u"2024/04/10"_qs, u"現金"_qs, u"110,000"_qs, u"売上高"_qs)
        .entry(u"2024/05/10"_qs, u"仕入高"_qs, purchases, u"現金"_qs);
    if (!received.isEmpty()) {
        b.entry(u"2024/04/10"_qs, u"現金"_qs, received, u"仮受消費税"_qs)
            .entry(u"2024/05/10"_qs, u"仮払消費税"_qs, paid, u"現金"_qs);
    }
    return b.book;
}

std::vector<std::string> Lines(const Voucher& voucher) {
    std::vector<std::string> out;
    for (const VoucherLine& l : voucher.lines) {
        EXPECT_EQ(l.description, TaxSettlementDescription());
        out.push_back(
            (l.debitAccount + u' ' + l.debitAmount + u'|' + l.creditAccount + u' ' + l.creditAmount)
                .toStdString());
    }
    return out;
}

// Each case worked by hand; ① cut to the thousand, ⑨ and ⑳ to the hundred:
//   sales 110,000: ① 100,000, ② 7,800; purchases 55,000: ④ 3,900; ⑨ 3,900,
//   ⑳ 3,900 × 22/78 = 1,100: 5,000 to pay.
//   purchases 220,000: ④ 15,600; ⑧ 7,800, ⑲ 2,200: 10,000 refunded.
TEST(TaxSettlementVoucher, BookedAsTheBooksAccountingWantsIt) {
    struct Case {
        const char* name;
        TaxAccounting accounting;
        QString purchases, received, paid;
        std::vector<std::string> lines;
        QStringList missing;
    };
    const Case cases[] = {
        {"税込経理, payable",
         TaxAccounting::Inclusive,
         u"55,000"_qs,
         QString(),
         QString(),
         {"租税公課 5,000|未払消費税等 5,000"},
         {u"租税公課"_qs, u"未払消費税等"_qs}},
        {"税込経理, refund",
         TaxAccounting::Inclusive,
         u"220,000"_qs,
         QString(),
         QString(),
         {"未収消費税等 10,000|雑収入 10,000"},
         {u"未収消費税等"_qs, u"雑収入"_qs}},
        // 10,500 − 5,000 − 5,000 = 500 left over: a gain.
        {"税抜経理, gain",
         TaxAccounting::Exclusive,
         u"55,000"_qs,
         u"10,500"_qs,
         u"5,000"_qs,
         {"仮受消費税 10,500|仮払消費税 5,000", " |未払消費税等 5,000", " |雑収入 500"},
         {u"未払消費税等"_qs, u"雑収入"_qs}},
        // 9,000 − 5,000 − 5,000 = −1,000: a loss.
        {"税抜経理, loss",
         TaxAccounting::Exclusive,
         u"55,000"_qs,
         u"9,000"_qs,
         u"5,000"_qs,
         {"仮受消費税 9,000|仮払消費税 5,000", "雑損失 1,000|未払消費税等 5,000"},
         {u"未払消費税等"_qs, u"雑損失"_qs}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Book book = Shop(c.purchases, c.received, c.paid);
        TaxReportInputs inputs;
        inputs.accountDefaults = PresetAccountTaxDefaults(book);
        const TaxSettlementOffer offer = OfferTaxSettlement(book, inputs, c.accounting);
        ASSERT_TRUE(offer.ok) << offer.refusal.toStdString();
        EXPECT_EQ(offer.start, QDate(2024, 4, 1));
        EXPECT_EQ(offer.end, QDate(2025, 3, 31));
        EXPECT_EQ(offer.voucher.date, u"2025/03/31"_qs);
        EXPECT_EQ(Lines(offer.voucher), c.lines);
        EXPECT_EQ(offer.missingAccounts, c.missing);
        // With the accounts added, the voucher passes 登録's checks.
        EXPECT_FALSE(ValidateVoucher(book, offer.voucher).ok);
        AddAccountsInCodeOrder(book, MissingTaxAccounts(book, offer.missingAccounts));
        const VoucherCheck check = ValidateVoucher(book, offer.voucher);
        EXPECT_TRUE(check.ok) << check.messages.toStdString();
    }
}

TEST(TaxSettlementVoucher, MissingAccountsTakeTheChartsPlaceAndAFreeCode) {
    Book book = Shop(u"55,000"_qs, QString(), QString());
    const std::vector<Account> added = MissingTaxAccounts(
        book, {u"未払消費税等"_qs, u"租税公課"_qs, u"仮受消費税"_qs, u"知らない科目"_qs});
    ASSERT_EQ(added.size(), 2u);  // 仮受消費税 is there, the unknown name left out
    EXPECT_EQ(added[0].name, u"未払消費税等"_qs);
    EXPECT_EQ(added[0].code, u"2221"_qs);  // 2220 is 預り金's
    EXPECT_EQ(added[0].class1 + added[0].class2, u"負債流動負債"_qs);
    EXPECT_EQ(added[1].code, u"6320"_qs);
    EXPECT_EQ(added[1].class2, u"販売費および一般管理費"_qs);
    AddAccountsInCodeOrder(book, added);
    QStringList order;
    for (const Account& a : book.accounts) {
        order.append(a.code);
    }
    EXPECT_EQ(order, (QStringList{u"1110"_qs, u"1470"_qs, u"2190"_qs, u"2220"_qs, u"2221"_qs,
                                  u"4110"_qs, u"5110"_qs, u"6320"_qs}));
}

// A method the period does not allow, or a code this program does not know,
// gives no voucher and says why.
TEST(TaxSettlementVoucher, RefusedWithTheReason) {
    const Book book = Shop(u"55,000"_qs, QString(), QString());
    TaxReportInputs inputs;
    inputs.accountDefaults = PresetAccountTaxDefaults(book);
    inputs.settings.method = TaxMethod::ThreeTenths;
    TaxSettlementOffer offer = OfferTaxSettlement(book, inputs, TaxAccounting::Inclusive);
    EXPECT_FALSE(offer.ok);
    EXPECT_EQ(offer.refusal, u"3割特例は、個人事業者だけが使えます。"_qs);
    EXPECT_TRUE(offer.voucher.lines.empty());
    inputs.refusal = u"知らない税区分"_qs;
    offer = OfferTaxSettlement(book, inputs, TaxAccounting::Inclusive);
    EXPECT_FALSE(offer.ok);
    EXPECT_EQ(offer.refusal, u"知らない税区分"_qs);
}

}  // namespace
