#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <QTextStream>

#include "book/book_file.h"
#include "cli/report_cli.h"
#include "ledger/general_ledger.h"
#include "ledger/ledger_test_support.h"
#include "support/cli_run.h"

namespace {

using ledger_test::BookBuilder;

class ReportCliLedger : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        BookBuilder b;
        b.book.company.companyName = u"テスト商事"_qs;
        b.account(u"現金"_qs, u"資産"_qs, u"流動資産"_qs, QString(), 1000, u"1111"_qs)
            .account(u"資本金"_qs, u"資本"_qs, u"資本金"_qs, QString(), 1000, u"3111"_qs)
            .account(u"売上"_qs, u"収益"_qs, u"売上高"_qs, QString(), 0, u"4111"_qs)
            .account(u"消耗品"_qs, u"費用"_qs, u"販売費および一般管理費"_qs, QString(), 0,
                     u"5223"_qs)
            .account(u"休眠"_qs, u"資産"_qs, u"流動資産"_qs, QString(), 0, u"1199"_qs);
        b.entry(u"2024/04/10"_qs, u"現金"_qs, u"500"_qs, u"売上"_qs, u"売上, 店頭"_qs)
            .entry(u"2024/04/20"_qs, u"消耗品"_qs, u"200"_qs, u"現金"_qs, u"文具"_qs)
            .entry(u"2024/05/03"_qs, u"現金"_qs, u"100"_qs, u"売上"_qs);
        path_ = dir_.filePath(u"book.trvo"_qs);
        ASSERT_EQ(WriteBookFile(b.book, path_).status, BookWriteStatus::Ok);
    }

    CliRun Run(QStringList args) {
        for (QString& a : args) {
            a.replace(u"BOOK"_qs, path_);
        }
        return RunCli(args);
    }

    QTemporaryDir dir_;
    QString path_;
};

// The whole output of each report subcommand over one small book.
TEST_F(ReportCliLedger, ReportsAsText) {
    struct Case {
        QStringList args;
        const char16_t* out;
        const char16_t* err;
    };
    const Case cases[] = {
        {{u"ledger"_qs, u"BOOK"_qs, u"現金"_qs, u"--carry-forward"_qs},
         u"日付\t相手科目\t適用\t借方\t貸方\t残高\n"
         u"\t\t期首繰越\t1,000\t\t1,000\n"
         u"2024/04/10\t売上\t売上, 店頭\t500\t\t1,500\n"
         u"2024/04/20\t消耗品\t文具\t\t200\t1,300\n"
         u"2024/04/30\t\t次月繰越\t\t1,300\t\n"
         u"\t\t\t1,500\t1,500\t\n"
         u"2024/05/01\t\t前月繰越\t1,300\t\t1,300\n"
         u"2024/05/03\t売上\t\t100\t\t1,400\n"
         u"\t\t次期繰越\t\t1,400\t\n"
         u"\t\t\t1,400\t1,400\t\n",
         u""},
        {{u"ledger"_qs, u"BOOK"_qs, u"--all"_qs, u"--from"_qs, u"2024/05/01"_qs, u"--to"_qs,
          u"2024/5/31"_qs},
         u"## 現金\n日付\t相手科目\t適用\t借方\t貸方\t残高\n"
         u"\t\t繰越\t1,300\t\t1,300\n"
         u"2024/05/03\t売上\t\t100\t\t1,400\n"
         u"## 資本金\n日付\t相手科目\t適用\t借方\t貸方\t残高\n\t\t繰越\t\t1,000\t1,000\n"
         u"## 売上\n日付\t相手科目\t適用\t借方\t貸方\t残高\n\t\t繰越\t\t500\t500\n"
         u"2024/05/03\t現金\t\t\t100\t600\n"
         u"## 消耗品\n日付\t相手科目\t適用\t借方\t貸方\t残高\n\t\t繰越\t200\t\t200\n",
         u""},
        {{u"pl"_qs, u"BOOK"_qs, u"--to"_qs, u"2024/04/30"_qs},
         u"# 自2024/04/10至2024/04/30\n項目\t科目\t金額\t合計\n"
         u"売上高\t\t\t\n\t売上\t500\t500\n"
         u"売上原価\t\t\t0\n売上総利益\t\t\t500\n\t\t\t\n"
         u"販売費および一般管理費\t\t\t\n\t消耗品\t200\t200\n営業利益\t\t\t300\n\t\t\t\n"
         u"営業外収益\t\t\t0\n営業外費用\t\t\t0\n経常利益\t\t\t300\n\t\t\t\n"
         u"特別利益\t\t\t0\n特別損失\t\t\t0\n税引前当期純利益\t\t\t300\n"
         u"法人税等\t\t\t0\n当期純利益\t\t\t300\n",
         u""},
        {{u"balance"_qs, u"BOOK"_qs, u"現金"_qs, u"2024/4/20"_qs},
         u"現金\t2024/4/20\t1,300\n",
         u""},
        {{u"journal"_qs, u"BOOK"_qs, u"--from"_qs, u"2024/04/11"_qs, u"--format"_qs, u"csv"_qs},
         u"日付,借方,借方金額,貸方,貸方金額,適用,伝票番号,連番\r\n"
         u"2024/04/20,消耗品,200,現金,200,文具,,\r\n"
         u"2024/05/03,現金,100,売上,100,,,\r\n",
         u""},
    };
    for (const Case& c : cases) {
        const CliRun r = Run(c.args);
        EXPECT_EQ(r.code, 0) << c.args.join(u' ').toStdString();
        EXPECT_EQ(r.out, QString::fromUtf16(c.out)) << c.args.join(u' ').toStdString();
        EXPECT_EQ(r.err, QString::fromUtf16(c.err)) << c.args.join(u' ').toStdString();
    }
}

