#include "ledger/tax_settlement.h"

#include <gtest/gtest.h>

#include "book/amount_text.h"

namespace {

Currency Yen(std::int64_t units) {
    return *Currency::FromUnits(units);
}

std::vector<std::string> Lines(const std::vector<TaxSettlementLine>& lines) {
    std::vector<std::string> out;
    Currency debit, credit;
    for (const TaxSettlementLine& l : lines) {
        out.push_back(l.account.toStdString() + "|" +
                      (l.debit.isZero() ? "" : FormatAmount(l.debit).toStdString()) + "|" +
                      (l.credit.isZero() ? "" : FormatAmount(l.credit).toStdString()));
        debit += l.debit;
        credit += l.credit;
    }
    EXPECT_EQ(debit, credit) << "the voucher does not balance";
    return out;
}

TaxReturnFigures Payable(std::int64_t national, std::int64_t local) {
    TaxReturnFigures f;
    f.netTax = Yen(national);
    f.localTax = Yen(local);
    return f;
}

TaxReturnFigures Refund(std::int64_t national, std::int64_t local) {
    TaxReturnFigures f;
    f.refundable = Yen(national);
    f.localRefund = Yen(local);
    return f;
}

using Out = std::vector<std::string>;

TEST(TaxSettlement, TheYearEndVoucher) {
    const Currency none;
    struct Case {
        const char* what;
        TaxAccounting accounting;
        TaxReturnFigures figures;
        Currency received, paid;
        Out lines;
    } cases[] = {
        // ⑨ 253,300 + ⑳ 71,400
        {"税込, payable",
         TaxAccounting::Inclusive,
         Payable(253300, 71400),
         none,
         none,
         {"租税公課|324,700|", "未払消費税等||324,700"}},
        // ⑧ 156,000 + ⑲ 44,000
        {"税込, refund",
         TaxAccounting::Inclusive,
         Refund(156000, 44000),
         none,
         none,
         {"未収消費税等|200,000|", "雑収入||200,000"}},
        {"税込, nothing", TaxAccounting::Inclusive, Payable(0, 0), none, none, {}},
        // 460,000 − 135,000 − 324,700 = 300 left over
        {"税抜, a gain",
         TaxAccounting::Exclusive,
         Payable(253300, 71400),
         Yen(460000),
         Yen(135000),
         {"仮受消費税|460,000|", "仮払消費税||135,000", "未払消費税等||324,700", "雑収入||300"}},
        // 460,000 − 135,500 − 324,700 = −200
        {"税抜, a loss",
         TaxAccounting::Exclusive,
         Payable(253300, 71400),
         Yen(460000),
         Yen(135500),
         {"仮受消費税|460,000|", "仮払消費税||135,500", "未払消費税等||324,700", "雑損失|200|"}},
        {"税抜, exact",
         TaxAccounting::Exclusive,
         Payable(253300, 71400),
         Yen(460000),
         Yen(135300),
         {"仮受消費税|460,000|", "仮払消費税||135,300", "未払消費税等||324,700"}},
        // 78,000 − 278,000 = −200,000 refunded exactly
        {"税抜, refund",
         TaxAccounting::Exclusive,
         Refund(156000, 44000),
         Yen(78000),
         Yen(278000),
         {"仮受消費税|78,000|", "仮払消費税||278,000", "未収消費税等|200,000|"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Lines(TaxSettlementLines(c.accounting, c.figures, c.received, c.paid)), c.lines)
            << c.what;
    }
}

}  // namespace
