#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include "book/book_file.h"
#include "book/book_lock.h"
#include "companion/book_unit.h"
#include "companion/companion_store.h"
#include "companion/history_query.h"
#include "companion/voucher_records.h"
#include "journal/voucher_posting.h"
#include "ledger/ledger_test_support.h"

namespace {

using ledger_test::BookBuilder;

const QDateTime kNow(QDate(2025, 5, 1), QTime(10, 0), Qt::UTC);

Book Chart() {
    BookBuilder b;
    b.account(u"普通預金"_qs, u"資産"_qs, u"流動資産"_qs, QString(), 0, u"112"_qs)
        .account(u"売掛金"_qs, u"資産"_qs, u"流動資産"_qs, QString(), 0, u"113"_qs)
        .account(u"支払手数料"_qs, u"費用"_qs, u"販売費及び一般管理費"_qs, QString(), 0, u"760"_qs)
        .account(u"売上高"_qs, u"収益"_qs, u"売上高"_qs, QString(), 0, u"811"_qs);
    b.book.company.companyName = u"テスト商店"_qs;
    b.book.company.closingPeriod = u"3"_qs;
    b.book.company.fiscalYear = u"2025"_qs;
    return b.book;
}

const Voucher kReceipt{u"2025/04/10"_qs,
                       {{u"普通預金"_qs, u"99,560"_qs, u"売掛金"_qs, u"100,000"_qs, u"A社 入金"_qs},
                        {u"支払手数料"_qs, u"440"_qs, QString(), QString(), u"振込手数料"_qs}}};

// A book with a single entry, then a two-line voucher, opened and saved
// through the one save path the window and the command line use.
class VoucherRecordsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(u"book.trvo"_qs);
        book = Chart();
        book.insertEntry(JournalEntry{u"2025/04/01"_qs, u"売掛金"_qs, u"100,000"_qs, u"売上高"_qs,
                                      u"100,000"_qs, u"A社 売上"_qs, u"20250401113"_qs});
        NumberLooseRows(book, vouchers.registry);
        Post(0, kReceipt);
    }
    VoucherPosting Post(int id, const Voucher& voucher) {
        const VoucherCheck check = ValidateVoucher(book, voucher);
        EXPECT_TRUE(check.ok) << check.messages.toStdString();
        return PostVoucher(book, vouchers.registry, id, voucher, check, DirectEdits(book));
    }
    void Save() {
        BookSaveSettings settings;
        settings.keepBackups = 0;
        settings.now = kNow;
        const BookSaveOutcome saved = SaveBookUnit(book, history, lock, path, settings, &vouchers);
        ASSERT_EQ(saved.status, BookSaveOutcome::Status::Saved) << saved.detail.toStdString();
        EXPECT_TRUE(saved.companionProblem.isEmpty()) << saved.companionProblem.toStdString();
        EXPECT_TRUE(saved.voucherProblem.isEmpty()) << saved.voucherProblem.toStdString();
    }
    BookOpenOutcome Open() {
        BookOpenOutcome opened = OpenBookUnit(path, kNow, dir.filePath(u"backups"_qs));
        EXPECT_EQ(opened.status, BookOpenOutcome::Status::Opened);
        return opened;
    }
    // "number:rows" of each row in journal order, e.g. "2:2" for a row of
    // voucher 2, which has two rows.
    static std::vector<QString> Numbers(const Book& b, const VoucherRegistry& r) {
        std::vector<QString> out;
        for (qsizetype i = 0; i < qsizetype(b.journal.size()); ++i) {
            const int id = b.journal.voucher(i);
            out.push_back(QString::number(r.numberOf(id)) + u':' +
                          QString::number(RowsOfVoucher(b.journal, id).size()) +
                          (r.isUnmatched(id) ? u"!"_qs : QString()));
        }
        return out;
    }

    QTemporaryDir dir;
    QString path;
    Book book;
    BookVouchers vouchers;
    HistoryState history;
    BookLock lock;
};

