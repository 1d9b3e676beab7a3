/*
 * Builds one small book in a temporary folder and saves it four times, so that tests can read a
 * history whose contents they know in advance. The steps in make depend on each other: each
 * posting changes the shared book and voucher registry, and the save after it turns that change
 * into history under a fixed time. An id returned by one posting is the handle for correcting or
 * deleting that voucher later.
 */
#pragma once

#include <QDateTime>
#include <QTemporaryDir>

#include "book/book_lock.h"
#include "companion/book_unit.h"
#include "journal/voucher_posting.h"
#include "support/book_builder.h"

// A book whose history holds a voucher of three lines entered, then corrected
// in two of its lines a day later, then a voucher added and deleted, all
// saved through the one save path of the window and the command line.
namespace voucher_history {

inline const QDateTime kEntered(QDate(2025, 4, 25), QTime(9, 0));
inline const QDateTime kCorrected(QDate(2025, 4, 26), QTime(14, 30));
// The fee voucher is added in the save at this time; its deletion is saved 60 seconds later, at
// 08:16.
inline const QDateTime kDeleted(QDate(2025, 4, 27), QTime(8, 15));

inline const Voucher kSalary{
    QStringLiteral("2025/04/25"),
    {{QStringLiteral("給料手当"), QStringLiteral("300,000"), QStringLiteral("普通預金"),
      QStringLiteral("250,000"), QStringLiteral("4月分給与")},
     {QString(), QString(), QStringLiteral("預り金"), QStringLiteral("45,000"),
      QStringLiteral("源泉所得税")},
     {QString(), QString(), QStringLiteral("普通預金"), QStringLiteral("5,000"),
      QStringLiteral("立替精算")}}};
// Moves 5,000 from the second line to the third, so credits still equal the debit: 250,000 +
// 40,000 + 10,000 = 300,000. The first line stays the same and its row yields no change.
inline const Voucher kSalaryCorrected{
    QStringLiteral("2025/04/25"),
    {{QStringLiteral("給料手当"), QStringLiteral("300,000"), QStringLiteral("普通預金"),
      QStringLiteral("250,000"), QStringLiteral("4月分給与")},
     {QString(), QString(), QStringLiteral("預り金"), QStringLiteral("40,000"),
      QStringLiteral("源泉所得税・住民税")},
     {QString(), QString(), QStringLiteral("普通預金"), QStringLiteral("10,000"),
      QStringLiteral("立替精算")}}};

class Fixture {
  public:
    // Returns false (with the failing step in *why) when a save did not go through.
    bool make(QString* why) {
        if (!dir.isValid()) {
            *why = QStringLiteral("no folder");
            return false;
        }
        path = dir.filePath(QStringLiteral("book.trvo"));
        test_support::BookBuilder b;
        b.company(QStringLiteral("テスト商店"), QStringLiteral("3"), QStringLiteral("2025"))
            .account(QStringLiteral("普通預金"), QStringLiteral("資産"), QStringLiteral("流動資産"),
                     {}, 0, QStringLiteral("112"))
            .account(QStringLiteral("売掛金"), QStringLiteral("資産"), QStringLiteral("流動資産"),
                     {}, 0, QStringLiteral("113"))
            .account(QStringLiteral("預り金"), QStringLiteral("負債"), QStringLiteral("流動負債"),
                     {}, 0, QStringLiteral("215"))
            .account(QStringLiteral("売上高"), QStringLiteral("収益"), QStringLiteral("売上高"), {},
                     0, QStringLiteral("811"))
            .account(QStringLiteral("給料手当"), QStringLiteral("費用"),
                     QStringLiteral("販売費および一般管理費"), {}, 0, QStringLiteral("741"));
        book = std::move(b.book);
        book.insertEntry(JournalEntry{QStringLiteral("2025/04/01"), QStringLiteral("売掛金"),
                                      QStringLiteral("100,000"), QStringLiteral("売上高"),
                                      QStringLiteral("100,000"), QStringLiteral("A社 売上"),
                                      QStringLiteral("20250401113")});
        // Numbering the sale first gives it voucher number 1, so the salary voucher becomes 2 and
        // the fee voucher 3, the numbers the tests expect.
        NumberLooseRows(book, vouchers.registry);
        const int salary = post(0, kSalary).id;
        if (!save(kEntered, why)) {
            return false;
        }
        // Passing the existing id replaces the salary voucher under its number; 0 would post
        // another one.
        post(salary, kSalaryCorrected);
        if (!save(kCorrected, why)) {
            return false;
        }
        const Voucher fee{
            QStringLiteral("2025/04/27"),
            {{QStringLiteral("普通預金"), QStringLiteral("99,560"), QStringLiteral("売掛金"),
              QStringLiteral("100,000"), QStringLiteral("A社 入金")},
             {QStringLiteral("給料手当"), QStringLiteral("440"), QString(), QString(),
              QStringLiteral("振込手数料")}}};
        const int added = post(0, fee).id;
        if (!save(kDeleted, why)) {
            return false;
        }
        // The addition had to be saved first: a voucher added and deleted between two saves would
        // leave neither change to compare.
        DeleteVoucher(book, vouchers.registry, added, DirectEdits(book));
        return save(kDeleted.addSecs(60), why);
    }

    // Declared first and so destroyed last: the folder outlives the lock and the other members.
    QTemporaryDir dir;
    QString path;
    Book book;
    BookVouchers vouchers;
    HistoryState history;
    BookLock lock;

  private:
    // An id of 0 posts a new voucher, any other id corrects that one.
    VoucherPosting post(int id, const Voucher& v) {
        const VoucherCheck check = ValidateVoucher(book, v);
        return PostVoucher(book, vouchers.registry, id, v, check, DirectEdits(book));
    }
    bool save(const QDateTime& now, QString* why) {
        BookSaveSettings settings;
        settings.keepBackups = 0;
        settings.now = now;
        const BookSaveOutcome saved = SaveBookUnit(book, history, lock, path, settings, &vouchers);
        *why = saved.detail + saved.companionProblem + saved.voucherProblem;
        // A saved book is not enough: any detail, companion or voucher problem also fails the
        // step, and its text is already in *why.
        return saved.status == BookSaveOutcome::Status::Saved && why->isEmpty();
    }
};

}  // namespace voucher_history
