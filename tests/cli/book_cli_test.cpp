// torivo-book: what it refuses (with the window's messages and an exit code a
// script can act on), and what it writes (through the window's save path).
#include "cli/book_cli.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "book/app_state.h"
#include "book/book_backups.h"
#include "book/book_file.h"
#include "companion/history_query.h"
#include "support/cli_run.h"

namespace {
// Tests that change a book work on a copy of this one; the account listing below reads it in
// place, since it writes no entry.
const QString kFixture = QStringLiteral(TORIVO_FIXTURE_DIR "/small.trvo");

using BookRun = CliRun;

// GoogleTest builds a new object of this class for each test, so a test starts from a fresh folder
// and an unchanged copy of the fixture. Within one test the calls share the book, and what one
// command saved is there for the next.
class BookCliTest : public ::testing::Test {
  protected:
    // The checks here are EXPECT and not ASSERT, because a fatal assertion returns from its
    // function and cannot be used in a constructor.
    BookCliTest() {
        book = dir.filePath(u"book.trvo"_qs);
        EXPECT_TRUE(QFile::copy(kFixture, book));
        // QFile::copy carries the source's permissions along. Where the source tree is read-only
        // the copy would be too, and the commands that save could not write it.
        QFile::setPermissions(book, QFile::ReadOwner | QFile::WriteOwner);
    }
    // The settings file lies in the test's own folder, so repeated calls in one test see the same
    // settings and those of another test stay out.
    BookRun Cli(const QStringList& args) {
        const CliRun r = RunBookCliIn(args, dir.filePath(u"iniFile.ini"_qs));
        return r;
    }
    // Raw bytes, not a parsed book, so that a rewrite which leaves the same entries still shows as
    // a change. A book that cannot be opened gives an empty array.
    QByteArray BookBytes() {
        QFile f(book);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Deletes the folder and what was written into it when the test object goes.
    QTemporaryDir dir;
    QString book;
};

// Exit code 2 stands for a command line that is wrong in itself and brings the usage with it; 1
// stands for a sound command line whose book or entry is refused, with the message alone.
TEST_F(BookCliTest, RefusalsNameTheirCauseAndExitAsTheUsageSays) {
    // No test step creates this file.
    const QString missing = dir.filePath(u"none.trvo"_qs);
    const QString usageAdd =
        u"使い方: torivo-book add BOOK --date D --debit A --credit B --amount N [--desc T]"
        u" [--tax CODE] [--closing]\n"_qs;
    // The whole usage, as the program alone prints it: its first and last lines.
    const QString usage = Cli({}).err;
    EXPECT_TRUE(usage.startsWith(u"使い方: torivo-book COMMAND BOOK [OPTIONS]\n"_qs))
        << usage.toStdString();
    EXPECT_TRUE(usage.endsWith(u"  torivo-book --version   版数を表示\n"_qs))
        << usage.toStdString();
    struct Case {
        const char* name;
        QStringList args;
        int code;
        QString err;  // the whole of stderr
    };
    // The cases share one book and run in order, which works because a refused command leaves
    // nothing behind for the next. In the refused entry three fields are wrong at once (month 13,
    // an account outside the chart, an amount in words), and each has to get its own line, in the
    // order date, account, amount.
    const Case cases[] = {
        {"nothing", {}, 2, usage},
        {"unknown command",
         {u"remove"_qs, book},
         2,
         u"torivo-book: 不明なコマンド: remove\n"_qs + usage},
        {"add without the entry",
         {u"add"_qs, book},
         2,
         u"torivo-book: --date、--debit、--credit、--amount を指定してください\n"_qs + usageAdd},
        {"add without a book",
         {u"add"_qs, u"--date"_qs, u"2024/04/02"_qs, u"--debit"_qs, u"現金"_qs, u"--credit"_qs,
          u"売上高"_qs, u"--amount"_qs, u"1"_qs},
         2,
         u"torivo-book: BOOK を一つ指定してください\n"_qs + usageAdd},
        {"an option without its value",
         {u"add"_qs, book, u"--date"_qs},
         2,
         u"torivo-book: --date に値がありません\n"_qs + usageAdd},
        {"a missing book",
         {u"add"_qs, missing, u"--date"_qs, u"2024/04/02"_qs, u"--debit"_qs, u"現金"_qs,
          u"--credit"_qs, u"売上高"_qs, u"--amount"_qs, u"1"_qs},
         1,
         u"torivo-book: ファイルが存在しません。ファイル名を確認してください: "_qs + missing +
             u'\n'},
        {"a folder",
         {u"accounts"_qs, dir.path()},
         1,
         u"torivo-book: フォルダーです。帳簿ファイル (.trvo) を指定してください: "_qs + dir.path() +
             u'\n'},
        // The window's checks, every failed rule on a line of its own.
        {"an entry the window refuses",
         {u"add"_qs, book, u"--date"_qs, u"2024/13/01"_qs, u"--debit"_qs, u"小口現金"_qs,
          u"--credit"_qs, u"売上高"_qs, u"--amount"_qs, u"千円"_qs, u"--desc"_qs, u"売上"_qs},
         1,
         u"torivo-book: 正しい日付が入力されていません。\n"
         u"torivo-book: 「小口現金」は勘定科目のリストにありません。\n"
         u"torivo-book: 金額は半角数字で入力してください。\n"_qs},
        // The window requires a description too.
        {"no description",
         {u"add"_qs, book, u"--date"_qs, u"2024/04/02"_qs, u"--debit"_qs, u"現金"_qs,
          u"--credit"_qs, u"売上高"_qs, u"--amount"_qs, u"1"_qs},
         1,
         u"torivo-book: すべての項目を入力してください。\n"_qs},
        // The window takes one account on both sides; this one lacks its description.
        {"the same account on both sides",
         {u"add"_qs, book, u"--date"_qs, u"2024/04/02"_qs, u"--debit"_qs, u"現金"_qs,
          u"--credit"_qs, u"現金"_qs, u"--amount"_qs, u"1"_qs},
         1,
         u"torivo-book: すべての項目を入力してください。\n"_qs},
    };
    // Taken once, before the first case: a command that wrote would fail its own comparison and
    // those of the cases after it.
    const QByteArray before = BookBytes();
    for (const Case& c : cases) {
        // Adds the case's name to a failure, which otherwise would point at the same line for each
        // case.
        SCOPED_TRACE(c.name);
        const BookRun r = Cli(c.args);
        EXPECT_EQ(r.code, c.code);
        // The whole of stderr is compared, so an extra message fails as surely as a missing one.
        EXPECT_EQ(r.err, c.err);
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        // The book is as it was (its history may have started at the open,
        // as the window starts it).
        EXPECT_EQ(BookBytes(), before);
    }
}

// The lock has to belong to another process for this to resemble a second program, hence a shell
// and not a lock taken by the test itself.
TEST_F(BookCliTest, ABookAnotherProgramHoldsIsRefused) {
    QProcess holder;
    // With sh -c the first argument after the script becomes $0, so the book's path needs no
    // quoting inside the script. Opening it for reading on descriptor 9 leaves the bytes alone.
    // The final exec puts sleep in the shell's place with the descriptor inherited, so the process
    // that kill() reaches is the one holding the lock.
    holder.start(u"sh"_qs,
                 {u"-c"_qs, u"exec 9<\"$0\" && flock -x 9 && echo held && exec sleep 60"_qs, book});
    // The script prints only once flock has succeeded. Without this wait the add could run before
    // the lock is taken and go through; if the lock fails, nothing is printed and the test stops
    // here.
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    // flock is advisory, so a plain read still works while the lock is held.
    const QByteArray before = BookBytes();
    const BookRun r = Cli({u"add"_qs, book, u"--date"_qs, u"2024/04/02"_qs, u"--debit"_qs,
                           u"現金"_qs, u"--credit"_qs, u"売上高"_qs, u"--amount"_qs, u"1"_qs});
    // The result is already in r, so the holder can go before the checks. Waiting for its end
    // keeps the QProcess from being destroyed with its process still running.
    holder.kill();
    holder.waitForFinished();
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err,
              u"torivo-book: このファイルは他のプログラムで開かれています。"
              u"閉じてからもう一度実行してください: "_qs +
                  book + u'\n');
    EXPECT_EQ(BookBytes(), before);
}

TEST_F(BookCliTest, AddWritesTheEntryTheHistoryAndABackup) {
    // Typed loosely on purpose: 2024/4/2 has to be stored as 2024/04/02, while the amount comes
    // with its separator already in place.
    const BookRun r =
        Cli({u"add"_qs, book, u"--date"_qs, u"2024/4/2"_qs, u"--debit"_qs, u"普通預金"_qs,
             u"--credit"_qs, u"売上高"_qs, u"--amount"_qs, u"12,345"_qs, u"--desc"_qs, u"振込"_qs});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, u""_qs);
    const BookReadResult read = ReadBookFile(book);
    ASSERT_EQ(read.status, BookReadStatus::Ok);
    // The fixture's three entries and the new one.
    ASSERT_EQ(read.book.journal.size(), 4u);
    // In 優先番号 order, after the rows of the same day, as the window puts it.
    const JournalEntry added = read.book.journal.entry(2);
    EXPECT_EQ(added.date, u"2024/04/02"_qs);
    EXPECT_EQ(added.debitAccount, u"普通預金"_qs);
    EXPECT_EQ(added.debitAmount, u"12,345"_qs);
    EXPECT_EQ(added.creditAmount, u"12,345"_qs);
    EXPECT_EQ(added.description, u"振込"_qs);
    // The digits of the stored date, 20240402, followed by 111.
    EXPECT_EQ(added.priorityKey, u"20240402111"_qs);
    // The old book is kept; the history registers what was there and the addition.
    EXPECT_EQ(BackupsOf(BackupFolder(), book).size(), 1);
    // Registrations are asked for here, so the fixture's three entries come back as 登録 ahead of
    // the one 追加: four changes, the addition carrying serial 4.
    const HistoryReadResult history = ReadHistory(book, HistoryFilter{.registrations = true});
    ASSERT_TRUE(history.ok) << history.message.toStdString();
    ASSERT_EQ(history.changes.size(), 4u);
    EXPECT_EQ(history.changes.front().kind, u"登録"_qs);
    EXPECT_EQ(history.changes.back().kind, u"追加"_qs);
    EXPECT_EQ(history.changes.back().serial, 4);

