// Damaged book files: each is refused with a reason and an empty book, or loads
// the way the reader promises; none crashes, none leaves a file handle open.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QTemporaryDir>

#include <ctime>
#include <functional>

#include "book/book_file.h"
#include "child_process.h"
#include "test_books.h"

namespace reliability {
namespace {

using book_file::Field;
constexpr qsizetype kRecord = book_file::kRecordSize;

// Puts `bytes` blank-filled into a field of record n (from 1), growing the file
// when the record lies past its end.
void SetField(QByteArray* file, qsizetype n, Field f, const QByteArray& bytes) {
    // Records count from 1, so record 1, the header, starts at byte 0 and record 12 at 11 *
    // kRecord.
    const qsizetype at = (n - 1) * kRecord + f.offset;
    if (file->size() < n * kRecord) {
        file->append(n * kRecord - file->size(), '\0');
    }
    // Longer bytes are cut to the field and shorter ones filled with blanks, so the replacement
    // has the exact width and no later field moves. An empty value therefore means a blank field,
    // not zero bytes.
    QByteArray v = bytes.left(f.width);
    v.append(f.width - v.size(), ' ');
    file->replace(at, f.width, v);
}

// check looks at the loaded book and runs only when the read succeeded; cases without one are
// satisfied by the status alone.
struct Case {
    const char* name;
    std::function<void(QByteArray*)> damage;
    BookReadStatus expected;
    std::function<void(const Book&)> check = {};
};

TEST(BadBookFile, EachDamageIsRefusedOrReadAsDocumented) {
    const Book book = MakeBook(41, 3, 4);  // accounts in records 11-13, rows in 1001-1004
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString goodPath = dir.filePath(u"good.trvo"_qs);
    ASSERT_EQ(WriteBookFile(book, goodPath).status, BookWriteStatus::Ok);
    const QByteArray good = FileBytes(goodPath);
    // The size shows the fixed layout: the journal starts at record 1001 even with three accounts,
    // so four rows end at 1004. Records 11 to 1000 leave room for 990 accounts, which is why a
    // count of 991 is refused below.
    ASSERT_EQ(good.size(), 1004 * kRecord);

    using book_file::kF1;
    using book_file::kF3;
    using book_file::kF5;
    using book_file::kF6;
    using book_file::kF7;
    using book_file::kF8;
    const BookReadStatus Ok = BookReadStatus::Ok;
    const BookReadStatus Bad = BookReadStatus::Unreadable;
    const Case cases[] = {
        {"empty file", [](QByteArray* f) { f->clear(); }, Bad},
        {"half a header", [](QByteArray* f) { f->truncate(100); }, Bad},
        {"header only", [](QByteArray* f) { f->truncate(kRecord); }, Bad},
        {"cut inside the accounts", [](QByteArray* f) { f->truncate(11 * kRecord + 30); }, Bad},
        {"cut before the journal", [](QByteArray* f) { f->truncate(1000 * kRecord); }, Bad},
        {"cut inside the last row", [](QByteArray* f) { f->chop(1); }, Bad},
        {"account count 991", [](QByteArray* f) { SetField(f, 1, kF5, "991"); }, Bad},
        {"account count past the file",
         [](QByteArray* f) {
             // Five accounts need records 11 to 15, but the file ends after 14. The entry count is
             // set to 0 so that missing journal rows cannot be the reason for the refusal.
             SetField(f, 1, kF5, "5");
             f->truncate(14 * kRecord);
             SetField(f, 1, kF7, "0");
         },
         Bad},
        {"entry count past the file", [](QByteArray* f) { SetField(f, 1, kF7, "5"); }, Bad},
        {"eleven-digit entry count", [](QByteArray* f) { SetField(f, 1, kF7, "99999999999"); },
         Bad},
        {"negative account count", [](QByteArray* f) { SetField(f, 1, kF5, "-1"); }, Bad},
        {"negative entry count", [](QByteArray* f) { SetField(f, 1, kF7, "-4"); }, Bad},
        {"account count not a number", [](QByteArray* f) { SetField(f, 1, kF5, "three"); }, Bad},
        {"entry count with a fraction", [](QByteArray* f) { SetField(f, 1, kF7, "4.0"); }, Bad},
        {"entry count blank", [](QByteArray* f) { SetField(f, 1, kF7, ""); }, Bad},
        {"entry count zero bytes", [](QByteArray* f) { SetField(f, 1, kF7, QByteArray(11, '\0')); },
         Bad},
        {"full-width digits", [](QByteArray* f) { SetField(f, 1, kF5, "\x82\x52"); }, Bad},
        {"invalid byte in the company name", [](QByteArray* f) { SetField(f, 1, kF8, "A\xFF"); },
         Bad},
        {"lead byte without trail in an account name",
         [](QByteArray* f) { SetField(f, 12, kF8, "\x8C"); }, Bad},
        {"invalid byte in a description", [](QByteArray* f) { SetField(f, 1003, kF6, "\x85\x40"); },
         Bad},
        {"opening balance not a number", [](QByteArray* f) { SetField(f, 11, kF3, "12a"); }, Bad},
        {"opening balance past the range",
         [](QByteArray* f) { SetField(f, 11, kF3, "9999999999999999"); }, Bad},
        {"a directory's worth of nothing: all zero bytes", [](QByteArray* f) { f->fill('\0'); },
         Bad},
        {"zero accounts", [](QByteArray* f) { SetField(f, 1, kF5, "0"); }, Ok,
         [](const Book& b) {
             // A book without accounts does not load with an empty list: it gets a single
             // placeholder account, and the journal is still read.
             ASSERT_EQ(b.accounts.size(), 1u);
             EXPECT_TRUE(b.accounts[0].isPlaceholder());
             EXPECT_EQ(b.journal.size(), 4u);
         }},
        {"no journal at all",
         [](QByteArray* f) {
             // With an entry count of 0 the file may end right after the last account, record 13.
             // The case cut before the journal is refused because its count still says 4.
             SetField(f, 1, kF7, "0");
             f->truncate(13 * kRecord);
         },
         Ok, [](const Book& b) { EXPECT_TRUE(b.journal.empty()); }},
        {"counts with blanks around", [](QByteArray* f) { SetField(f, 1, kF7, " 4 "); }, Ok},
        {"junk past the counts",
         [](QByteArray* f) { f->append(QByteArray(3 * kRecord + 5, '\xFF')); }, Ok,
         [](const Book& b) { EXPECT_EQ(b.journal.size(), 4u); }},
        {"unparsable date and amounts in a row",
         [](QByteArray* f) {
             // Unlike a bad opening balance, which refuses the file, bad texts in a journal row do
             // not stop the load.
             SetField(f, 1002, kF1, "2004/13/45");
             SetField(f, 1002, kF3, "abc");
             SetField(f, 1002, kF5, "");
         },
         Ok,
         [](const Book& b) {
             // Kept as texts: the computations name the row when they meet it.
             bool seen = false;
             // All rows are searched, so the check does not depend on where the row ends up after
             // loading.
             for (const JournalEntry& e : b.journal) {
                 seen = seen || (e.date == u"2004/13/45"_qs && e.debitAmount == u"abc"_qs &&
                                 e.creditAmount.isEmpty());
             }
             EXPECT_TRUE(seen);
         }},
        {"rows out of key order", [](QByteArray* f) { SetField(f, 1001, kF7, "99991231999"); }, Ok,
         [](const Book& b) {
             ASSERT_EQ(b.journal.size(), 4u);
             // The changed row is the first in the file but the last in the book: loading puts the
             // rows in key order.
             EXPECT_EQ(b.journal.back().priorityKey, u"99991231999"_qs);
         }},
    };

    // Taken once before the loop, so a handle left open by any one read shows up in that case and
    // in those after it.
    const int files = OpenFileCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case damages its own copy of the good bytes, so damages do not add up.
        QByteArray bytes = good;
        c.damage(&bytes);
        const QString path = dir.filePath(u"damaged.trvo"_qs);
        ASSERT_TRUE(WriteBytes(path, bytes));
        const BookReadResult r = ReadBookFile(path);
        EXPECT_EQ(OpenFileCount(), files);
        EXPECT_EQ(r.status, c.expected) << r.detail.toStdString();
        if (r.status == BookReadStatus::Ok) {
            if (c.check) {
                c.check(r.book);
            }
        } else {
            // A refusal must give a reason and hand back a book equal to a new one, with nothing
            // left from the records read before the fault was met.
            EXPECT_FALSE(r.detail.isEmpty());
            EXPECT_EQ(BookDifference(r.book, Book{}), "");
        }
        EXPECT_EQ(FileBytes(path), bytes) << "reading changed the file";
    }
}

TEST(BadBookFile, PathsThatAreNoBookFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"folder.trvo"_qs));
    QFile::link(dir.filePath(u"nowhere.trvo"_qs), dir.filePath(u"dangling.trvo"_qs));
    // Found reading the reader: a pipe blocked the load forever and a link to
    // /dev/zero read without end.
    QFile::link(u"/dev/zero"_qs, dir.filePath(u"zero.trvo"_qs));
    // Nothing ever writes to this pipe, so a reader that opened it in the ordinary blocking way
    // would hang the test here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(u"pipe.trvo"_qs)).constData(), 0644), 0);
    // Missing also covers a folder and a link that leads nowhere. Things that exist but are not
    // ordinary files, such as the pipe and the device behind the link, are Unreadable.
    struct PathCase {
        QString path;
        BookReadStatus expected;
    } cases[] = {
        {dir.filePath(u"missing.trvo"_qs), BookReadStatus::Missing},
        {dir.filePath(u"dangling.trvo"_qs), BookReadStatus::Missing},
        {dir.filePath(u"folder.trvo"_qs), BookReadStatus::Missing},  // no file there
        {u""_qs, BookReadStatus::Missing},
        {u"/proc/self/mem"_qs, BookReadStatus::Unreadable},
        {dir.filePath(u"zero.trvo"_qs), BookReadStatus::Unreadable},
        {dir.filePath(u"pipe.trvo"_qs), BookReadStatus::Unreadable},
    };
    const int files = OpenFileCount();
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const BookReadResult r = ReadBookFile(c.path);
        EXPECT_EQ(r.status, c.expected) << r.detail.toStdString();
        EXPECT_EQ(OpenFileCount(), files);
    }
}

