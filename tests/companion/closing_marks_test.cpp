#include "companion/closing_marks.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "book/book_lock.h"
#include "companion/book_unit.h"
#include "companion/companion_store.h"
#include "companion/history_query.h"
#include "ledger/closing_entries.h"
#include "ledger/ledger_test_support.h"

namespace {

using ledger_test::BookBuilder;

const QDateTime kNow(QDate(2025, 1, 20), QTime(10, 0), Qt::UTC);

Book Shop() {
    BookBuilder b;
    b.account(u"現金"_qs, u"資産"_qs, u"流動資産"_qs)
        .account(u"備品"_qs, u"資産"_qs, u"固定資産"_qs, u"有形固定資産"_qs)
        .account(u"売上"_qs, u"収益"_qs, u"売上高"_qs)
        .account(u"減価償却費"_qs, u"費用"_qs, u"販売費および一般管理費"_qs);
    b.book.company.companyName = u"テスト商店"_qs;
    b.book.company.closingPeriod = u"12月"_qs;
    b.entry(u"2024/12/05"_qs, u"現金"_qs, u"60,000"_qs, u"売上"_qs, u"売上"_qs)
        .entry(u"2024/12/31"_qs, u"減価償却費"_qs, u"30,000"_qs, u"備品"_qs, u"償却"_qs)
        .entry(u"2024/12/31"_qs, u"現金"_qs, u"1,000"_qs, u"売上"_qs, u"売上"_qs);
    return b.book;
}

// Which rows are marked, in journal order.
std::vector<bool> Marks(const Book& book) {
    std::vector<bool> marks;
    for (qsizetype i = 0; i < qsizetype(book.journal.size()); ++i) {
        marks.push_back(book.journal.closing(i));
    }
    return marks;
}

class ClosingMarksTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(u"book.trvo"_qs);
        book = Shop();
    }
    BookSaveOutcome Save() {
        BookSaveSettings settings;
        settings.keepBackups = 0;
        settings.now = kNow;
        BookSaveOutcome saved =
            SaveBookUnit(book, history, lock, path, settings, &vouchers, nullptr, &closing);
        EXPECT_EQ(saved.status, BookSaveOutcome::Status::Saved) << saved.detail.toStdString();
        return saved;
    }
    BookOpenOutcome Reopen() {
        BookOpenOutcome opened = OpenBookUnit(path, kNow, dir.filePath(u"backups"_qs));
        EXPECT_EQ(opened.status, BookOpenOutcome::Status::Opened);
        book = opened.book;
        history = opened.history;
        vouchers = std::move(opened.vouchers);
        closing = opened.closing;
        return opened;
    }
    // The history's records of marks, as "serial note" lines.
    std::vector<std::string> MarkChanges() {
        HistoryFilter filter;
        const HistoryReadResult read = ReadHistory(path, filter);
        EXPECT_TRUE(read.ok) << read.message.toStdString();
        std::vector<std::string> out;
        for (const HistoryChange& c : read.changes) {
            if (c.kind == u"決算整理"_qs) {
                out.push_back(QString::number(c.serial).toStdString() + ' ' + c.note.toStdString() +
                              ' ' + c.after->description.toStdString());
            }
        }
        return out;
    }

    QTemporaryDir dir;
    QString path;
    Book book;
    HistoryState history;
    BookLock lock;
    BookVouchers vouchers;
    ClosingMarksState closing;
};

// The mark comes back with the book, follows its entry when rows are added
// before it, and each change of the mark alone is a record of the history.
TEST_F(ClosingMarksTest, MarksComeBackAndEveryChangeOfOneIsRecorded) {
    Save();
    book.journal.setClosing(1, true);
    EXPECT_TRUE(Save().closingProblem.isEmpty());
    Reopen();
    EXPECT_EQ(Marks(book), (std::vector<bool>{false, true, false}));
    const int serial = book.journal.serial(1);

    // An earlier entry moves the marked row down; the mark stays with it.
    book.insertEntry(JournalEntry{u"2024/12/01"_qs, u"現金"_qs, u"500"_qs, u"売上"_qs, u"500"_qs,
                                  u"売上"_qs, u"20241201"_qs});
    Save();
    Reopen();
    EXPECT_EQ(Marks(book), (std::vector<bool>{false, false, true, false}));
    EXPECT_EQ(book.journal.serial(2), serial);

    // Taken away, and an unchanged save adds no record.
    book.journal.setClosing(2, false);
    Save();
    Save();
    Reopen();
    EXPECT_FALSE(HasClosingEntries(book));
    const std::string s = std::to_string(serial);
    EXPECT_EQ(MarkChanges(), (std::vector<std::string>{s + " 決算整理に指定 償却",
                                                       s + " 決算整理の指定を解除 償却"}));
}

// A companion whose marks cannot be read costs no figure: the book opens with
// every entry unmarked, the user is told, and what may still be there is not
// written over. A companion that is gone leaves the entries unmarked too.
TEST_F(ClosingMarksTest, MarksThatCannotBeReadLeaveEveryEntryUnmarkedAndAreKept) {
    Save();
    book.journal.setClosing(1, true);
    Save();
    {
        CompanionStore db(CompanionPathFor(path), CompanionStore::Access::Write, path);
        ASSERT_TRUE(db.exec("DROP TABLE closing_mark")) << db.detail().toStdString();
    }
    const BookOpenOutcome opened = Reopen();
    EXPECT_FALSE(opened.closingLoad.ok);
    EXPECT_TRUE(opened.closingLoad.message.startsWith(u"決算整理の印を読めませんでした。"_qs))
        << opened.closingLoad.message.toStdString();
    EXPECT_FALSE(HasClosingEntries(book));
    EXPECT_EQ(book.journal.size(), 3u);
    book.journal.setClosing(0, true);
    const BookSaveOutcome saved = Save();
    EXPECT_NE(SavedWithProblemsMessage(saved).indexOf(u"決算整理の印は書き込まれていません"_qs), -1)
        << SavedWithProblemsMessage(saved).toStdString();

    // Rows the history could not give their serials are not matched, and
    // the marks kept are not saved over.
    {
        CompanionStore db(CompanionPathFor(path), CompanionStore::Access::Write, path);
        ASSERT_TRUE(db.exec("CREATE TABLE closing_mark (serial INTEGER PRIMARY KEY)"));
        ASSERT_TRUE(db.exec("INSERT INTO closing_mark VALUES (2)"));
    }
    Book withoutSerials = Shop();
    ClosingMarksState unmatched;
    const ClosingMarksResult notMatched = LoadClosingMarks(path, withoutSerials, unmatched);
    EXPECT_FALSE(notMatched.ok);
    EXPECT_TRUE(unmatched.unreadable);
    EXPECT_FALSE(HasClosingEntries(withoutSerials));
    EXPECT_FALSE(SaveClosingMarks(path, withoutSerials, unmatched, kNow).ok);

    ASSERT_TRUE(QFile::remove(CompanionPathFor(path)));
    const BookOpenOutcome lost = Reopen();
    EXPECT_TRUE(lost.closingLoad.ok);
    EXPECT_FALSE(HasClosingEntries(book));
    EXPECT_EQ(book.journal.size(), 3u);
}

}  // namespace
