// torivo-report with wrong arguments and bad books: every case ends with its
// exit code and a clear message on stderr, prints nothing on stdout, and leaves
// the book and its folder exactly as they were.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

#include "book/book_file.h"
#include "child_process.h"
#include "cli/report_cli.h"
#include "reports/print/pdf_page_output.h"
#include "support/cli_run.h"
#include "test_books.h"

namespace reliability {
namespace {

class BadCliArguments : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        good_ = dir_.filePath(u"good.trvo"_qs);
        ASSERT_EQ(WriteBookFile(MakeBook(61, 12, 30), good_).status, BookWriteStatus::Ok);
        // A journal row that only a damaged file can hold.
        Book badRow = MakeBook(62, 12, 5);
        badRow.journal.edit(2, [&](JournalEntry& e) { e.date = u"2024/13/45"_qs; });
        badRow_ = dir_.filePath(u"bad_row.trvo"_qs);
        ASSERT_EQ(WriteBookFile(badRow, badRow_).status, BookWriteStatus::Ok);
        // Two postings of 900 trillion to 現金: its balance leaves the range.
        Book huge = MakeBook(63, 12, 2);
        for (qsizetype i = 0; i < qsizetype(huge.journal.size()); ++i) {
            huge.journal.edit(i, [](JournalEntry& e) {
                e.debitAccount = u"現金"_qs;
                e.creditAccount = e.creditAccount == u"現金"_qs ? u"売上高"_qs : e.creditAccount;
                e.debitAmount = e.creditAmount = u"900,000,000,000,000"_qs;
            });
        }
        huge_ = dir_.filePath(u"huge.trvo"_qs);
        ASSERT_EQ(WriteBookFile(huge, huge_).status, BookWriteStatus::Ok);
        damaged_ = dir_.filePath(u"damaged.trvo"_qs);
        QByteArray bytes = FileBytes(good_);
        bytes.truncate(bytes.size() - 100);
        ASSERT_TRUE(WriteBytes(damaged_, bytes));
        ASSERT_TRUE(QDir(dir_.path()).mkdir(u"folder.trvo"_qs));
        ASSERT_EQ(::mkfifo(QFile::encodeName(dir_.filePath(u"pipe.trvo"_qs)).constData(), 0644), 0);
    }

    QString Expand(const QString& arg) const {
        QString a = arg;
        a.replace(u"{good}"_qs, good_);
        a.replace(u"{badRow}"_qs, badRow_);
        a.replace(u"{huge}"_qs, huge_);
        a.replace(u"{damaged}"_qs, damaged_);
        a.replace(u"{dir}"_qs, dir_.path());
        return a;
    }

    QTemporaryDir dir_;
    QString good_, badRow_, huge_, damaged_;
};

