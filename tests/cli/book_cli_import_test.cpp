// torivo-book import: a statement through a profile's rules into the book,
// the dry run's preview, what is left for the user, and damaged input that
// writes nothing.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "accounts/tax_categories.h"
#include "book/book_file.h"
#include "cli/book_cli.h"
#include "companion/book_unit.h"
#include "companion/import_profiles.h"
#include "support/cli_run.h"

namespace {
const QString kFixture = QStringLiteral(TORIVO_FIXTURE_DIR "/small.trvo");

// The fixture book: 普通預金 (opening 1,234.5678) got 25,000 on 2024/04/01
// with the 適用 「全角の適用を十五文字まで入れた」.
const QByteArray kStatement =
    "日付,摘要,お支払金額,お預り金額,残高\n"
    "2024/04/01,全角の適用を十五文字まで入れた,,\"25,000\",\"26,234\"\n"
    "2024/04/02,ｹﾞﾝｷﾝ ﾋｷﾀﾞｼ,\"1,000\",,\"25,234\"\n"
    "2024/04/03,ﾌﾘｺﾐ ﾀﾅｶ,,\"3,000\",\"28,234\"\n"
    "2024/04/04,\"=HYPERLINK(\"\"x\"\")\",500,,\"27,734\"\n"
    "合計,,\"1,500\",\"28,000\",\n";

const QByteArray kProfile =
    "[取込設定]\n"
    "名前 = 普通預金 テスト銀行\n"
    "勘定科目 = 普通預金\n"
    "見出し = 日付,摘要,お支払金額,お預り金額,残高\n"
    "\n[規則]\n始まる = げんきん\n相手科目 = 現金\n適用の書き換え = 現金引出し\n"
    "\n[規則]\n含む = ﾀﾅｶ\n向き = 入金\n相手科目 = 売上高\n税区分 = 課税売上10%\n";

class BookCliImportTest : public ::testing::Test {
  protected:
    BookCliImportTest() {
        book = dir.filePath(u"book.trvo"_qs);
        EXPECT_TRUE(QFile::copy(kFixture, book));
        QFile::setPermissions(book, QFile::ReadOwner | QFile::WriteOwner);
        statement = File(u"statement.csv"_qs, kStatement);
        profile = File(u"bank.ini"_qs, kProfile);
    }
    QString File(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    CliRun Book(const QStringList& args) {
        const CliRun r = RunBookCliIn(args, dir.filePath(u"iniFile.ini"_qs));
        return r;
    }
    QByteArray BookBytes() {
        QFile f(book);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    std::vector<JournalEntry> Journal() {
        BookReadResult read = ReadBookFile(book);
        EXPECT_EQ(read.status, BookReadStatus::Ok);
        return std::vector<JournalEntry>(read.book.journal);
    }
    // Each row of the book as opened with its companion, with the 税区分 of its
    // own: 「日付|借方|貸方|適用|税区分」.
    QStringList TaxedRows() {
        BookOpenOutcome opened =
            OpenBookUnit(book, QDateTime::currentDateTime(), dir.filePath(u"backups"_qs));
        EXPECT_EQ(opened.status, BookOpenOutcome::Status::Opened);
        QStringList rows;
        for (qsizetype i = 0; i < qsizetype(opened.book.journal.size()); ++i) {
            const JournalEntry e = opened.book.journal.entry(i);
            const std::optional<TaxCategoryId> tax =
                TaxCategoryOfMark(opened.book.journal.taxCategory(i));
            rows.push_back(QStringList{e.date, e.debitAccount, e.creditAccount, e.description,
                                       tax ? TaxCategoryName(*tax) : QString()}
                               .join(u'|'));
        }
        return rows;
    }
    QTemporaryDir dir;
    QString book;
    QString statement;
    QString profile;
};

TEST_F(BookCliImportTest, TheDryRunPrintsThePreviewAndWritesNothing) {
    const QByteArray before = BookBytes();
    const CliRun r =
        Book({u"import"_qs, book, statement, u"--profile"_qs, profile, u"--dry-run"_qs});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(
        r.out,
        u"行\t日付\t適用\t金額\t残高\t状態\t相手科目\t提案\t税区分\t仕訳の適用\n"
        u"2\t2024/04/01\t全角の適用を十五文字まで入れた\t25,000\t26,234\t登録済み\t売上高\t学習\t\t"
        u"全角の適用を十五文字まで入れた\n"
        u"3\t2024/04/02\tｹﾞﾝｷﾝ ﾋｷﾀﾞｼ\t-1,000\t25,234\t新規\t現金\t規則\t\t現金引出し\n"
        u"4\t2024/04/03\tﾌﾘｺﾐ ﾀﾅｶ\t3,000\t28,234\t新規\t売上高\t規則\t課税売上10%\tﾌﾘｺﾐ ﾀﾅｶ\n"
        u"5\t2024/04/04\t=HYPERLINK(\"x\")\t-500\t27,734\t要確認\t\tなし\t\t\n"_qs);
    EXPECT_EQ(
        r.err,
        u"torivo-book: 残高が明細と合いません（2024/04/04 帳簿 28,235、明細 27,734、差額 501）。\n"_qs);
    EXPECT_EQ(BookBytes(), before);
}

TEST_F(BookCliImportTest, WritesThePlacedLinesAndNamesThoseLeft) {
    const CliRun r = Book({u"import"_qs, book, statement, u"--profile"_qs, profile});
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(r.out, u"取込\t2\n登録済み\t1\n要確認\t1\n"_qs);
    EXPECT_EQ(
        r.err,
        u"torivo-book: 5行目: 2024/04/04 =HYPERLINK(\"x\") -500 — "
        u"相手科目が決まらないので取り込みません（要確認）。\n"
        u"torivo-book: 残高が明細と合いません（2024/04/04 帳簿 28,235、明細 27,734、差額 501）。\n"_qs);
    const std::vector<JournalEntry> journal = Journal();
    ASSERT_EQ(journal.size(), 5u);
    EXPECT_EQ(journal[2].date, u"2024/04/02");
    EXPECT_EQ(journal[2].debitAccount, u"現金");
    EXPECT_EQ(journal[2].creditAccount, u"普通預金");
    EXPECT_EQ(journal[2].debitAmount, u"1,000");
    EXPECT_EQ(journal[2].description, u"現金引出し");
    EXPECT_EQ(journal[3].debitAccount, u"普通預金");
    EXPECT_EQ(journal[3].creditAccount, u"売上高");
    EXPECT_EQ(journal[3].priorityKey, u"20240403111");
    // The rule's 税区分 rides on the row it wrote; the others keep their accounts'.
    const QStringList taxed = TaxedRows();
    EXPECT_TRUE(taxed.contains(u"2024/04/03|普通預金|売上高|ﾌﾘｺﾐ ﾀﾅｶ|課税売上10%"_qs))
        << taxed.join(u'\n').toStdString();
    EXPECT_TRUE(taxed.contains(u"2024/04/02|現金|普通預金|現金引出し|"_qs));

    // The same statement again: what was written is now in the book.
    const CliRun again = Book({u"import"_qs, book, statement, u"--profile"_qs, profile});
    EXPECT_EQ(again.code, 3);
    EXPECT_EQ(again.out, u"取込\t0\n登録済み\t3\n要確認\t1\n"_qs);
    EXPECT_EQ(Journal().size(), 5u);
}

TEST_F(BookCliImportTest, AProfileKeptInTheCompanionIsFoundByNameAndByHeader) {
    const CliRun saved = Book({u"import"_qs, book, statement, u"--profile"_qs, profile,
                               u"--save-profile"_qs, u"--dry-run"_qs});
    EXPECT_EQ(saved.code, 0);
    EXPECT_TRUE(saved.err.contains(u"--dry-run では取込設定を保存しません。"_qs));
    EXPECT_TRUE(LoadImportProfiles(book).profiles.empty());

    ASSERT_EQ(
        Book({u"import"_qs, book, statement, u"--profile"_qs, profile, u"--save-profile"_qs}).code,
        3);
    const ImportProfilesLoad stored = LoadImportProfiles(book);
    ASSERT_EQ(stored.profiles.size(), 1u);
    EXPECT_EQ(stored.profiles[0].name, u"普通預金 テスト銀行");
    EXPECT_EQ(stored.profiles[0].rules.size(), 2u);

    const CliRun byHeader = Book({u"import"_qs, book, statement, u"--dry-run"_qs});
    EXPECT_EQ(byHeader.code, 0) << byHeader.err.toStdString();
    EXPECT_TRUE(byHeader.out.contains(u"\t登録済み\t現金\t規則\t\t現金引出し\n"_qs));
    const CliRun byName = Book({u"import"_qs, book, statement, u"--profile"_qs,
                                u"普通預金 テスト銀行"_qs, u"--dry-run"_qs});
    EXPECT_EQ(byName.out, byHeader.out);

    const CliRun unknown =
        Book({u"import"_qs, book, statement, u"--profile"_qs, u"当座預金"_qs, u"--dry-run"_qs});
    EXPECT_EQ(unknown.code, 1);
    EXPECT_EQ(unknown.err,
              u"torivo-book: 取込設定「当座預金」はこの帳簿の取込設定にも、"
              u"ファイルとしてもありません。\n"_qs);
    const QString other = File(u"other.csv"_qs, "ご利用日,ご利用店名,ご利用金額\n2024/04/02,a,1\n");
    EXPECT_EQ(Book({u"import"_qs, book, other, u"--dry-run"_qs}).err,
              u"torivo-book: この明細の見出しに合う取込設定が帳簿にありません。"
              u"--profile で指定してください。\n"_qs);
}

TEST_F(BookCliImportTest, DamagedInputIsNamedWithItsLineAndNothingIsWritten) {
    const QByteArray header = "日付,摘要,お支払金額,お預り金額,残高\n";
    struct Case {
        const char* what;
        QByteArray statement;
        QByteArray profile;  // empty: the usual
        QString err;         // {file}: the statement, {profile}: the profile
    };
    const QString t = u"torivo-book: "_qs;
    const Case cases[] = {
        {"binary data",
         header + QByteArray("2024/04/02,a\0b,1,,\n", 20),
         {},
         t + u"{file}: 文字のファイルではありません（バイナリのデータが含まれています）。\n"_qs},
        {"a broken quote",
         header + "2024/04/02,\"ATM,1000,,\n2024/04/03,b,1,,\n",
         {},
         t + u"{file}: 2行目: 引用符（\"）が閉じられていません。\n"_qs},
        {"a date that cannot be read",
         header + "2024/04/02,a,1,,\n2024/02/30,b,1,,\n2024/04/03,c,1,,\n",
         {},
         t + u"{file}: 3行目: 日付「2024/02/30」を読めません。\n"_qs + t +
             u"明細を読めないので、何も取り込んでいません。\n"_qs},
        {"an amount out of range",
         header + "2024/04/02,a,99999999999999999999,,\n",
         {},
         t + u"{file}: 2行目: 金額「99999999999999999999」が大きすぎます。\n"_qs + t +
             u"明細を読めないので、何も取り込んでいません。\n"_qs},
        {"an amount that is no amount",
         header + "2024/04/02,a,=1+1,,\n",
         {},
         t + u"{file}: 2行目: 金額「=1+1」を読めません。\n"_qs + t +
             u"明細を読めないので、何も取り込んでいません。\n"_qs},
        {"not a statement",
         "name,value\nfoo,1\n",
         {},
         t + u"{file}: 取込設定「普通預金 テスト銀行」の見出しの行がファイルにありません。\n"_qs},
        {"a profile naming an account the book lacks", kStatement,
         "[取込設定]\n勘定科目 = 普通預金\n[規則]\n含む = a\n相手科目 = 消耗品費\n",
         t + u"3行目の規則: 相手科目「消耗品費」は勘定科目のリストにありません。\n"_qs},
        {"a rule booking the account against itself", kStatement,
         "[取込設定]\n勘定科目 = 普通預金\n\n[規則]\n含む = ATM\n相手科目 = 普通預金\n",
         t + u"{profile}: 4行目: 規則の相手科目「普通預金」は取り込む勘定科目そのものです。"
             u"別の科目にしてください。\n"_qs},
        {"a profile that is no profile", kStatement, "<html>\n",
         t + u"{profile}: 1行目: 「キー = 値」の形ではありません。\n"_qs},
    };
    const QByteArray before = BookBytes();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = File(u"s%1.csv"_qs.arg(++n), c.statement);
        const QString prof = c.profile.isEmpty() ? profile : File(u"p%1.ini"_qs.arg(n), c.profile);
        const CliRun r = Book({u"import"_qs, book, file, u"--profile"_qs, prof});
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, QString(c.err).replace(u"{file}"_qs, file).replace(u"{profile}"_qs, prof));
        EXPECT_EQ(r.out, QString());
        EXPECT_EQ(BookBytes(), before);
    }
}

// A line of 0 moves no money: even with a rule that fits it, it is named and
// left, and the lines around it are written.
TEST_F(BookCliImportTest, ALineOfZeroIsNamedAndNeverWritten) {
    const QString file = File(u"zero.csv"_qs,
                              "日付,摘要,お支払金額,お預り金額,残高\n"
                              "2024/04/02,ｹﾞﾝｷﾝ ﾋｷﾀﾞｼ,0,,\"1,234\"\n"
                              "2024/04/03,ｹﾞﾝｷﾝ ﾋｷﾀﾞｼ,\"1,000\",,234\n");
    const CliRun dry = Book({u"import"_qs, book, file, u"--profile"_qs, profile, u"--dry-run"_qs});
    EXPECT_TRUE(dry.out.contains(u"\n2\t2024/04/02\tｹﾞﾝｷﾝ ﾋｷﾀﾞｼ\t0\t1,234\t要確認\t現金\t規則"_qs))
        << dry.out.toStdString();
    const CliRun r = Book({u"import"_qs, book, file, u"--profile"_qs, profile});
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(r.out, u"取込\t1\n登録済み\t0\n要確認\t1\n"_qs);
    EXPECT_TRUE(r.err.startsWith(
        u"torivo-book: 2行目: 2024/04/02 ｹﾞﾝｷﾝ ﾋｷﾀﾞｼ 0 — 金額が0なので取り込みません。\n"_qs))
        << r.err.toStdString();
    const std::vector<JournalEntry> journal = Journal();
    ASSERT_EQ(journal.size(), 4u);  // the fixture's three and the one line
    EXPECT_EQ(journal[2].date, u"2024/04/03");
    EXPECT_EQ(journal[2].debitAmount, u"1,000");
}

// A rule with a fee inside writes its line as a voucher, which the next run
// of the same statement finds as one line already in the book.
TEST_F(BookCliImportTest, AFeeInsideALineIsWrittenAsAVoucher) {
    // The fixture has no fee account: 現金 stands in for one.
    const QString split = File(u"split.ini"_qs,
                               "[取込設定]\n勘定科目 = 普通預金\n"
                               "見出し = 日付,摘要,お支払金額,お預り金額,残高\n"
                               "[規則]\n始まる = げんきん\n相手科目 = 現金\n"
                               "[規則]\n含む = ﾀﾅｶ\n向き = 入金\n相手科目 = 売上高\n"
                               "手数料 = 440\n手数料科目 = 現金\n税区分 = S08\n");
    const CliRun r = Book({u"import"_qs, book, statement, u"--profile"_qs, split});
    EXPECT_EQ(r.code, 3) << r.err.toStdString();
    EXPECT_EQ(r.out, u"取込\t2\n登録済み\t1\n要確認\t1\n"_qs);
    QStringList rows;
    for (const JournalEntry& e : Journal()) {
        if (e.date == u"2024/04/03") {
            rows.push_back(QStringList{e.debitAccount, e.debitAmount, e.creditAccount,
                                       e.creditAmount, e.description}
                               .join(u'|'));
        }
    }
    EXPECT_EQ(rows, (QStringList{u"普通預金|3,000|売上高|3,000|ﾌﾘｺﾐ ﾀﾅｶ"_qs,
                                 u"現金|440|売上高|440|ﾌﾘｺﾐ ﾀﾅｶ 手数料"_qs}));

    const CliRun again = Book({u"import"_qs, book, statement, u"--profile"_qs, split});
    EXPECT_EQ(again.out, u"取込\t0\n登録済み\t3\n要確認\t1\n"_qs);
    // The 税区分 goes on the counter account's row; the fee keeps its account's.
    const QStringList taxed = TaxedRows();
    EXPECT_TRUE(taxed.contains(u"2024/04/03|普通預金|売上高|ﾌﾘｺﾐ ﾀﾅｶ|課税売上8%（軽減）"_qs))
        << taxed.join(u'\n').toStdString();
    EXPECT_TRUE(taxed.contains(u"2024/04/03|現金|売上高|ﾌﾘｺﾐ ﾀﾅｶ 手数料|"_qs));
}

// A file far beyond any statement is refused by its size, before it is read.
TEST_F(BookCliImportTest, AHugeFileIsRefusedBeforeItIsRead) {
    const QString huge = dir.filePath(u"huge.csv"_qs);
    QFile f(huge);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(qint64(2) * 1024 * 1024 * 1024));  // sparse: no disk used
    f.close();
    const CliRun r = Book({u"import"_qs, book, huge, u"--profile"_qs, profile});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, u"torivo-book: "_qs + huge +
                         u": ファイルが大きすぎます（明細として読めるのは32MBまでです）。\n"_qs);
}

}  // namespace
