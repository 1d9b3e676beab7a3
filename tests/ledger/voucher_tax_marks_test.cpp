// Which rows of a 振替伝票 carry which line's 税区分, and back.
#include <gtest/gtest.h>

#include "accounts/tax_categories.h"
#include "ledger/voucher_tax_marks.h"
#include "support/book_builder.h"

namespace {
const std::uint8_t kNone = kNoTaxMark;
const std::uint8_t P08 = TaxCategoryMark(TaxCategoryId::Purchase8);
const std::uint8_t S08 = TaxCategoryMark(TaxCategoryId::Sales8);
const std::uint8_t SR10 = TaxCategoryMark(TaxCategoryId::SalesReturn10);
const std::uint8_t OUT = TaxCategoryMark(TaxCategoryId::OutOfScope);

Book Accounts() {
    return test_support::BookBuilder()
        .account(u"現金"_qs, u"資産"_qs, u"流動資産"_qs)
        .account(u"売上高"_qs, u"収益"_qs, u"売上高"_qs)
        .account(u"消耗品費"_qs, u"費用"_qs, u"販売費および一般管理費"_qs)
        .book;
}

std::vector<VoucherRow> Rows(const Book& book, const Voucher& v) {
    const VoucherCheck check = ValidateVoucher(book, v);
    EXPECT_TRUE(check.ok) << check.messages.toStdString();
    return SplitVoucher(v, check);
}
}  // namespace

TEST(VoucherTaxMarksTest, RowsTakeTheirLinesCategoriesAndGiveThemBack) {
    const Book book = Accounts();
    // 消耗品費 1,000 and 消耗品費 500 against 現金 1,500: two rows, each with
    // its debit line and the one credit line.
    const Voucher purchases{u"2025/04/01"_qs,
                            {{u"消耗品費"_qs, u"1,000"_qs, {}, {}, u"a"_qs},
                             {u"消耗品費"_qs, u"500"_qs, {}, {}, u"b"_qs},
                             {{}, {}, u"現金"_qs, u"1,500"_qs, u"c"_qs}}};
    // 現金 3,000 against 売上高 2,000 and 売上高 1,000.
    const Voucher sales{u"2025/04/01"_qs,
                        {{u"現金"_qs, u"3,000"_qs, {}, {}, u"a"_qs},
                         {{}, {}, u"売上高"_qs, u"2,000"_qs, u"b"_qs},
                         {{}, {}, u"売上高"_qs, u"1,000"_qs, u"c"_qs}}};
    struct Case {
        const char* what;
        const Voucher& voucher;
        std::vector<std::uint8_t> lines;
        std::vector<std::uint8_t> rows;
        std::vector<std::uint8_t> linesBack;  // what the rows give back
    };
    const Case cases[] = {
        {"none chosen", purchases, {kNone, kNone, kNone}, {kNone, kNone}, {kNone, kNone, kNone}},
        {"a debit line's own", purchases, {P08, kNone, kNone}, {P08, kNone}, {P08, kNone, kNone}},
        // The credit line is on both rows: its category goes to both, and
        // comes back on the debit lines (a purchase is debited).
        {"the shared line's", purchases, {kNone, kNone, P08}, {P08, P08}, {P08, P08, kNone}},
        // 対象外 chosen on 現金 gives way to the category of the line it pairs.
        {"対象外 against a sale", sales, {OUT, S08, kNone}, {S08, OUT}, {OUT, S08, kNone}},
        {"sales on the credit lines",
         sales,
         {kNone, S08, kNone},
         {S08, kNone},
         {kNone, S08, kNone}},
        // A sales return is posted on the debit side: it goes back to 現金's line.
        {"a sales return", sales, {kNone, SR10, kNone}, {SR10, kNone}, {SR10, kNone, kNone}},
    };
    for (const Case& c : cases) {
        const std::vector<VoucherRow> rows = Rows(book, c.voucher);
        ASSERT_EQ(rows.size(), 2u) << c.what;
        EXPECT_EQ(RowTaxMarks(rows, c.lines), c.rows) << c.what;
        EXPECT_EQ(LineTaxMarks(rows, c.rows, c.voucher.lines.size()), c.linesBack) << c.what;
    }
}