TEST_F(ReportCliLedger, BalanceSheetWarnsOnStderrAndExitsWithTheCheckStatus) {
    const CliRun r = Run({u"bs"_qs, u"BOOK"_qs});
    EXPECT_EQ(r.code, 0);
    // Assets 1,400 against capital 1,000 and a profit of 400: the books agree.
    EXPECT_TRUE(r.err.isEmpty());
    EXPECT_TRUE(r.out.startsWith(u"# 2024/05/03現在\n項目1\t項目2\t項目3\t科目\t金額\t合計\n"_qs));
    EXPECT_TRUE(r.out.endsWith(u"\t\t負債および資本合計\t\t\t1,400\n"_qs)) << r.out.toStdString();

    // Opening balances that disagree: the warning, the sheet all the same, and
    // the exit status of a failed check.
    Book book = ReadBookFile(path_).book;
    book.accounts[1].openingBalance = ledger_test::Units(900);
    ASSERT_EQ(WriteBookFile(book, path_).status, BookWriteStatus::Ok);
    const CliRun mismatch = Run({u"bs"_qs, u"BOOK"_qs, u"--to"_qs, u"2024/04/30"_qs});
    EXPECT_EQ(mismatch.code, kCliCheckFailed);
    EXPECT_EQ(
        mismatch.err,
        u"torivo-report: エラー：利益額がPLとBS異なりました。期首残高が間違っている可能性があります。\n"_qs);
    EXPECT_TRUE(mismatch.out.endsWith(u"\t\t負債および資本合計\t\t\t1,200\n"_qs));
}

