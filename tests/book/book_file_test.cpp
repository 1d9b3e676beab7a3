#include "book/book_file.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>

#include "book/amount_text.h"
#include "support/unusual_book_files.h"

namespace {

QString Fixture(const char* name) {
    return QStringLiteral(TORIVO_FIXTURE_DIR "/") + QString::fromLatin1(name);
}

QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

Currency Amount(const char16_t* text) {
    return *ParseAmount(QString::fromUtf16(text));
}

// The book of tests/fixtures/small.trvo, built by hand.
Book SmallBook() {
    Book b;
    b.company = {u"テスト商事株式会社"_qs, u"3月期末"_qs, u"2024年度"_qs};
    b.accounts = {
        {u"現金"_qs, u"資産"_qs, u"流動資産"_qs, {}, u"1111"_qs, Amount(u"150000")},
        {u"普通預金"_qs, u"資産"_qs, u"流動資産"_qs, {}, u"1113"_qs, Amount(u"1234.5678")},
        {u"借入金"_qs, u"負債"_qs, u"流動負債"_qs, {}, u"2141"_qs, Amount(u"-300")},
        {u"売上高"_qs, u"収益"_qs, u"売上高"_qs, {}, u"4111"_qs, Amount(u"0")},
    };
    b.journal = {
        {u"2024/04/01"_qs, u"現金"_qs, u"1,000"_qs, u"売上高"_qs, u"1,000"_qs,
         u"abcdefghijklmnopqrstuvwxyz0123"_qs, u"20240401111"_qs},
        {u"2024/04/01"_qs, u"普通預金"_qs, u"25,000"_qs, u"売上高"_qs, u"25,000"_qs,
         u"全角の適用を十五文字まで入れた"_qs, u"20240401111"_qs},
        {u"2024/05/31"_qs,
         u"現金"_qs,
         u"-1,500"_qs,
         u"普通預金"_qs,
         u"-1,500"_qs,
         {},
         u"20240531111"_qs},
    };
    return b;
}

void ExpectSameBook(const Book& a, const Book& b) {
    EXPECT_EQ(a.company.companyName, b.company.companyName);
    EXPECT_EQ(a.company.closingPeriod, b.company.closingPeriod);
    EXPECT_EQ(a.company.fiscalYear, b.company.fiscalYear);
    ASSERT_EQ(a.accounts.size(), b.accounts.size());
    for (size_t i = 0; i < a.accounts.size(); ++i) {
        const Account& x = a.accounts[i];
        const Account& y = b.accounts[i];
        EXPECT_EQ(QStringList({x.name, x.class1, x.class2, x.class3, x.code}),
                  QStringList({y.name, y.class1, y.class2, y.class3, y.code}))
            << "account " << i;
        EXPECT_EQ(x.openingBalance, y.openingBalance) << "account " << i;
    }
    ASSERT_EQ(a.journal.size(), b.journal.size());
    for (size_t i = 0; i < a.journal.size(); ++i) {
        const JournalEntry& x = a.journal[i];
        const JournalEntry& y = b.journal[i];
        EXPECT_EQ(QStringList({x.date, x.debitAccount, x.debitAmount, x.creditAccount,
                               x.creditAmount, x.description, x.priorityKey}),
                  QStringList({y.date, y.debitAccount, y.debitAmount, y.creditAccount,
                               y.creditAmount, y.description, y.priorityKey}))
            << "entry " << i + 1;
    }
}

void ExpectFreshBook(const Book& b) {
    EXPECT_TRUE(b.company.companyName.isEmpty());
    ASSERT_EQ(b.accounts.size(), 1u);
    EXPECT_TRUE(b.accounts[0].isPlaceholder());
    EXPECT_TRUE(b.journal.empty());
}

// Root may write anything, so as root the save is made by an ordinary user
// (nobody, given `folder` and the book) in a child, where the file's bits bind.
BookWriteStatus WriteAsOrdinaryUser(const Book& book, const QString& path, const QString& folder) {
    if (::geteuid() != 0) {
        return WriteBookFile(book, path).status;
    }
    constexpr uid_t kNobody = 65534;
    for (const QString& name : {folder, path}) {
        if (::chown(QFile::encodeName(name).constData(), kNobody, kNobody) != 0) {
            ADD_FAILURE() << "cannot give " << name.toStdString() << " to nobody";
            return BookWriteStatus::Ok;
        }
    }
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
            ::_exit(2);
        }
        ::_exit(WriteBookFile(book, path).status == BookWriteStatus::Ok ? 0 : 1);
    }
    int status = 0;
    const bool exited = child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status);
    for (const QString& name : {folder, path}) {
        (void)::chown(QFile::encodeName(name).constData(), 0, 0);
    }
    if (!exited || WEXITSTATUS(status) == 2) {
        ADD_FAILURE() << "the save as nobody did not run";
        return BookWriteStatus::Ok;
    }
    return WEXITSTATUS(status) == 0 ? BookWriteStatus::Ok : BookWriteStatus::Failed;
}