TEST_F(BadCliArguments, EachEndsWithItsCodeAndMessage) {
    const QString kNoFile =
        u"torivo-report: ファイルが存在しません。ファイル名を確認してください: "_qs;
    const QString kUnreadable = u"torivo-report: ファイルを開けませんでした: "_qs;
    const auto badDate = [](const char* argument, const QString& given) {
        return u"torivo-report: "_qs + BadDateMessage(QString::fromLatin1(argument), given);
    };
    struct Case {
        QStringList args;
        int code;
        QString message;  // must appear on stderr
    } cases[] = {
        {{}, 2, u"使い方"_qs},
        {{u"frobnicate"_qs, u"{good}"_qs}, 2, u"不明なコマンド: frobnicate"_qs},
        {{u""_qs}, 2, u"不明なコマンド"_qs},
        {{u"info"_qs}, 2, u"BOOK を一つ指定してください"_qs},
        {{u"info"_qs, u"{good}"_qs, u"{good}"_qs}, 2, u"BOOK を一つ指定してください"_qs},
        {{u"info"_qs, u"--bogus"_qs, u"{good}"_qs}, 2, u"不明なオプション: --bogus"_qs},
        {{u"journal"_qs, u"{good}"_qs, u"--from"_qs}, 2, u"--from に値がありません"_qs},
        {{u"journal"_qs, u"{good}"_qs, u"--from"_qs, u"2024/13/01"_qs},
         2,
         badDate("--from", u"2024/13/01"_qs)},
        {{u"journal"_qs, u"{good}"_qs, u"--to=2024-04-01"_qs},
         2,
         badDate("--to", u"2024-04-01"_qs)},
        {{u"journal"_qs, u"{good}"_qs, u"--to"_qs, u"２０２４/４/１"_qs},
         2,
         badDate("--to", u"２０２４/４/１"_qs)},
        {{u"journal"_qs, u"{good}"_qs, u"--from"_qs, u"--to"_qs, u"2024/04/01"_qs},
         2,
         badDate("--from", u"--to"_qs)},
        {{u"journal"_qs, u"{good}"_qs, u"--format"_qs, u"xml"_qs}, 2, u"--format は csv か tsv"_qs},
        {{u"pl"_qs, u"{good}"_qs, u"--to"_qs, u"0000/01/01"_qs},
         2,
         badDate("--to", u"0000/01/01"_qs)},
        {{u"bs"_qs, u"{good}"_qs, u"--from"_qs, u"2024/02/30"_qs},
         2,
         badDate("--from", u"2024/02/30"_qs)},
        // An output the command cannot write is refused before any work.
        {{u"balance"_qs, u"{good}"_qs, u"現金"_qs, u"2024/04/01"_qs, u"--pdf"_qs,
          u"{dir}/b.pdf"_qs},
         2,
         u"torivo-report: --pdf はこのコマンドでは使えません"_qs},
        {{u"balance"_qs, u"{good}"_qs, u"現金"_qs, u"2024/04/01"_qs, u"--xls=x.xls"_qs},
         2,
         u"torivo-report: --xls はこのコマンドでは使えません"_qs},
        {{u"info"_qs, u"{good}"_qs, u"--pdf"_qs, u"{dir}/i.pdf"_qs},
         2,
         u"torivo-report: --pdf はこのコマンドでは使えません"_qs},
        {{u"pl"_qs, u"{good}"_qs, u"--png"_qs, u"{dir}/pl.png"_qs},
         2,
         u"torivo-report: --png はこのコマンドでは使えません"_qs},
        {{u"ledger"_qs, u"{good}"_qs}, 2, u"BOOK と ACCOUNT を指定してください"_qs},
        {{u"ledger"_qs, u"--all"_qs, u"{good}"_qs, u"現金"_qs}, 2, u"--all では BOOK だけ"_qs},
        {{u"ledger"_qs, u"{good}"_qs, u"存在しない科目"_qs},
         2,
         u"torivo-report: 「存在しない科目」は登録勘定科目ではありません。"_qs},
        {{u"balance"_qs, u"{good}"_qs, u"現金"_qs}, 2, u"BOOK と ACCOUNT と DATE"_qs},
        {{u"balance"_qs, u"{good}"_qs, u"現金"_qs, u"yesterday"_qs},
         2,
         badDate("DATE", u"yesterday"_qs)},
        {{u"balance"_qs, u"{good}"_qs, u"存在しない科目"_qs, u"2024/04/01"_qs},
         2,
         u"torivo-report: 指定勘定科目が見つかりませんでした: 存在しない科目"_qs},
        // Books that cannot be read.
        {{u"info"_qs, u"{dir}/missing.trvo"_qs}, 1, kNoFile + u"{dir}/missing.trvo"_qs},
        {{u"journal"_qs, u"{damaged}"_qs}, 1, kUnreadable + u"{damaged}"_qs},
        {{u"pl"_qs, u"{dir}/folder.trvo"_qs},
         1,
         u"torivo-report: {dir}/folder.trvo はフォルダーです。"_qs},
        {{u"info"_qs, u"{dir}/pipe.trvo"_qs}, 1, kUnreadable},  // the window says the same
        {{u"info"_qs, u"--"_qs, u"--not-an-option.trvo"_qs},
         1,
         kNoFile + u"--not-an-option.trvo"_qs},
        // Books whose journal the computations cannot use.
        {{u"journal"_qs, u"{badRow}"_qs}, 1, u"行目の日付「2024/13/45」が読み取れません。"_qs},
        {{u"ledger"_qs, u"{badRow}"_qs, u"現金"_qs}, 1, u"「2024/13/45」が読み取れません。"_qs},
        {{u"ledger"_qs, u"{badRow}"_qs, u"--all"_qs}, 1, u"「2024/13/45」が読み取れません。"_qs},
        {{u"pl"_qs, u"{badRow}"_qs}, 1, u"「2024/13/45」が読み取れません。"_qs},
        {{u"bs"_qs, u"{badRow}"_qs}, 1, u"「2024/13/45」が読み取れません。"_qs},
        {{u"balance"_qs, u"{badRow}"_qs, u"現金"_qs, u"2099/01/01"_qs},
         1,
         u"「2024/13/45」が読み取れません。"_qs},
        {{u"balance"_qs, u"{huge}"_qs, u"現金"_qs, u"2099/01/01"_qs},
         1,
         u"「現金」の残高が計算できる範囲を超えました。"_qs},
        {{u"ledger"_qs, u"{huge}"_qs, u"現金"_qs},
         1,
         u"「現金」の残高が計算できる範囲を超えました。"_qs},
        {{u"bs"_qs, u"{huge}"_qs}, 1, u"の残高が計算できる範囲を超えました。"_qs},
    };
    const QStringList folderBefore = FolderEntries(dir_.path());
    const QByteArray goodBytes = FileBytes(good_);
    const QByteArray hugeBytes = FileBytes(huge_);
    const int files = OpenFileCount();
    for (const Case& c : cases) {
        QStringList args;
        for (const QString& a : c.args) {
            args << Expand(a);
        }
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const CliRun r = RunCli(args);
        EXPECT_EQ(r.code, c.code) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(Expand(c.message))) << r.err.toStdString();
        // Every message says whose it is; only the usage text follows without.
        EXPECT_TRUE(r.err.startsWith(u"torivo-report: "_qs) || r.err.startsWith(u"使い方"_qs))
            << r.err.toStdString();
        EXPECT_EQ(r.out, u""_qs) << "half a report";
        EXPECT_EQ(OpenFileCount(), files);
    }
    EXPECT_EQ(FolderEntries(dir_.path()), folderBefore);
    EXPECT_EQ(FileBytes(good_), goodBytes);
    EXPECT_EQ(FileBytes(huge_), hugeBytes);
}