    // A second save shows that the history goes on from the first and does not start again.
    const BookRun second =
        Cli({u"add"_qs, book, u"--date"_qs, u"2024/05/01"_qs, u"--debit"_qs, u"現金"_qs,
             u"--credit"_qs, u"借入金"_qs, u"--amount"_qs, u"5"_qs, u"--desc"_qs, u"借入"_qs});
    ASSERT_EQ(second.code, 0) << second.err.toStdString();
    // The default filter leaves the registrations out, so the two additions remain. Their serials
    // still count the three registered entries: 4 for the first, 5 for this one.
    const HistoryReadResult after = ReadHistory(book, HistoryFilter{});
    ASSERT_EQ(after.changes.size(), 2u);
    EXPECT_EQ(after.changes[1].kind, u"追加"_qs);
    EXPECT_EQ(after.changes[1].serial, 5);
    // Each of the two saves left a backup of the book as it stood before.
    EXPECT_EQ(BackupsOf(BackupFolder(), book).size(), 2);
}

TEST_F(BookCliTest, OlderBackupsKeepTheirHistoryAsTheBlocksThatDiffer) {
    // Each save numbers its entry's voucher in the history after the book is
    // written; the older backups' histories must still shrink to a delta
    // against the next newer one, and each must come back whole.
    for (int i = 1; i <= 4; ++i) {
        // The amount is the loop counter, which makes the four entries differ.
        const BookRun r = Cli({u"add"_qs, book, u"--date"_qs, u"2024/4/2"_qs, u"--debit"_qs,
                               u"現金"_qs, u"--credit"_qs, u"売上高"_qs, u"--amount"_qs,
                               QString::number(i), u"--desc"_qs, u"売上"_qs});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
    }
    // Listed from oldest to newest; the checks below depend on that order.
    const QStringList names = BackupsOf(BackupFolder(), book);
    ASSERT_EQ(names.size(), 4);
    // Backup i was made by save i + 1, before its entry went in, so it holds i of the additions:
    // none in the first, three in the last.
    for (int i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i].toStdString());
        const std::optional<BookBackup> b = DescribeBackup(names[i]);
        ASSERT_TRUE(b.has_value());
        // With four backups this is true for index 3 alone. That one has no newer neighbour to be
        // a delta against, so its history stays whole; the others must have the delta and no whole
        // file.
        const bool newest = i + 1 == names.size();
        EXPECT_EQ(QFileInfo::exists(BackupCompanionName(b->path)), newest);
        EXPECT_EQ(QFileInfo::exists(BackupCompanionDeltaName(b->path)), !newest);
        QString restored;
        // An empty string means success, otherwise the text says what went wrong. The path comes
        // back through the last argument, so no file name is assumed here.
        ASSERT_EQ(RestoreBackup(*b, dir.filePath(u"restored"_qs), &restored), u""_qs);
        // Reading the restored history is what proves a delta usable: the files checked above show
        // that it exists, not that the whole can be rebuilt from it.
        const HistoryReadResult h = ReadHistory(restored, HistoryFilter{});
        EXPECT_TRUE(h.ok) << h.message.toStdString();
        EXPECT_EQ(h.changes.size(), size_t(i));
    }
}