class BookFile : public ::testing::Test {
  protected:
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QStringList folderEntries() const {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    QTemporaryDir dir;
};

TEST_F(BookFile, ReadsTheHandMadeFile) {
    const BookReadResult r = ReadBookFile(Fixture("small.trvo"));
    ASSERT_EQ(r.status, BookReadStatus::Ok) << r.detail.toStdString();
    ExpectSameBook(r.book, SmallBook());
    EXPECT_EQ(r.accountRecords, 4);
}

TEST_F(BookFile, WritesTheHandMadeBytes) {
    // Spare fields, blanks, zero records 2-10 and the account gap: all of it.
    ASSERT_EQ(WriteBookFile(SmallBook(), path("new.trvo")).status, BookWriteStatus::Ok);
    EXPECT_EQ(Bytes(path("new.trvo")), Bytes(Fixture("small.trvo")));

    ASSERT_EQ(WriteBookFile(Book{}, path("empty.trvo")).status, BookWriteStatus::Ok);
    EXPECT_EQ(Bytes(path("empty.trvo")), Bytes(Fixture("empty.trvo")));
    const BookReadResult r = ReadBookFile(path("empty.trvo"));
    ASSERT_EQ(r.status, BookReadStatus::Ok);
    ExpectFreshBook(r.book);
    EXPECT_EQ(r.accountRecords, 1);
}

TEST_F(BookFile, SavingFewerEntriesOverALongerFileKeepsItsLengthAndReadsTheCountedOnes) {
    QFile::copy(Fixture("longer.trvo"), path("book.trvo"));
    ASSERT_EQ(ReadBookFile(path("book.trvo")).book.journal.size(), 5u);
    ASSERT_EQ(WriteBookFile(SmallBook(), path("book.trvo")).status, BookWriteStatus::Ok);
    EXPECT_EQ(Bytes(path("book.trvo")), Bytes(Fixture("small_over_longer.trvo")));
    const BookReadResult r = ReadBookFile(path("book.trvo"));
    ASSERT_EQ(r.status, BookReadStatus::Ok);
    ExpectSameBook(r.book, SmallBook());
    EXPECT_EQ(folderEntries(), QStringList{u"book.trvo"_qs});
}

TEST_F(BookFile, AccountLimitIs990) {
    Book book;
    book.company.companyName = u"多科目"_qs;
    book.accounts.clear();
    for (int i = 0; i < limits::kMaxAccounts; ++i) {
        book.accounts.push_back(
            {u"科目%1"_qs.arg(i), u"費用"_qs, u"営業外費用"_qs, {}, QString::number(5000 + i), {}});
    }
    book.journal.push_back({u"2024/04/01"_qs, u"科目0"_qs, u"1"_qs, u"科目989"_qs, u"1"_qs,
                            u"最後"_qs, u"20240401500"_qs});
    ASSERT_EQ(WriteBookFile(book, path("990.trvo")).status, BookWriteStatus::Ok);
    const BookReadResult r = ReadBookFile(path("990.trvo"));
    ASSERT_EQ(r.status, BookReadStatus::Ok);
    ExpectSameBook(r.book, book);

    book.accounts.push_back({u"科目990"_qs, u"費用"_qs, u"営業外費用"_qs, {}, u"6000"_qs, {}});
    const QByteArray before = Bytes(path("990.trvo"));
    EXPECT_EQ(WriteBookFile(book, path("990.trvo")).status, BookWriteStatus::TooManyAccounts);
    EXPECT_EQ(WriteBookFile(book, path("991.trvo")).status, BookWriteStatus::TooManyAccounts);
    EXPECT_EQ(Bytes(path("990.trvo")), before);
    EXPECT_FALSE(QFileInfo::exists(path("991.trvo")));
}

TEST_F(BookFile, TextsAreCutAtTheFieldWidthButNeverInsideACharacter) {
    Book book = SmallBook();
    // 1 + 2 × 50 = 101 bytes into a 100-byte field; 1 + 2 × 15 = 31 into 30.
    book.company.companyName = u"a"_qs + QString(50, QChar(0x3042));
    book.journal.edit(
        0, [&](JournalEntry& e) { e.description = u"a"_qs + QString(15, QChar(0x4E9C)); });
    book.journal.edit(1, [&](JournalEntry& e) { e.description = u"b"_qs.repeated(31); });
    ASSERT_EQ(WriteBookFile(book, path("cut.trvo")).status, BookWriteStatus::Ok);
    const QByteArray bytes = Bytes(path("cut.trvo"));
    EXPECT_EQ(bytes.mid(152 + 99, 1), QByteArray(" "));
    const BookReadResult r = ReadBookFile(path("cut.trvo"));
    ASSERT_EQ(r.status, BookReadStatus::Ok);
    EXPECT_EQ(r.book.company.companyName, u"a"_qs + QString(49, QChar(0x3042)));
    EXPECT_EQ(r.book.journal[0].description, u"a"_qs + QString(14, QChar(0x4E9C)));
    EXPECT_EQ(r.book.journal[1].description, u"b"_qs.repeated(30));
}

TEST_F(BookFile, AnAccountCountOfZeroGivesThePlaceholder) {
    QByteArray bytes = Bytes(Fixture("small.trvo"));
    bytes.replace(91, 20, QByteArray("0").leftJustified(20, ' '));
    Put(path("zero.trvo"), bytes);
    const BookReadResult r = ReadBookFile(path("zero.trvo"));
    ASSERT_EQ(r.status, BookReadStatus::Ok);
    ASSERT_EQ(r.book.accounts.size(), 1u);
    EXPECT_TRUE(r.book.accounts[0].isPlaceholder());
    EXPECT_EQ(r.book.journal.size(), 3u);
    EXPECT_EQ(r.accountRecords, 0);

    // Nothing to read past the header: the header alone is the whole book.
    QByteArray header = bytes.left(252);
    header.replace(141, 11, QByteArray("0").leftJustified(11, ' '));
    Put(path("header.trvo"), header);
    const BookReadResult h = ReadBookFile(path("header.trvo"));
    ASSERT_EQ(h.status, BookReadStatus::Ok);
    EXPECT_EQ(h.book.company.companyName, u"テスト商事株式会社");
    EXPECT_TRUE(h.book.accounts[0].isPlaceholder());
    EXPECT_TRUE(h.book.journal.empty());
}

// The reader shares one text per distinct field value. Values that differ only
// in a trailing zero byte, in the last byte of a full field or in one character
// must stay apart, among enough distinct values to make its tables grow.
TEST_F(BookFile, RepeatedAndNearlyEqualJournalTextsReadBackExactly) {
    const QString nul(QChar(0));
    const QString wide = u"全角の適用を十五文字まで入れた"_qs;  // 30 bytes
    const QString narrow = u"abcdefghijklmnopqrstuvwxyz0123"_qs;
    const QStringList near = {
        u"AB"_qs,
        u"AB"_qs + nul,
        u"AB"_qs + nul + nul,
        u"AB "_qs + u"C"_qs,
        narrow,
        narrow.left(29) + u"4"_qs,
        wide,
        wide.left(14) + u"だ"_qs,
        u"ＡＢ"_qs,
    };
    Book book = SmallBook();
    book.journal.clear();
    for (int i = 0; i < 3000; ++i) {
        const int day = 1 + i / 100;
        const QString date = QStringLiteral("2024/04/%1").arg(day, 2, 10, QLatin1Char('0'));
        const QString debit =
            FormatAmount(Currency::FromRaw((1 + i % 700) * 1370 * Currency::kScale));
        // Most rows credit what they debit, some a different amount.
        const QString credit =
            i % 7 == 0 ? FormatAmount(Currency::FromRaw((1 + i % 701) * 1370 * Currency::kScale))
                       : debit;
        const QString description =
            i % 10 == 0 ? QStringLiteral("振替 No.%1").arg(i) : near[i % near.size()];
        book.journal.push_back({date, i % 2 ? u"現金"_qs : u"売上高"_qs, debit,
                                i % 3 ? u"普通預金"_qs : u"借入金"_qs, credit, description,
                                QStringLiteral("202404%1111").arg(day, 2, 10, QLatin1Char('0'))});
    }
    ASSERT_EQ(WriteBookFile(book, path("near.trvo")).status, BookWriteStatus::Ok);
    const BookReadResult r = ReadBookFile(path("near.trvo"));
    ASSERT_EQ(r.status, BookReadStatus::Ok);
    ExpectSameBook(r.book, book);
}

TEST_F(BookFile, RowsOutOfKeyOrderAreSortedKeepingFileOrderForEqualKeys) {
    QByteArray bytes = Bytes(Fixture("small.trvo"));
    // Entry 3 (the latest key) first: records 1001 and 1003 swapped.
    const qsizetype r1 = 1000 * 252;
    const qsizetype r3 = 1002 * 252;
    const QByteArray first = bytes.mid(r1, 252);
    bytes.replace(r1, 252, bytes.mid(r3, 252));
    bytes.replace(r3, 252, first);
    Put(path("unsorted.trvo"), bytes);
    const BookReadResult r = ReadBookFile(path("unsorted.trvo"));
    ASSERT_EQ(r.status, BookReadStatus::Ok);
    ASSERT_EQ(r.book.journal.size(), 3u);
    // File order after the swap: 0531, 0401 (普通預金), 0401 (現金).
    EXPECT_EQ(r.book.journal[0].debitAccount, u"普通預金");
    EXPECT_EQ(r.book.journal[1].debitAccount, u"現金");
    EXPECT_EQ(r.book.journal[2].date, u"2024/05/31");
}

TEST_F(BookFile, DamagedFilesAreRefusedAndLeftAsTheyWere) {
    const QByteArray good = Bytes(Fixture("small.trvo"));
    const auto field = [&](qsizetype at, int width, const QByteArray& text) {
        QByteArray b = good;
        b.replace(at, width, text.leftJustified(width, ' '));
        return b;
    };
    const qsizetype account2 = 11 * 252;  // record 12
    const qsizetype entry3 = 1002 * 252;  // record 1003
    QByteArray zeroRecord = good;
    zeroRecord.replace(entry3, 252, QByteArray(252, '\0'));
    // A sparse or zero-filled file: the header counts rows that were never written.
    const QByteArray sparseTail = field(141, 11, "5") + QByteArray(2 * 252, '\0');
    const struct {
        const char* what;
        QByteArray bytes;
        QString detail = {};  // part of what the user is told, when it matters
    } cases[] = {
        {"empty file", {}, u"見出しのレコードがありません"_qs},
        {"shorter than the header", good.left(200)},
        {"last entry cut short", good.left(good.size() - 1),
         u"件数とファイルの大きさが合いません"_qs},
        {"accounts past the end", good.left(12 * 252)},
        {"account count not a number", field(91, 20, "abc"), u"件数が数字ではありません"_qs},
        {"account count negative", field(91, 20, "-1")},
        {"account count empty", field(91, 20, "")},
        {"account count above 990", field(91, 20, "991")},
        {"entry count larger than the file", field(141, 11, "4")},
        {"entry count huge", field(141, 11, "99999999999")},
        {"entry count with a sign", field(141, 11, "+3")},
        {"company name not code page 932", field(152, 100, "\x81\x20"), u"レコード 1 "_qs},
        {"lone lead byte at a field end", field(entry3 + 111, 30, QByteArray(29, 'x') + '\x82')},
        {"account name not code page 932", field(account2 + 152, 100, "\xA0")},
        {"opening balance not a number", field(account2 + 41, 20, "12x"),
         u"レコード 12 の期首残高が数字ではありません"_qs},
        {"opening balance empty", field(account2 + 41, 20, "")},
        {"journal text not code page 932", field(entry3 + 11, 30, "\xFD\xFD"),
         u"レコード 1003 にコードページ932の文字でないバイトがあります"_qs},
        {"priority key not code page 932", field(entry3 + 141, 11, "\xFD\xFD"),
         u"レコード 1003 にコードページ932"_qs},
        {"priority key of the row's date and a bad code", field(entry3 + 141, 11, "20240531\xA0"),
         u"レコード 1003 にコードページ932"_qs},
        {"a journal record of zero bytes", zeroRecord,
         u"レコード 1003 がゼロのバイトだけです（件数とファイルの大きさが合いません）"_qs},
        {"zero records counted past the rows", sparseTail,
         u"レコード 1004 がゼロのバイトだけです"_qs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Put(path("bad.trvo"), c.bytes);
        const BookReadResult r = ReadBookFile(path("bad.trvo"));
        EXPECT_EQ(r.status, BookReadStatus::Unreadable);
        EXPECT_FALSE(r.detail.isEmpty());
        EXPECT_TRUE(r.detail.contains(c.detail)) << r.detail.toStdString();
        ExpectFreshBook(r.book);
        EXPECT_EQ(Bytes(path("bad.trvo")), c.bytes);
    }
    EXPECT_EQ(ReadBookFile(path("none.trvo")).status, BookReadStatus::Missing);
    EXPECT_EQ(ReadBookFile(dir.path()).status, BookReadStatus::Missing);
}

TEST_F(BookFile, AJournalTextThatIsNoDateOrAmountStillLoads) {
    const QByteArray good = Bytes(Fixture("small.trvo"));
    QByteArray bytes = good;
    bytes.replace(1000 * 252, 11, QByteArray("2024/13/45 "));
    bytes.replace(1000 * 252 + 41, 20, QByteArray("1,0x0").leftJustified(20, ' '));
    Put(path("odd.trvo"), bytes);
    const BookReadResult r = ReadBookFile(path("odd.trvo"));
    ASSERT_EQ(r.status, BookReadStatus::Ok);
    EXPECT_EQ(r.book.journal[0].date, u"2024/13/45");
    EXPECT_EQ(r.book.journal[0].debitAmount, u"1,0x0");
}

// Amount texts are kept as they were typed or stored, whatever their form, and
// their values are the numeric rule's.
TEST_F(BookFile, UnusualAmountTextsReadBackAsTheyWereWithTheirValues) {
    const QString texts[] = {u"+250"_qs,
                             u"-500"_qs,
                             u"1,234.5678"_qs,
                             u"0.0001"_qs,
                             u""_qs,
                             u" 12"_qs,
                             u"1000"_qs,
                             u"-0"_qs,
                             u"007"_qs,
                             u"1,000.50"_qs,
                             u"abc"_qs,
                             u"0"_qs,
                             u"922,337,203,685,477"_qs,
                             u"922,337,203,685,478"_qs};
    Book book = SmallBook();
    book.journal.clear();
    // Debit and credit differ, so each side is read on its own.
    for (const QString& t : texts) {
        book.journal.push_back(
            {u"2024/04/01"_qs, u"現金"_qs, t, u"売上高"_qs, u"1,000"_qs, t, u"20240401111"_qs});
    }
    for (const QString& t : texts) {
        book.journal.push_back(
            {u"2024/04/02"_qs, u"現金"_qs, u"1,000"_qs, u"売上高"_qs, t, {}, u"20240402111"_qs});
    }
    const auto expectTexts = [&](const Book& b) {
        ASSERT_EQ(b.journal.size(), 2 * std::size(texts));
        for (size_t i = 0; i < std::size(texts); ++i) {
            SCOPED_TRACE(texts[i].toStdString());
            const qsizetype d = qsizetype(i);
            const qsizetype c = qsizetype(std::size(texts) + i);
            EXPECT_EQ(b.journal.debitAmount(d), texts[i]);
            EXPECT_EQ(b.journal.creditAmount(c), texts[i]);
            EXPECT_EQ(b.journal.debitValue(d), ParseAmount(texts[i]));
            EXPECT_EQ(b.journal.creditValue(c), ParseAmount(texts[i]));
            EXPECT_EQ(b.journal.creditValue(d), Amount(u"1000"));
        }
    };
    expectTexts(book);
    ASSERT_EQ(WriteBookFile(book, path("odd.trvo")).status, BookWriteStatus::Ok);
    const BookReadResult r = ReadBookFile(path("odd.trvo"));
    ASSERT_EQ(r.status, BookReadStatus::Ok) << r.detail.toStdString();
    expectTexts(r.book);
    ASSERT_EQ(WriteBookFile(r.book, path("again.trvo")).status, BookWriteStatus::Ok);
    EXPECT_EQ(Bytes(path("again.trvo")), Bytes(path("odd.trvo")));
}

// A book read and saved again, over itself or as a new file, is the same file.
TEST_F(BookFile, EveryFixtureSavesBackByteForByte) {
    for (const char* name : {"small.trvo", "longer.trvo", "small_over_longer.trvo", "empty.trvo"}) {
        SCOPED_TRACE(name);
        const QByteArray original = Bytes(Fixture(name));
        Put(path("copy.trvo"), original);
        const BookReadResult r = ReadBookFile(path("copy.trvo"));
        ASSERT_EQ(r.status, BookReadStatus::Ok) << r.detail.toStdString();
        ASSERT_EQ(WriteBookFile(r.book, path("copy.trvo")).status, BookWriteStatus::Ok);
        EXPECT_EQ(Bytes(path("copy.trvo")), original);
    }
}

TEST_F(BookFile, AFailedSaveLeavesTheOldFileAndNoTemporaryFile) {
    const QString book = path("book.trvo");
    QFile::copy(Fixture("longer.trvo"), book);
    const QByteArray before = Bytes(book);

    // The disk fills up half-way through the journal: the file size limit makes
    // the write fail with EFBIG, as a full disk fails with ENOSPC.
    Book big = SmallBook();
    for (int i = 0; i < 20000; ++i) {
        big.journal.push_back(big.journal[2]);
    }
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previous);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 1 << 20;
    setrlimit(RLIMIT_FSIZE, &small);
    const BookWriteResult r = WriteBookFile(big, book);
    setrlimit(RLIMIT_FSIZE, &old);
    sigaction(SIGXFSZ, &previous, nullptr);

    EXPECT_EQ(r.status, BookWriteStatus::Failed);
    EXPECT_FALSE(r.detail.isEmpty());
    EXPECT_EQ(Bytes(book), before);
    EXPECT_EQ(ReadBookFile(book).status, BookReadStatus::Ok);
    EXPECT_EQ(folderEntries(), QStringList{u"book.trvo"_qs});
}

TEST_F(BookFile, ATextTheCodePageCannotHoldFailsTheSaveWithoutWriting) {
    const QString book = path("book.trvo");
    QFile::copy(Fixture("small.trvo"), book);
    Book b = SmallBook();
    b.journal.edit(1, [&](JournalEntry& e) { e.description = u"絵文字😀"_qs; });
    EXPECT_EQ(WriteBookFile(b, book).status, BookWriteStatus::Failed);
    EXPECT_EQ(Bytes(book), Bytes(Fixture("small.trvo")));
    EXPECT_EQ(folderEntries(), QStringList{u"book.trvo"_qs});
}

TEST_F(BookFile, KeepsPermissionsRefusesReadOnlyFilesAndFollowsLinks) {
    const QString book = path("book.trvo");
    QFile::copy(Fixture("longer.trvo"), book);
    ASSERT_EQ(::chmod(QFile::encodeName(book).constData(), 0640), 0);
    ASSERT_EQ(WriteBookFile(SmallBook(), book).status, BookWriteStatus::Ok);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(book).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    ASSERT_TRUE(QFile::link(book, path("link.trvo")));
    ASSERT_EQ(WriteBookFile(Book{}, path("link.trvo")).status, BookWriteStatus::Ok);
    EXPECT_TRUE(QFileInfo(path("link.trvo")).isSymLink());
    EXPECT_EQ(ReadBookFile(book).book.journal.size(), 0u);

    ASSERT_EQ(::chmod(QFile::encodeName(book).constData(), 0440), 0);
    const QByteArray before = Bytes(book);
    EXPECT_EQ(WriteAsOrdinaryUser(SmallBook(), book, dir.path()), BookWriteStatus::Failed);
    EXPECT_EQ(Bytes(book), before);
    EXPECT_EQ(WriteBookFile(SmallBook(), dir.path()).status, BookWriteStatus::Failed);
    EXPECT_EQ(WriteBookFile(SmallBook(), path("no/such/folder.trvo")).status,
              BookWriteStatus::Failed);
}

// Rows naming one account in both of its code-page spellings name one account:
// one text, one id; in a small book and across the reader's parallel runs.
TEST_F(BookFile, ATextSpelledBothWaysInTheCodePageIsOneText) {
    for (const unusual_book_files::TwiceSpelledBook& c : unusual_book_files::TwiceSpelledBooks()) {
        SCOPED_TRACE(c.what);
        Put(path("twice.trvo"), c.bytes());
        const BookReadResult r = ReadBookFile(path("twice.trvo"));
        ASSERT_EQ(r.status, BookReadStatus::Ok) << r.detail.toStdString();
        const Journal& journal = r.book.journal;
        ASSERT_EQ(journal.size(), size_t(c.entries));
        EXPECT_EQ(r.book.company.companyName, u"髙橋商店");
        EXPECT_EQ(r.book.accounts[1].name, u"髙橋");
        EXPECT_EQ(journal.accountNameCount(), 2u);
        const std::optional<std::uint32_t> id = journal.accountId(u"髙橋"_qs);
        ASSERT_TRUE(id.has_value());
        for (qsizetype i = 0; i < qsizetype(journal.size()); ++i) {
            ASSERT_EQ(journal.creditAccountId(i), *id) << "entry " << i + 1;
            ASSERT_EQ(journal.text(i, 3), u"髙橋") << "entry " << i + 1;
            ASSERT_EQ(journal.text(i, 5), u"第Ⅰ期") << "entry " << i + 1;
        }
        // Saved, each text takes the one spelling the writer chooses and reads back the same.
        ASSERT_EQ(WriteBookFile(r.book, path("saved.trvo")).status, BookWriteStatus::Ok);
        const BookReadResult again = ReadBookFile(path("saved.trvo"));
        ASSERT_EQ(again.status, BookReadStatus::Ok);
        ExpectSameBook(again.book, r.book);
    }
}

// A sparse file reads its holes as zero bytes: a header counting entries there
// is refused before room is made for them, however large the file says it is.
TEST_F(BookFile, AHugeCountInASparseFileIsRefusedBeforeAnythingIsReserved) {
    const QByteArray small = Bytes(Fixture("small.trvo"));
    for (const unusual_book_files::HugeCount& c : unusual_book_files::HugeCounts()) {
        SCOPED_TRACE(c.what);
        QByteArray head = small;
        head.replace(book_file::kF7.offset, book_file::kF7.width,
                     c.count.leftJustified(book_file::kF7.width, ' '));
        const QString book = path("sparse.trvo");
        Put(book, head);
        QFile f(book);
        if (!f.resize(c.size)) {
            GTEST_SKIP() << "no sparse file of " << c.size << " bytes here";
        }
        const BookReadResult r = ReadBookFile(book);
        EXPECT_EQ(r.status, BookReadStatus::Unreadable);
        EXPECT_TRUE(r.detail.contains(c.detail)) << r.detail.toStdString();
        ExpectFreshBook(r.book);
        EXPECT_EQ(QFileInfo(book).size(), c.size);
        QFile::remove(book);
    }
}

}  // namespace
