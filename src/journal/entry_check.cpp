/*
 * Gathers a message for every rule the entry's texts break. No rule returns early, so the outcome
 * is read from the collected text at the end; the debit account's code is picked up on the way,
 * for the sort key InsertEntryRow builds.
 */
#include "journal/entry_check.h"

#include "book/amount_text.h"
#include "book/date_text.h"

namespace {

const Account* FirstNamed(const Book& book, const QString& name) {
    const qsizetype at = book.findAccount(name);
    return at < 0 ? nullptr : &book.accounts[size_t(at)];
}

}  // namespace

EntryCheck ValidateEntry(const Book& book, const EntryTexts& texts) {
    EntryCheck check;
    auto fail = [&check](const QString& message) { check.messages += message + u"\r\n"_qs; };

    if (texts.date.isEmpty() || texts.debitAccount.isEmpty() || texts.debitAmount.isEmpty() ||
        texts.creditAccount.isEmpty() || texts.creditAmount.isEmpty() ||
        texts.description.isEmpty()) {
        fail(u"すべての項目を入力してください。"_qs);
    }
    if (!IsValidDateText(texts.date)) {
        fail(u"正しい日付が入力されていません。"_qs);
    }
    if (const Account* debit = FirstNamed(book, texts.debitAccount)) {
        check.debitCode = debit->code;
    } else {
        fail(u"「"_qs + texts.debitAccount + u"」は勘定科目のリストにありません。"_qs);
    }
    // Only existence matters here: the credit account's code takes no part in the row's key.
    if (!FirstNamed(book, texts.creditAccount)) {
        fail(u"「"_qs + texts.creditAccount + u"」は勘定科目のリストにありません。"_qs);
    }
    if (!IsNumericText(texts.debitAmount) || !IsNumericText(texts.creditAmount)) {
        fail(u"金額は半角数字で入力してください。"_qs);
    } else if (!ParseAmount(texts.debitAmount) || !ParseAmount(texts.creditAmount)) {
        // Numeric, but beyond what an amount can hold: stored, it would stop
        // every balance and report of the book.
        fail(u"金額が大きすぎます。"_qs);
    }
    // Compared as text, not by value: 100 against 0100 counts as different. One empty amount
    // beside a filled one also lands here, on top of the missing-field message.
    if (texts.debitAmount != texts.creditAmount) {
        fail(u"貸借の金額が異なります。"_qs);
    }
    check.ok = check.messages.isEmpty();
    return check;
}