TEST_F(BadCliArguments, OutputThatCannotBeWrittenIsAFailure) {
    // Found by writing to a full disk: the journal PDF was cut at the limit and
    // stdout lost its end, and both runs still ended with exit 0. Files are
    // limited here as on a full disk (a write past the limit fails with EFBIG).
    const std::string exe = TORIVO_REPORT_EXE;
    const QString pdf = dir_.filePath(u"journal.pdf"_qs);
    const std::string out = dir_.filePath(u"out.txt"_qs).toStdString();
    const std::string err = dir_.filePath(u"err.txt"_qs).toStdString();
    const std::string book = good_.toStdString();
    struct Case {
        const char* name;
        std::vector<std::string> args;
        long long limit;
        int code;
        QString message;
        bool olderPdf = false;  // a good PDF of an earlier run is there
    } cases[] = {
        {"PDF on a full disk",
         {exe, "journal", book, "--pdf", pdf.toStdString()},
         4096,
         1,
         u"PDFファイル「"_qs + pdf + u"」に書き込めませんでした。"_qs},
        {"PDF on a full disk over an older one",
         {exe, "journal", book, "--pdf", pdf.toStdString()},
         4096,
         1,
         u"PDFファイル「"_qs + pdf + u"」に書き込めませんでした。"_qs,
         true},
        {"report on a full disk",
         {exe, "journal", book},
         1000,
         1,
         u"torivo-report: 出力を書き込めませんでした。"_qs},
        // Written past the stream, in blocks of bytes.
        {"all ledgers on a full disk",
         {exe, "ledger", book, "--all"},
         1000,
         1,
         u"torivo-report: 出力を書き込めませんでした。"_qs},
        {"PDF with room", {exe, "journal", book, "--pdf", pdf.toStdString()}, -1, 0, u""_qs},
        {"report with room", {exe, "journal", book}, -1, 0, u""_qs},
    };
    const QByteArray olderPdf = "%PDF-1.4 an older report";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(pdf);
        if (c.olderPdf) {
            ASSERT_TRUE(WriteBytes(pdf, olderPdf));
        }
        auto entries = [&] {
            QStringList e = FolderEntries(dir_.path());
            e.removeAll(u"out.txt"_qs);
            e.removeAll(u"err.txt"_qs);
            return e;
        };
        const QStringList folderBefore = entries();
        const int code = RunProgram(c.args, out, err, c.limit);
        const QString stderrText = QString::fromUtf8(FileBytes(QString::fromStdString(err)));
        EXPECT_EQ(code, c.code) << stderrText.toStdString();
        EXPECT_TRUE(stderrText.contains(c.message)) << stderrText.toStdString();
        const bool wantsPdf = c.args.size() > 3;
        if (c.olderPdf) {
            EXPECT_EQ(FileBytes(pdf), olderPdf) << "the older PDF was replaced";
        } else if (wantsPdf) {
            // No file at all rather than one cut short.
            EXPECT_EQ(QFile::exists(pdf), c.code == 0);
            if (c.code == 0) {
                // What tells a whole PDF from one cut short or garbled.
                const QByteArray whole = FileBytes(pdf);
                EXPECT_TRUE(IsCompletePdf(pdf));
                const QString damaged = dir_.filePath(u"damaged.pdf"_qs);
                const qsizetype xref = whole.lastIndexOf("\nxref") + 1;
                QByteArray shifted = whole;
                shifted.insert(xref - 1, ' ');  // the offset no longer points at "xref"
                for (const QByteArray& bad :
                     {whole.left(whole.size() / 2), whole.left(whole.size() - 3),
                      whole.left(xref + 2), shifted, QByteArray()}) {
                    ASSERT_TRUE(WriteBytes(damaged, bad));
                    EXPECT_FALSE(IsCompletePdf(damaged)) << bad.size();
                }
            }
        } else if (c.code == 0) {
            EXPECT_TRUE(FileBytes(QString::fromStdString(out)).endsWith("\n"));
        }
        if (c.code != 0) {
            EXPECT_EQ(entries(), folderBefore) << "a temporary file was left";
        }
    }
}

