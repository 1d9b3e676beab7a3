#include "journal/voucher.h"

#include <algorithm>
#include <functional>

#include "book/amount_text.h"
#include "book/date_text.h"

namespace {

bool IsBlank(const VoucherLine& line) {
    return line.debitAccount.isEmpty() && line.debitAmount.isEmpty() &&
           line.creditAccount.isEmpty() && line.creditAmount.isEmpty() &&
           line.description.isEmpty();
}

QString LinePrefix(size_t index) {
    return QString::number(index + 1) + u"行目: "_qs;
}

// One side of a line: both named and given a positive amount, or neither.
// Adds the amount to `total` when the side is complete and sound.
void CheckSide(const Book& book, size_t index, const QString& account, const QString& amount,
               const QString& sideName, Currency& total, bool& overflow,
               const std::function<void(const QString&)>& fail) {
    if (account.isEmpty() && amount.isEmpty()) {
        return;
    }
    const QString prefix = LinePrefix(index);
    if (account.isEmpty()) {
        fail(prefix + sideName + u"の勘定科目を入力してください。"_qs);
    } else if (book.findAccount(account) < 0) {
        fail(prefix + u"「"_qs + account + u"」は勘定科目のリストにありません。"_qs);
    }
    if (amount.isEmpty()) {
        fail(prefix + sideName + u"の金額を入力してください。"_qs);
        return;
    }
    if (!IsNumericText(amount)) {
        fail(prefix + u"金額は半角数字で入力してください。"_qs);
        return;
    }
    const std::optional<Currency> value = ParseAmount(amount);
    if (!value) {
        fail(prefix + u"金額が大きすぎます。"_qs);
        return;
    }
    if (*value <= Currency()) {
        fail(prefix + u"金額は0より大きくしてください。"_qs);
        return;
    }
    try {
        total += *value;
    } catch (const CurrencyOverflow&) {
        overflow = true;
    }
}

}  // namespace

QString TotalsDifferMessage(Currency difference) {
    return u"貸借の合計が一致しません（差額 "_qs + VoucherAmountText(difference) + u"）。"_qs;
}

QString VoucherAmountText(Currency amount) {
    return amount.raw() % Currency::kScale != 0 ? FormatPlainDecimal(amount) : FormatAmount(amount);
}

VoucherCheck ValidateVoucher(const Book& book, const Voucher& voucher) {
    VoucherCheck check;
    auto fail = [&check](const QString& message) { check.messages += message + u"\r\n"_qs; };

    if (const std::optional<QDate> date = ParseDateText(voucher.date)) {
        check.date = *date;
    } else {
        fail(u"正しい日付が入力されていません。"_qs);
    }
    bool anyLine = false;
    bool overflow = false;
    bool firstDebit = true;
    for (size_t i = 0; i < voucher.lines.size(); ++i) {
        const VoucherLine& line = voucher.lines[i];
        if (IsBlank(line)) {
            continue;
        }
        anyLine = true;
        CheckSide(book, i, line.debitAccount, line.debitAmount, u"借方"_qs, check.debitTotal,
                  overflow, fail);
        CheckSide(book, i, line.creditAccount, line.creditAmount, u"貸方"_qs, check.creditTotal,
                  overflow, fail);
        if (line.debitAccount.isEmpty() && line.debitAmount.isEmpty() &&
            line.creditAccount.isEmpty() && line.creditAmount.isEmpty()) {
            fail(LinePrefix(i) + u"勘定科目と金額を入力してください。"_qs);
        }
        if (line.description.isEmpty()) {
            fail(LinePrefix(i) + u"適用を入力してください。"_qs);
        }
        if (firstDebit && !line.debitAccount.isEmpty()) {
            firstDebit = false;
            const qsizetype at = book.findAccount(line.debitAccount);
            if (at >= 0) {
                check.debitCode = book.accounts[size_t(at)].code;
            }
        }
    }
    if (!anyLine) {
        fail(u"仕訳の行がありません。"_qs);
    }
    if (overflow) {
        fail(u"金額の合計が大きすぎます。"_qs);
    } else if (check.messages.isEmpty() && check.debitTotal != check.creditTotal) {
        // Both totals are positive sums within range, so their difference is too.
        const Currency difference = check.debitTotal > check.creditTotal
                                        ? check.debitTotal - check.creditTotal
                                        : check.creditTotal - check.debitTotal;
        fail(TotalsDifferMessage(difference));
    }
    check.ok = check.messages.isEmpty();
    return check;
}

std::vector<VoucherRow> SplitVoucher(const Voucher& voucher, const VoucherCheck& check) {
    struct Side {
        int line;
        QString account;
        Currency open;
    };
    std::vector<Side> debits;
    std::vector<Side> credits;
    for (size_t i = 0; i < voucher.lines.size(); ++i) {
        const VoucherLine& line = voucher.lines[i];
        if (!line.debitAccount.isEmpty()) {
            debits.push_back({int(i), line.debitAccount, ParseAmount(line.debitAmount).value()});
        }
        if (!line.creditAccount.isEmpty()) {
            credits.push_back({int(i), line.creditAccount, ParseAmount(line.creditAmount).value()});
        }
    }
    const QString date = FormatDate(check.date);
    const QString key = FormatDateKey(check.date) + check.debitCode.left(3);
    std::vector<VoucherRow> rows;
    size_t d = 0;
    size_t c = 0;
    while (d < debits.size() && c < credits.size()) {
        Side& debit = debits[d];
        Side& credit = credits[c];
        const Currency amount = std::min(debit.open, credit.open);
        const int later = std::max(debit.line, credit.line);
        const int earlier = std::min(debit.line, credit.line);
        QString description = voucher.lines[size_t(later)].description;
        if (description.isEmpty()) {
            description = voucher.lines[size_t(earlier)].description;
        }
        VoucherRow row;
        row.entry.date = date;
        row.entry.debitAccount = debit.account;
        row.entry.creditAccount = credit.account;
        row.entry.debitAmount = row.entry.creditAmount = VoucherAmountText(amount);
        row.entry.description = description;
        row.entry.priorityKey = key;
        row.debitLine = debit.line;
        row.creditLine = credit.line;
        rows.push_back(std::move(row));
        debit.open -= amount;
        credit.open -= amount;
        if (debit.open == Currency()) {
            ++d;
        }
        if (credit.open == Currency()) {
            ++c;
        }
    }
    return rows;
}