// Another program cuts the book short and writes its tail back, again and
// again, while it is read. Each load gives the whole book or refuses the file
// with the usual reason; none ends the process (a mapped file would: SIGBUS).
TEST(BadBookFile, ABookCutShortWhileItLoadsIsRefusedNotCrashedOn) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"shrinking.trvo"_qs);
    const Book book = MakeBook(43, 12, 80000);  // read in several runs side by side
    ASSERT_EQ(WriteBookFile(book, path).status, BookWriteStatus::Ok);
    const QByteArray bytes = FileBytes(path);
    // Keeps the header, the accounts and 50,000 of the 80,000 rows. The header still claims
    // 80,000, so a reader that meets the short file can notice the mismatch.
    const qint64 cut = (1000 + 50000) * kRecord;

    // The reading runs in a child process, so a fatal signal ends only the child and is seen as
    // r.finished being false, not as the end of the test program.
    const ChildResult r = RunInChild([&]() -> std::string {
        // The cutter is a process of its own, so its writes run alongside the reads. Its loop has
        // no normal end: it leaves by _exit on an error or is killed below.
        const pid_t cutter = ::fork();
        if (cutter == 0) {
            const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY);
            // Half a millisecond in each state, so that reads can meet the whole file, the short
            // one and the change between them.
            const timespec pause{0, 500000};
            for (;;) {
                if (fd < 0 || ::ftruncate(fd, cut) != 0) {
                    ::_exit(1);
                }
                ::nanosleep(&pause, nullptr);
                // Writes the original tail back at the same offset, so a completed round leaves
                // the file as it was at the start.
                if (::pwrite(fd, bytes.constData() + cut, size_t(bytes.size() - cut), cut) < 0) {
                    ::_exit(1);
                }
                ::nanosleep(&pause, nullptr);
            }
        }
        if (cutter < 0) {
            return "fork failed";
        }
        // Problems are collected here and not returned at once, because the code after the loop
        // has to kill the cutter and wait for it; an early return would leave it running.
        std::string failure;
        int refused = 0;
        // Stops at the first failure. Otherwise it makes at least 40 reads and goes on, up to
        // 2000, until one was refused: with the first refusal at read 5 it ends after 40, with the
        // first at read 100 it ends there.
        for (int n = 0; n < 2000 && failure.empty() && (refused == 0 || n < 40); ++n) {
            const BookReadResult read = ReadBookFile(path);
            if (read.status == BookReadStatus::Ok) {
                // A load that claims success must match the whole original, so rows lost to a cut
                // cannot pass unnoticed.
                const std::string difference = BookDifference(read.book, book);
                if (!difference.empty()) {
                    failure = "loaded a different book: " + difference;
                }
            } else if (!read.detail.contains(u"件数とファイルの大きさが合いません"_qs) ||
                       !BookDifference(read.book, Book{}).empty()) {
                failure = "refused with " + read.detail.toStdString();
            } else {
                ++refused;
            }
        }
        ::kill(cutter, SIGKILL);
        ::waitpid(cutter, nullptr, 0);
        // Without a single refusal the reads never met the short file and the run would prove
        // nothing, so that counts as a failure too.
        if (failure.empty() && refused == 0) {
            failure = "the file was never seen cut short";
        }
        return failure;
    });
    // This comes first because the report means something only if the child lived to send it.
    ASSERT_TRUE(r.finished) << "the reader did not survive";
    EXPECT_EQ(r.report, "");
}

}  // namespace
}  // namespace reliability
