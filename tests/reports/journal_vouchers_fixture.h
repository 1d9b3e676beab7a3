#pragma once

#include "journal/voucher_posting.h"
#include "ledger/journal_listing_as_entered.h"
#include "support/book_builder.h"

// The 仕訳帳 the outputs get from a book with an entry of one row, a voucher
// of three lines (four rows), a voucher whose second row another program
// changed (listed as its rows, with the note) and a last entry of one row.
namespace journal_vouchers {

inline ReportTable Listing() {
    test_support::BookBuilder b;
    b.company(QStringLiteral("株式会社見本"), QString(), QStringLiteral("令和6年度"))
        .account(QStringLiteral("現金"), QStringLiteral("資産"), QStringLiteral("流動資産"), {}, 0,
                 QStringLiteral("111"))
        .account(QStringLiteral("普通預金"), QStringLiteral("資産"), QStringLiteral("流動資産"), {},
                 0, QStringLiteral("112"))
        .account(QStringLiteral("預り金"), QStringLiteral("負債"), QStringLiteral("流動負債"), {},
                 0, QStringLiteral("215"))
        .account(QStringLiteral("売上高"), QStringLiteral("収益"), QStringLiteral("売上高"), {}, 0,
                 QStringLiteral("811"))
        .account(QStringLiteral("給料手当"), QStringLiteral("費用"),
                 QStringLiteral("販売費および一般管理費"), {}, 0, QStringLiteral("741"));
    Book book = std::move(b.book);
    VoucherRegistry registry;
    const auto single = [&](const char16_t* date, const char16_t* description) {
        book.insertEntry(JournalEntry{
            QString::fromUtf16(date), QStringLiteral("現金"), QStringLiteral("1,000"),
            QStringLiteral("売上高"), QStringLiteral("1,000"), QString::fromUtf16(description),
            QString::fromUtf16(date).remove(u'/') + QStringLiteral("111")});
        for (qsizetype i = 0; i < qsizetype(book.journal.size()); ++i) {
            if (book.journal.voucher(i) == 0) {
                book.journal.setVoucher(i, registry.addRow(registry.takeNumber()));
            }
        }
    };
    const auto post = [&](const Voucher& v) {
        const VoucherCheck check = ValidateVoucher(book, v);
        return PostVoucher(book, registry, 0, v, check, DirectEdits(book));
    };
    single(u"2024/04/01", u"店頭売上");
    post(
        Voucher{QStringLiteral("2024/04/10"),
                {{QStringLiteral("給料手当"), QStringLiteral("300,000"), QStringLiteral("普通預金"),
                  QStringLiteral("250,000"), QStringLiteral("4月分給与")},
                 {QString(), QString(), QStringLiteral("預り金"), QStringLiteral("45,000"),
                  QStringLiteral("源泉所得税")},
                 {QString(), QString(), QStringLiteral("現金"), QStringLiteral("5,000"),
                  QStringLiteral("立替分の精算")}}});
    const VoucherPosting changed =
        post(Voucher{QStringLiteral("2024/04/11"),
                     {{QStringLiteral("普通預金"), QStringLiteral("1,000"),
                       QStringLiteral("売上高"), QStringLiteral("1,200"), QStringLiteral("入金")},
                      {QStringLiteral("現金"), QStringLiteral("200"), QString(), QString(),
                       QStringLiteral("現金入金")}}});
    book.journal.edit(changed.firstRow + 1, [](JournalEntry& e) {
        e.debitAmount = e.creditAmount = QStringLiteral("300");
    });
    single(u"2024/04/30", u"月末売上");
    ReportTable table;
    LedgerError error;
    BuildJournalListingAsEntered(book, QDate(2024, 4, 1), QDate(2024, 4, 30), registry, &table,
                                 &error);
    return table;
}

}  // namespace journal_vouchers