TEST_F(ReportCliLedger, RefusalsAndTheirExitCodes) {
    struct Case {
        QStringList args;
        int code;
        const char16_t* err;  // the whole of stderr
    };
    const Case cases[] = {
        // An unknown account is an argument error, as a bad date is.
        {{u"ledger"_qs, u"BOOK"_qs, u"現金 "_qs},
         2,
         u"torivo-report: 「現金 」は登録勘定科目ではありません。\n"},
        {{u"ledger"_qs, u"BOOK"_qs, u"現金"_qs, u"--to"_qs, u"2024/02/30"_qs},
         2,
         u"torivo-report: --to の日付「2024/02/30」は正しくありません。yyyy/mm/dd "
         u"の形で指定してください\n"
         u"使い方: torivo-report ledger BOOK ACCOUNT|--all [PERIOD] [--carry-forward] "
         u"[--print-idle] [OUTPUT]\n"},
        {{u"pl"_qs, u"BOOK"_qs, u"--from"_qs, u"x"_qs},
         2,
         u"torivo-report: --from の日付「x」は正しくありません。yyyy/mm/dd "
         u"の形で指定してください\n使い方: torivo-report pl BOOK [PERIOD] [--compare[=OLDBOOK]] "
         u"[--composition] [--no-closing] [OUTPUT]\n"},
        {{u"balance"_qs, u"BOOK"_qs, u"現金"_qs, u"2024/13/01"_qs},
         2,
         u"torivo-report: DATE の日付「2024/13/01」は正しくありません。yyyy/mm/dd "
         u"の形で指定してください\n"
         u"使い方: torivo-report balance BOOK ACCOUNT DATE [--format csv|tsv]\n"},
        {{u"balance"_qs, u"BOOK"_qs, u"現 金"_qs, u"2024/04/01"_qs},
         2,
         u"torivo-report: 指定勘定科目が見つかりませんでした: 現 金\n"},
        {{u"ledger"_qs, u"BOOK"_qs},
         2,
         u"torivo-report: BOOK と ACCOUNT を指定してください\n"
         u"使い方: torivo-report ledger BOOK ACCOUNT|--all [PERIOD] [--carry-forward] "
         u"[--print-idle] [OUTPUT]\n"},
    };
    for (const Case& c : cases) {
        const CliRun r = Run(c.args);
        EXPECT_EQ(r.code, c.code) << c.args.join(u' ').toStdString();
        EXPECT_EQ(r.err, QString::fromUtf16(c.err));
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
}

// `balance` reads only what the asked account needs: another account whose
// balance leaves the range stops its own inquiry and the statements, not this one.
TEST_F(ReportCliLedger, BalanceIsNotStoppedByAnotherAccount) {
    Book book = ReadBookFile(path_).book;
    for (const char16_t* date : {u"2024/06/01", u"2024/06/02"}) {
        JournalEntry e;
        e.date = QString::fromUtf16(date);
        e.debitAccount = u"消耗品"_qs;
        e.creditAccount = u"売上"_qs;
        e.debitAmount = e.creditAmount = u"900,000,000,000,000"_qs;
        e.priorityKey = QString(e.date).remove(u'/') + u"522"_qs;
        book.insertEntry(std::move(e));
    }
    ASSERT_EQ(WriteBookFile(book, path_).status, BookWriteStatus::Ok);

    const CliRun cash = Run({u"balance"_qs, u"BOOK"_qs, u"現金"_qs, u"2024/12/31"_qs});
    EXPECT_EQ(cash.code, 0) << cash.err.toStdString();
    EXPECT_EQ(cash.out, u"現金\t2024/12/31\t1,400\n"_qs);
    EXPECT_EQ(cash.err, u""_qs);

    const CliRun supplies = Run({u"balance"_qs, u"BOOK"_qs, u"消耗品"_qs, u"2024/12/31"_qs});
    EXPECT_EQ(supplies.code, 1);
    EXPECT_EQ(supplies.err, u"torivo-report: 「消耗品」の残高が計算できる範囲を超えました。\n"_qs);
    EXPECT_EQ(supplies.out, u""_qs);
}

// --all writes each ledger as it is computed, without a table of texts between:
// its output must be exactly each account's ledger written from its table, over
// texts a book may hold (amounts as typed, a short date, separators and quotes in
// a description, a name borne twice, classes outside the sign rule).
TEST(ReportCliAllLedgers, AreEachLedgerWrittenFromItsTable) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    BookBuilder b;
    b.account(u"現金"_qs, u"資産"_qs, u"流動資産"_qs, QString(), 150000)
        .account(u"借入金"_qs, u"負債"_qs, u"流動負債"_qs, QString(), -300)
        .account(u"売上"_qs, u"収益"_qs, u"売上高"_qs)
        .account(u"税金科目"_qs, u"税金"_qs, QString(), QString(), 500)
        .account(u"無分類"_qs, QString(), QString(), QString(), 70)
        .account(u"現金"_qs, u"費用"_qs, u"販売費"_qs, QString(), 10)
        .account(u"休眠"_qs, u"資産"_qs, u"流動資産"_qs);
    b.entry(u"2024/03/15"_qs, u"現金"_qs, u"+250"_qs, u"売上"_qs, u"a\tb,c\"d"_qs)
        .entry(u"2024/04/01"_qs, u"現金"_qs, u"1,000,000"_qs, u"売上"_qs, u"カンマ,あり"_qs)
        .entry(u"2024/4/5"_qs, u"現金"_qs, u"0012"_qs, u"現金"_qs, u"同じ科目"_qs)
        .entry(u"2024/04/30"_qs, u"税金科目"_qs, u"1,234.5678"_qs, u"無分類"_qs)
        .entry(u"2024/05/31"_qs, u"借入金"_qs, u" 700 "_qs, u"現金"_qs)
        .entry(u"2024/12/01"_qs, u"現金"_qs, u"-1,500"_qs, u"借入金"_qs)
        .entry(u"2025/01/02"_qs, u"借入金"_qs, u"5"_qs, u"売上"_qs);
    const QString path = dir.filePath(u"book.trvo"_qs);
    ASSERT_EQ(WriteBookFile(b.book, path).status, BookWriteStatus::Ok);
    const Book book = ReadBookFile(path).book;

    const struct {
        QStringList period;
        QDate from, to;
        bool fromGiven;
    } periods[] = {
        {{}, QDate(1900, 1, 1), QDate(9999, 12, 31), false},
        {{u"--to"_qs, u"2024/04/30"_qs}, QDate(1900, 1, 1), QDate(2024, 4, 30), false},
        {{u"--from"_qs, u"2024/04/02"_qs}, QDate(2024, 4, 2), QDate(9999, 12, 31), true},
    };
    for (const auto& p : periods) {
        for (const TextFormat format : {TextFormat::Tsv, TextFormat::Csv}) {
            for (const bool carryForward : {false, true}) {
                for (const bool printIdle : {false, true}) {
                    QStringList args = {u"ledger"_qs, path, u"--all"_qs, u"--format"_qs,
                                        format == TextFormat::Csv ? u"csv"_qs : u"tsv"_qs};
                    args += p.period;
                    if (carryForward) {
                        args << u"--carry-forward"_qs;
                    }
                    if (printIdle) {
                        args << u"--print-idle"_qs;
                    }
                    SCOPED_TRACE(args.mid(2).join(u' ').toStdString());

                    ReportRequest request;
                    request.kind = ReportRequest::Ledger;
                    ApplyCliPeriod({p.from, p.to, true, p.fromGiven}, &request);
                    if (p.period.isEmpty()) {
                        request.periodKind = ReportRequest::All;
                    }
                    request.carryForward = carryForward ? 1 : 0;
                    request.printIdle = printIdle ? 1 : 0;
                    QString expected;
                    QTextStream out(&expected);
                    for (const Account& a : book.accounts) {
                        request.target = a.name;
                        ReportTable table;
                        table.setCaption({});
                        std::uint8_t result = 0;
                        LedgerError error;
                        ASSERT_TRUE(BuildGeneralLedger(book, request, &table, &result, &error));
                        if (result == 1) {
                            out << "## " << a.name << (format == TextFormat::Csv ? "\r\n" : "\n");
                            WriteReportTable(table, format, out);
                        }
                    }
                    out.flush();

                    const CliRun r = RunCli(args);
                    EXPECT_EQ(r.code, 0);
                    EXPECT_EQ(r.err, u"");
                    EXPECT_EQ(r.out.toStdString(), expected.toStdString());
                }
            }
        }
    }
}

}  // namespace