// --tax records the entry's own 税区分, which the tax summary then counts.
TEST_F(BookCliTest, AddRecordsTheEntrysTaxCategory) {
    const QByteArray before = BookBytes();
    // A category code that does not exist counts as a wrong command line, hence 2, and the message
    // has to quote what was typed.
    const BookRun unknown = Cli({u"add"_qs, book, u"--date"_qs, u"2024/4/2"_qs, u"--debit"_qs,
                                 u"現金"_qs, u"--credit"_qs, u"売上高"_qs, u"--amount"_qs,
                                 u"10,800"_qs, u"--desc"_qs, u"軽減"_qs, u"--tax"_qs, u"S09"_qs});
    EXPECT_EQ(unknown.code, 2);
    EXPECT_TRUE(unknown.err.contains(u"「S09」"_qs)) << unknown.err.toStdString();
    EXPECT_EQ(BookBytes(), before);
    // The category may be given by its code or by its display name. Both have to lead to the same
    // one, so the two entries meet in a single row of the summary.
    for (const QString& tax : {u"S08"_qs, u"課税売上8%（軽減）"_qs}) {
        const BookRun r = Cli({u"add"_qs, book, u"--date"_qs, u"2024/4/2"_qs, u"--debit"_qs,
                               u"現金"_qs, u"--credit"_qs, u"売上高"_qs, u"--amount"_qs,
                               u"10,800"_qs, u"--desc"_qs, u"軽減"_qs, u"--tax"_qs, tax});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
    }
    // The fixture's two sales (1,000 and 25,000) keep 売上高's preset.
    const CliRun summary = RunCli({u"tax"_qs, book});
    ASSERT_EQ(summary.code, kCliOk) << summary.err.toStdString();
    // Two entries of 10,800 make 21,600 including tax; × 100/108 gives the net 20,000, of which
    // 6.24 % is 1,248 and 1,248 × 22/78 is 352.
    EXPECT_TRUE(summary.out.contains(u"課税売上8%（軽減）\t2\t21,600\t20,000\t1,248\t352"_qs))
        << summary.out.toStdString();
    // 1,000 + 25,000: had --tax changed the account's preset and not just the entry, these sales
    // would have moved to the 8 % row.
    EXPECT_TRUE(summary.out.contains(u"課税売上10%\t2\t26,000\t"_qs));
}

