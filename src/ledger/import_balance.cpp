#include "ledger/import_balance.h"

#include "book/amount_text.h"
#include "book/date_text.h"
#include "ledger/period_balances.h"

QString ImportBalanceCheck::message() const {
    if (!available) {
        return problem;
    }
    if (difference.isZero()) {
        return u"残高は明細と一致します（%1 %2）。"_qs.arg(FormatDate(date), FormatAmount(book));
    }
    return u"残高が明細と合いません（%1 帳簿 %2、明細 %3、差額 %4）。"_qs.arg(
        FormatDate(date), FormatAmount(book), FormatAmount(statement), FormatAmount(difference));
}

ImportBalanceCheck CheckImportBalance(const Book& book, const QString& account,
                                      const std::optional<Currency>& statementBalance,
                                      const QDate& date) {
    ImportBalanceCheck check;
    if (!statementBalance || !date.isValid()) {
        return check;
    }
    const qsizetype index = book.findAccount(account);
    if (index < 0) {
        check.problem = u"「"_qs + account + u"」は勘定科目のリストにありません。"_qs;
        return check;
    }
    PeriodBalanceRow row;
    LedgerError error;
    if (!ComputeAccountBalance(book, index, OpenStartDate(), date, &row, &error)) {
        check.problem = error.message();
        return check;
    }
    try {
        check.book = row.balance;
        check.statement = *statementBalance;
        check.difference = check.book - check.statement;
    } catch (const CurrencyOverflow&) {
        check.problem = u"残高が大きすぎて比べられません。"_qs;
        return check;
    }
    check.date = date;
    check.available = true;
    return check;
}