TEST_F(VoucherRecordsTest, VouchersComeBackWithTheirLinesAndNumbers) {
    EXPECT_EQ(Numbers(book, vouchers.registry),
              (std::vector<QString>{u"1:1"_qs, u"2:2"_qs, u"2:2"_qs}));
    Save();
    BookOpenOutcome opened = Open();
    EXPECT_TRUE(opened.voucherLoad.ok);
    EXPECT_TRUE(opened.voucherLoad.message.isEmpty());
    EXPECT_EQ(Numbers(opened.book, opened.vouchers.registry), Numbers(book, vouchers.registry));
    const int id = opened.book.journal.voucher(1);
    const VoucherRecord* record = opened.vouchers.registry.find(id);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->entered.lines.size(), 2u);
    EXPECT_EQ(record->entered.lines[1].debitAmount, u"440"_qs);
    EXPECT_EQ(record->entered.lines[1].creditAccount, QString());
    // A new entry after the open continues the series.
    EXPECT_EQ(opened.vouchers.registry.takeNumber(), 3);
}

TEST_F(VoucherRecordsTest, NumbersAreNeverGivenTwiceAcrossSavesAndDeletions) {
    Save();
    BookOpenOutcome opened = Open();
    // Voucher 2 deleted, saved: its number is not given again after reopening.
    book = std::move(opened.book);
    vouchers = std::move(opened.vouchers);
    history = std::move(opened.history);
    EXPECT_EQ(DeleteVoucher(book, vouchers.registry, book.journal.voucher(1), DirectEdits(book)),
              2);
    Save();
    BookOpenOutcome again = Open();
    ASSERT_EQ(again.book.journal.size(), 1u);
    EXPECT_EQ(again.vouchers.registry.takeNumber(), 3);
}

TEST_F(VoucherRecordsTest, CorrectingReplacesAllRowsKeepsTheNumberAndTheHistorySeesTheRows) {
    Save();
    BookOpenOutcome opened = Open();
    book = std::move(opened.book);
    vouchers = std::move(opened.vouchers);
    history = std::move(opened.history);
    const int id = book.journal.voucher(1);
    const std::vector<int> serials{book.journal.serial(1), book.journal.serial(2)};
    // The fee was 660: three lines now, one more row.
    Voucher corrected{u"2025/04/10"_qs,
                      {{u"普通預金"_qs, u"99,340"_qs, u"売掛金"_qs, u"100,000"_qs, u"A社 入金"_qs},
                       {u"支払手数料"_qs, u"440"_qs, QString(), QString(), u"振込手数料"_qs},
                       {u"支払手数料"_qs, u"220"_qs, QString(), QString(), u"送金手数料"_qs}}};
    const VoucherPosting posting = Post(id, corrected);
    EXPECT_EQ(posting.id, id);
    EXPECT_EQ(posting.number, 2);
    EXPECT_EQ(posting.firstRow, 1);
    ASSERT_EQ(book.journal.size(), 4u);
    EXPECT_EQ(book.journal.serial(1), serials[0]);
    EXPECT_EQ(book.journal.serial(2), serials[1]);
    EXPECT_EQ(book.journal.serial(3), 0);
    Save();

    HistoryFilter all;
    all.registrations = false;
    const HistoryReadResult changes = ReadHistory(path, all);
    ASSERT_TRUE(changes.ok);
    std::vector<QString> kinds;
    for (const HistoryChange& c : changes.changes) {
        kinds.push_back(c.kind + QString::number(c.serial));
    }
    // The voucher's correction, then its rows: the first row's amount
    // changed; the second is as it was; a third is added.
    ASSERT_EQ(kinds.size(), 3u);
    EXPECT_EQ(changes.changes[0].subject, HistoryChange::Subject::Voucher);
    EXPECT_EQ(changes.changes[0].kind, u"伝票訂正"_qs);
    EXPECT_EQ(changes.changes[1].serial, serials[0]);
    EXPECT_EQ(changes.changes[2].after->debitAmount, u"220"_qs);

    BookOpenOutcome again = Open();
    EXPECT_EQ(Numbers(again.book, again.vouchers.registry),
              (std::vector<QString>{u"1:1"_qs, u"2:3"_qs, u"2:3"_qs, u"2:3"_qs}));
    EXPECT_EQ(again.vouchers.registry.find(again.book.journal.voucher(2))->entered.lines.size(),
              3u);
}