// Under 税抜経理 add splits the entry as the window does: the net and the tax
// as one voucher, the holding account added (and said so), the summary
// counting the entry including tax.
TEST_F(BookCliTest, AddUnderTaxExclusiveAccountingSplitsTheEntry) {
    // Has to come before the adds, which split an entry according to the setting in force when
    // they run.
    ASSERT_EQ(Cli({u"tax-setting"_qs, book, u"--accounting"_qs, u"exclusive"_qs, u"--rounding"_qs,
                   u"half-up"_qs})
                  .code,
              0);
    // 10,800 × 8/108 = 800; 1,239 × 10/110 = 112.6 → 113 rounded half up.
    for (const auto& [amount, tax] : std::vector<std::pair<QString, QString>>{
             {u"10,800"_qs, u"S08"_qs}, {u"1,239"_qs, QString()}}) {
        QStringList args{u"add"_qs,      book,       u"--date"_qs,   u"2024/4/2"_qs,
                         u"--debit"_qs,  u"現金"_qs, u"--credit"_qs, u"売上高"_qs,
                         u"--amount"_qs, amount,     u"--desc"_qs,   u"税抜"_qs};
        // Without --tax the account's own preset applies, here 10 %; the option is left out
        // altogether, not passed with an empty value.
        if (!tax.isEmpty()) {
            args << u"--tax"_qs << tax;
        }
        const BookRun r = Cli(args);
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        // The account is missing for the first entry alone, so the notice belongs to the first
        // pass. That pass is also the one with a category, which is why tax can stand for it; a
        // changed order of the pairs would break this check.
        EXPECT_EQ(
            r.err.contains(u"勘定科目「仮受消費税」（流動負債、コード 2190）を追加しました。"_qs),
            !tax.isEmpty())
            << r.err.toStdString();
    }
    const CliRun journal = RunCli({u"journal"_qs, book});
    ASSERT_EQ(journal.code, kCliOk) << journal.err.toStdString();
    // 10,800 splits into 10,000 + 800 and 1,239 into 1,126 + 113, with cash on the debit side of
    // both rows. Each text starts at the tab after the date.
    for (const QString& row :
         {u"\t現金\t10,000\t売上高\t10,000\t税抜"_qs, u"\t現金\t800\t仮受消費税\t800\t税抜"_qs,
          u"\t現金\t1,126\t売上高\t1,126\t税抜"_qs, u"\t現金\t113\t仮受消費税\t113\t税抜"_qs}) {
        EXPECT_TRUE(journal.out.contains(row)) << row.toStdString() << journal.out.toStdString();
    }
    const CliRun summary = RunCli({u"tax"_qs, book});
    ASSERT_EQ(summary.code, kCliOk) << summary.err.toStdString();
    // The voucher's two rows count as one entry of 10,800: net 10,000, then 624 and 176, which
    // together are the 800 posted as tax.
    EXPECT_TRUE(summary.out.contains(u"課税売上8%（軽減）\t1\t10,800\t10,000\t624\t176"_qs))
        << summary.out.toStdString();
}