TEST_F(BadCliArguments, ControlBytesOfTheBookAreShownEscaped) {
    // A damaged row's date, quoted in the message, holds NUL and ESC bytes.
    Book book = MakeBook(64, 12, 3);
    book.journal.edit(1, [](JournalEntry& e) {
        e.date = u"2024/"_qs + QChar(0) + QChar(0) + u"/0"_qs + QChar(0x1b);
    });
    const QString path = dir_.filePath(u"control.trvo"_qs);
    ASSERT_EQ(WriteBookFile(book, path).status, BookWriteStatus::Ok);
    const std::string out = dir_.filePath(u"out.txt"_qs).toStdString();
    const std::string err = dir_.filePath(u"err.txt"_qs).toStdString();
    EXPECT_EQ(RunProgram({TORIVO_REPORT_EXE, "journal", path.toStdString()}, out, err), 1);
    const QByteArray text = FileBytes(QString::fromStdString(err));
    EXPECT_TRUE(text.contains(QByteArray("「2024/\\0\\0/0\\x1b」"))) << text.toStdString();
    EXPECT_FALSE(text.contains('\0'));
    EXPECT_FALSE(text.contains('\x1b'));
}

TEST_F(BadCliArguments, FileNamesThatAreNoUtf8AreOpenedAsGiven) {
    // Latin-1 and Shift-JIS names as archives unpack them on a UTF-8 system.
    const std::string folder = QFile::encodeName(dir_.path()).toStdString();
    const std::string out = folder + "/out.txt";
    const std::string err = folder + "/err.txt";
    const QByteArray good = FileBytes(good_);
    const std::string company = MakeBook(61, 12, 30).company.companyName.toStdString();
    for (const char* name : {"/caf\xe9.trvo", "/\x8a\xa8\x92\xe8.trvo"}) {
        SCOPED_TRACE(QByteArray(name).toHex().toStdString());
        const std::string path = folder + name;
        {
            std::FILE* f = std::fopen(path.c_str(), "wb");
            ASSERT_NE(f, nullptr);
            ASSERT_EQ(std::fwrite(good.constData(), 1, size_t(good.size()), f),
                      size_t(good.size()));
            std::fclose(f);
        }
        EXPECT_EQ(RunProgram({TORIVO_REPORT_EXE, "info", path}, out, err), 0)
            << FileBytes(QString::fromStdString(err)).toStdString();
        EXPECT_TRUE(FileBytes(QString::fromStdString(out)).contains(company.c_str()));
        ::unlink(path.c_str());
        EXPECT_EQ(RunProgram({TORIVO_REPORT_EXE, "info", path}, out, err), 1);
        EXPECT_TRUE(QString::fromUtf8(FileBytes(QString::fromStdString(err)))
                        .contains(u"ファイルが存在しません。"_qs));
    }
}

}  // namespace
}  // namespace reliability