TEST_F(VoucherRecordsTest, RowsChangedByAnotherProgramAreShownAsTheyAreWithANote) {
    Save();
    // Another program changes one of the voucher's rows and adds an entry.
    Book elsewhere = ReadBookFile(path).book;
    elsewhere.journal.edit(2, [](JournalEntry& e) { e.debitAmount = e.creditAmount = u"400"_qs; });
    elsewhere.insertEntry(JournalEntry{u"2025/04/20"_qs, u"普通預金"_qs, u"5"_qs, u"売上高"_qs,
                                       u"5"_qs, u"外部"_qs, u"20250420112"_qs});
    ASSERT_EQ(WriteBookFile(elsewhere, path, BookSaveOptions{}).status, BookWriteStatus::Ok);

    BookOpenOutcome opened = Open();
    EXPECT_TRUE(opened.voucherLoad.ok);
    EXPECT_EQ(opened.voucherLoad.unmatched, 1);
    EXPECT_FALSE(opened.voucherLoad.message.isEmpty());
    // The history took the changed row for one of unknown origin (a new
    // serial): it is a voucher of its own, as is the added entry; what is left
    // of voucher 2 keeps its number and is marked.
    EXPECT_EQ(Numbers(opened.book, opened.vouchers.registry),
              (std::vector<QString>{u"1:1"_qs, u"2:1!"_qs, u"3:1"_qs, u"4:1"_qs}));
    EXPECT_EQ(opened.book.journal.debitAmount(2), u"400"_qs);
    // What the window offers to correct is the rows as they are, never the old lines.
    const Voucher shown =
        VoucherForEditing(opened.book, opened.vouchers.registry, opened.book.journal.voucher(1));
    ASSERT_EQ(shown.lines.size(), 1u);
    EXPECT_EQ(shown.lines[0].debitAmount, u"99,560"_qs);
    // Saved and opened again, the marks stay: the record is kept, the rows as they are.
    book = std::move(opened.book);
    vouchers = std::move(opened.vouchers);
    history = std::move(opened.history);
    Save();
    BookOpenOutcome again = Open();
    EXPECT_EQ(Numbers(again.book, again.vouchers.registry), Numbers(book, vouchers.registry));
}

TEST_F(VoucherRecordsTest, ALostCompanionLeavesEveryRowAVoucherOfItsOwn) {
    Save();
    QFile::remove(CompanionPathFor(path));
    BookOpenOutcome opened = Open();
    EXPECT_EQ(Numbers(opened.book, opened.vouchers.registry),
              (std::vector<QString>{u"1:1"_qs, u"2:1"_qs, u"3:1"_qs}));
    EXPECT_EQ(opened.voucherLoad.numbered, 3);
}

TEST_F(VoucherRecordsTest, ACompanionThatCannotBeReadNeverStopsTheOpen) {
    Save();
    {
        QFile f(CompanionPathFor(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(4096, 'x'));
    }
    BookOpenOutcome opened = Open();
    EXPECT_FALSE(opened.voucherLoad.ok);
    EXPECT_FALSE(opened.voucherLoad.message.isEmpty());
    EXPECT_EQ(opened.book.journal.size(), 3u);
    EXPECT_EQ(Numbers(opened.book, opened.vouchers.registry).size(), 3u);
    // The numbers given now may be ones the file holds: nothing is written
    // over it, and the save says so.
    EXPECT_FALSE(
        SaveVoucherRecords(path, opened.book, opened.vouchers.registry, opened.vouchers.saved).ok);
}

}  // namespace