// tax-setting keeps the method and an account's default beside the book,
// and the reports compute with them.
TEST_F(BookCliTest, TaxSettingRecordsTheMethodAndAnAccountsDefault) {
    // Without options the command changes nothing and prints the settings.
    const BookRun shown = Cli({u"tax-setting"_qs, book});
    ASSERT_EQ(shown.code, 0) << shown.err.toStdString();
    EXPECT_TRUE(shown.out.startsWith(u"計算方法\t原則課税（割戻し計算）\n"_qs))
        << shown.out.toStdString();
    // The last column tells a preset (既定) from a recorded choice (記録); the same account is looked
    // up again after the change below.
    EXPECT_TRUE(shown.out.contains(u"\n売上高\t課税売上10%\t\t既定\n"_qs));

    // Values an option does not take, and a category without its account, end in 2. The last pair
    // is well formed but names an account that is not in this book, which can be known only from
    // the book, so it ends in 1.
    for (const auto& [args, code] : std::vector<std::pair<QStringList, int>>{
             {{u"--category"_qs, u"S99"_qs, u"--account"_qs, u"売上高"_qs}, 2},
             {{u"--category"_qs, u"S08"_qs}, 2},
             {{u"--method"_qs, u"half"_qs}, 2},
             {{u"--kind"_qs, u"7"_qs}, 2},
             {{u"--accounting"_qs, u"net"_qs}, 2},
             {{u"--rounding"_qs, u"down"_qs}, 2},
             {{u"--interim-national"_qs, u"-100"_qs}, 2},
             {{u"--interim-local"_qs, u"0.5"_qs}, 2},
             {{u"--account"_qs, u"売掛金"_qs, u"--category"_qs, u"S08"_qs}, 1}}) {
        EXPECT_EQ(Cli(QStringList{u"tax-setting"_qs, book} + args).code, code)
            << args.join(u' ').toStdString();
    }
    // The method and an account's default can be set in one call.
    const BookRun set = Cli({u"tax-setting"_qs, book, u"--method"_qs, u"two-tenths"_qs,
                             u"--account"_qs, u"売上高"_qs, u"--category"_qs, u"S08"_qs});
    ASSERT_EQ(set.code, 0) << set.err.toStdString();
    EXPECT_TRUE(set.out.contains(u"\n売上高\t課税売上8%（軽減）\t\t記録\n"_qs))
        << set.out.toStdString();
    // The fixture's two sales, 1,000 and 25,000, now at 8 %: ② 26,000 × 100/108 = 24,074
    // cut to 24,000 × 6.24 % = 1,497; 2割特例.
    const CliRun ret = RunCli({u"tax"_qs, book, u"--return"_qs});
    ASSERT_EQ(ret.code, kCliOk) << ret.err.toStdString();
    EXPECT_TRUE(ret.out.contains(u"\t計算方法\t2割特例\n"_qs)) << ret.out.toStdString();
    EXPECT_TRUE(ret.out.contains(u"②\t消費税額\t1,497\n"_qs));

    // 2割特例: ④ = 1,497 × 80 % = 1,197, ⑨ = 300 (cut to the hundred), ⑳ = 300 × 22/78 = 84
    // → 0. The interim payments are taken off ⑨ and ⑳; what was overpaid comes back.
    const BookRun more = Cli({u"tax-setting"_qs, book, u"--accounting"_qs, u"exclusive"_qs,
                              u"--rounding"_qs, u"half-up"_qs, u"--interim-national"_qs, u"100"_qs,
                              u"--interim-local"_qs, u"1,000"_qs});
    ASSERT_EQ(more.code, 0) << more.err.toStdString();
    EXPECT_TRUE(
        more.out.contains(u"\n経理方式\t税抜経理\n端数処理\t四捨五入\n中間納付税額\t100\n"
                          u"中間納付譲渡割額\t1,000\n"_qs))
        << more.out.toStdString();
    const CliRun paid = RunCli({u"tax"_qs, book, u"--return"_qs});
    ASSERT_EQ(paid.code, kCliOk) << paid.err.toStdString();
    // ⑪ is 300 − 100 = 200. On the local side ⑳ is 0, so the whole 1,000 paid comes back at ㉓.
    for (const QString& line :
         {u"⑩\t中間納付税額\t100\n"_qs, u"⑪\t納付税額\t200\n"_qs,
          u"㉑\t中間納付譲渡割額\t1,000\n"_qs, u"㉓\t中間納付還付譲渡割額\t1,000\n"_qs}) {
        EXPECT_TRUE(paid.out.contains(line)) << line.toStdString() << paid.out.toStdString();
    }
}

TEST_F(BookCliTest, AccountsListsTheChartWithItsClasses) {
    const BookRun r = Cli({u"accounts"_qs, kFixture});
    ASSERT_EQ(r.code, 0);
    // An empty third class still keeps its column, hence the two tabs in a row. Opening balances
    // are printed plain, without separators and with their decimals and sign.
    EXPECT_EQ(r.out,
              u"勘定科目\tコード\t所属1\t所属2\t所属3\t期首残高\n"
              u"現金\t1111\t資産\t流動資産\t\t150000\n"
              u"普通預金\t1113\t資産\t流動資産\t\t1234.5678\n"
              u"借入金\t2141\t負債\t流動負債\t\t-300\n"
              u"売上高\t4111\t収益\t売上高\t\t0\n"_qs);
    // --version and --help need no book. The number is taken from ProgramVersion() so that a new
    // release does not break the test.
    EXPECT_EQ(Cli({u"--version"_qs}).out, u"torivo-book "_qs + ProgramVersion() + u'\n');
    EXPECT_TRUE(Cli({u"--help"_qs}).out.startsWith(u"使い方: torivo-book"_qs));
}
}  // namespace

// The fixture class sits in the unnamed namespace closed above, which stays visible for the rest
// of the file.
TEST_F(BookCliTest, AddWritesTheAmountAsTheWindowDoes) {
    // The list and other readers of the book see one form whatever was typed.
    const struct {
        const char16_t* typed;
        const char16_t* stored;
    } cases[] = {
        {u"110000", u"110,000"},
        {u"１２３４５", u"12,345"},
        {u"1234.5", u"1234.5"},
    };
    // The entries pile up in one book, so each pass searches the journal for its amount and does
    // not rely on a position. The three stored forms differ, so an earlier pass cannot satisfy a
    // later one.
    for (const auto& c : cases) {
        const BookRun r = Cli({u"add"_qs, book, u"--date"_qs, u"2024/4/2"_qs, u"--debit"_qs,
                               u"普通預金"_qs, u"--credit"_qs, u"売上高"_qs, u"--amount"_qs,
                               QString::fromUtf16(c.typed), u"--desc"_qs, u"振込"_qs});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        const BookReadResult read = ReadBookFile(book);
        ASSERT_EQ(read.status, BookReadStatus::Ok);
        bool found = false;
        for (std::size_t i = 0; i < read.book.journal.size(); ++i) {
            const JournalEntry e = read.book.journal.entry(i);
            if (e.debitAmount == QString::fromUtf16(c.stored)) {
                // The credit side has to be stored in the same form as the debit side, not as it
                // was typed.
                found = e.creditAmount == e.debitAmount;
            }
        }
        EXPECT_TRUE(found) << QString::fromUtf16(c.typed).toStdString();
    }
}
