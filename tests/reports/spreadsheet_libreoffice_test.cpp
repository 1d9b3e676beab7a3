// Spreadsheet output through a real LibreOffice Calc: each report saved as a
// workbook and read back with xlrd, printing to a file, and the failures that
// must end the office.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <csignal>

#include "reports/spreadsheet/libreoffice_app.h"
#include "reports/spreadsheet/spreadsheet_output.h"
#include "reports/spreadsheet_test_support.h"
#include "support/book_builder.h"

namespace {

// Literals in this file are UTF-8, so the Japanese names go through this one conversion before
// they are compared with what the program or a reader gives back. The text ends at its first NUL
// byte.
QString S(const char* text) {
    return QString::fromUtf8(text);
}

// xlrd's border line styles.
constexpr int kThin = 1;
constexpr int kDouble = 6;
constexpr int kHair = 7;

// Signal 0 delivers nothing and only asks whether the process exists. ESRCH alone counts as gone:
// EPERM would mean it lives under another user, and an ended child that nobody has waited for
// still exists. A true result for one of our own children therefore also shows that it was reaped.
bool ProcessGone(pid_t pid) {
    return ::kill(pid, 0) == -1 && errno == ESRCH;
}

// Three accounts whose order and codes the tests count on: the all-accounts workbook must have its
// sheets in this order, and the printed pages are searched for 0101, 0102 and 0801. The blank in
// the second name tests sheet names that may need quoting in a link.
Book SampleBook() {
    return test_support::BookBuilder()
        .company(S("株式会社テスト"), S("3月"), S("令和6年度"))
        .account(S("現金"), S("資産"), S("流動資産"), {}, 0, S("0101"))
        .account(S("普通 預金"), S("資産"), S("流動資産"), {}, 0, S("0102"))
        .account(S("売上"), S("収益"), S("売上高"), {}, 0, S("0801"))
        .book;
}

// The table gets six columns whatever the report, while rows are passed on at the length given;
// the income statement's rows, for one, have four fields. Column titles are just the numbers 0 to
// 5.
ReportTable Table(const std::vector<QStringList>& rows) {
    ReportTable table;
    for (int c = 0; c < 6; ++c) {
        table.addColumn(QString::number(c), ReportTable::Align::Left);
    }
    for (const QStringList& r : rows) {
        table.appendRow(r);
    }
    return table;
}

// Templates the office writes out are cached under XDG_CACHE_HOME: the tests
// keep theirs in a folder of their own, not in the user's.
class OwnCacheFolder final : public ::testing::Environment {
  public:
    // Runs once before the first test, so tests that use the office without an OfficeRun are
    // covered too. Each OfficeRun then points the same variable at a folder of its own.
    void SetUp() override { qputenv("XDG_CACHE_HOME", folder_.filePath(S("cache")).toUtf8()); }

  private:
    // The folder is removed with this object, which googletest deletes at the end of the program.
    QTemporaryDir folder_;
};
// Registration happens while the globals are initialised, before the tests run, and googletest
// takes ownership of the object. The pointer is never read, hence the attribute.
[[maybe_unused]] ::testing::Environment* const kOwnCacheFolder =
    ::testing::AddGlobalTestEnvironment(new OwnCacheFolder);

// Everything one report output needs, with what it reported: messages in errors, progress texts in
// progress, and the id of each office started in offices. A test fills table and adjusts the
// options first, calls output(), then looks at the file and calls expectOfficesEnded(). The start
// callback holds a pointer to this object, so it must stay where it was built.
struct OfficeRun {
    QTemporaryDir out;
    Book book = SampleBook();
    ReportTable table;
    RecordingProgress progress;
    QStringList errors;
    std::vector<pid_t> offices;
    LibreOfficeOptions options;
    SpreadsheetOutputOptions outputOptions;
    // Goes into each request as its target. The single-ledger tests need it to name an account of
    // book, so a test that adds an account must set both.
    QString target = S("現金");

    OfficeRun() {
        // A cache of its own, empty: every template is written out by the
        // office, which is then running while the sheets are filled.
        qputenv("XDG_CACHE_HOME", out.filePath(S("cache")).toUtf8());
        // Called with the process id of each office started. Tests use the list to kill or stop
        // the newest office and to check afterwards that none is left.
        options.onStarted = [this](pid_t pid) { offices.push_back(pid); };
        outputOptions.templateFolders = {QStringLiteral(TORIVO_TEMPLATE_DIR)};
    }

    // Kinds as the tests use them: 0 one account's ledger, 1 income statement, 2 balance sheet, 3
    // journal, 4 all accounts. Mode 1 saves to path; mode 0 prints, and path is then empty.
    // Failure comes back as false with the message in errors, not as an exception.
    bool output(std::uint8_t kind, std::uint8_t mode, const QString& path) {
        ReportRequest request;
        request.kind = ReportKind(kind);
        request.target = target;
        return RunSpreadsheetOutput(
            book, table, request, OutputMode(mode), path, progress, LibreOfficeFactory(options),
            [this](const QString& m) { errors.append(m); }, outputOptions);
    }

    // With no office started the loop has nothing to check and passes, so a test that depends on a
    // start must check offices itself, as the one with the killed office does.
    void expectOfficesEnded() const {
        for (const pid_t pid : offices) {
            EXPECT_TRUE(ProcessGone(pid)) << "office " << pid << " still there";
        }
    }
};

// The reader script prints one JSON object on its standard output, and its "sheets" array is
// returned in workbook order. A script that fails or prints no JSON is reported here but still
// gives an empty array, so callers check the size before they rely on an index.
QJsonArray ReadSheets(const QString& path) {
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(TORIVO_XLS_READER), path});
    EXPECT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object()[u"sheets"].toArray();
}

// Rows and columns count from 1, so cell C5 is looked up as "5,3". A cell the reader did not list
// comes back undefined, which differs from a cell holding an empty text; the ledger test relies on
// that for its date cells.
QJsonValue Cell(const QJsonObject& sheet, int row, int column) {
    return sheet.value(u"cells").toObject().value(QStringLiteral("%1,%2").arg(row).arg(column));
}
// The expected value carries its type: an amount that was saved as the text "1000" does not equal
// Number(1000).
QJsonArray Number(double v) {
    return {S("number"), v};
}
QJsonArray Text(const QString& v) {
    return {S("text"), v};
}
// Gives 0, which is none of the styles named above, when the reader lists no borders for the cell.
int Border(const QJsonObject& sheet, int row, int column, int side /*0 top 1 bottom*/) {
    return sheet[u"borders"]
        .toObject()[QStringLiteral("%1,%2").arg(row).arg(column)]
        .toArray()
        .at(side)
        .toInt();
}

}  // namespace

TEST(LibreOfficeOutput, IncomeStatementAndJournalSavedAsXls) {
    OfficeRun run;
    // Data starts in sheet row 6, so the second row is read back from row 7, where "1,234,567"
    // must have become the number 1234567. In row 8 the texts starting with = and @ must stay
    // texts and not turn into formulas, while "-300" beside them becomes a number.
    run.table = Table({{S("売上高"), S(""), S(""), S("")},
                       {S(""), S("売上"), S("1,234,567"), S("")},
                       {S("=1+1"), S("@SUM(A1)"), S("-300"), S("1,234,267")}});
    run.table.setCaption(S("自 2024/04/01 至 2025/03/31"));
    const QString pl = run.out.filePath(S("損益 計算書.xls"));
    ASSERT_TRUE(run.output(1, 1, pl)) << run.errors.join(u'\n').toStdString();
    run.expectOfficesEnded();
    const QJsonArray sheets = ReadSheets(pl);
    ASSERT_EQ(sheets.size(), 1);
    const QJsonObject s = sheets[0].toObject();
    EXPECT_EQ(s[u"name"].toString(), S("損益計算書"));
    EXPECT_EQ(Cell(s, 4, 1), Text(S("株式会社テスト")));
    EXPECT_EQ(Cell(s, 4, 3), Text(S("自 2024/04/01 至 2025/03/31")));
    EXPECT_EQ(Cell(s, 5, 1), Text(S("項目")));  // the template's heading stays
    EXPECT_EQ(Cell(s, 7, 3), Number(1234567));
    EXPECT_EQ(Cell(s, 8, 1), Text(S("=1+1")));
    EXPECT_EQ(Cell(s, 8, 2), Text(S("@SUM(A1)")));
    EXPECT_EQ(Cell(s, 8, 3), Number(-300));
    EXPECT_EQ(Cell(s, 8, 4), Number(1234267));
    // Hair lines close the block of data: above its first row, 6, and below its last, 8.
    EXPECT_EQ(Border(s, 6, 1, 0), kHair);
    EXPECT_EQ(Border(s, 8, 4, 1), kHair);

    // The journal: month and day numbers, a description that looks like a formula.
    OfficeRun journal;
    // Six fields fill seven columns, because the date is split: "2004/01/10" gives month 1 in
    // column 1 and day 10 in column 2. Each later field moves one to the right, so the first
    // amount is read from column 4 and the description from column 7.
    journal.table = Table({{S("2004/01/10"), S("現金"), S("1,000"), S("売上"), S("1,000"),
                            S("=HYPERLINK(\"http://x\")")}});
    const QString path = journal.out.filePath(S("siwake"));  // no extension: .xls
    ASSERT_TRUE(journal.output(3, 1, path)) << journal.errors.join(u'\n').toStdString();
    const QJsonObject j = ReadSheets(path)[0].toObject();
    EXPECT_EQ(Cell(j, 6, 1), Number(1));
    EXPECT_EQ(Cell(j, 6, 2), Number(10));
    EXPECT_EQ(Cell(j, 6, 4), Number(1000));
    EXPECT_EQ(Cell(j, 6, 7), Text(S("=HYPERLINK(\"http://x\")")));
    journal.expectOfficesEnded();
}

TEST(LibreOfficeOutput, BalanceSheetHeadingIsMergedAndLedgerTotalsHaveRules) {
    OfficeRun bs;
    // A row with only its first field filled is a heading, written into column 1 and merged
    // across. In the row below, the fourth and fifth fields, the account and its amount, are found
    // in sheet columns 3 and 4.
    bs.table = Table({{S("資産の部"), S(""), S(""), S(""), S(""), S("")},
                      {S(""), S("流動資産"), S(""), S("現金"), S("500"), S("")}});
    const QString bsPath = bs.out.filePath(S("bs.xls"));
    ASSERT_TRUE(bs.output(2, 1, bsPath)) << bs.errors.join(u'\n').toStdString();
    const QJsonObject b = ReadSheets(bsPath)[0].toObject();
    // A merged range is listed as first row, first column, last row, last column: here row 6 from
    // column 1 to column 5.
    EXPECT_TRUE(b[u"merged"].toArray().contains(QJsonArray{6, 1, 6, 5}))
        << QJsonDocument(b[u"merged"].toArray()).toJson().toStdString();
    EXPECT_EQ(Cell(b, 6, 1), Text(S("資産の部")));
    EXPECT_EQ(Cell(b, 7, 3), Text(S("現金")));
    EXPECT_EQ(Cell(b, 7, 4), Number(500));

    OfficeRun ledger;
    // Written to sheet rows 6 to 9, with the date split over columns 1 and 2, so the amounts are
    // in columns 5 and 6 and the balance in 7. The second and fourth rows, with amounts but no
    // date or name, are the total lines, found in rows 7 and 9.
    ledger.table =
        Table({{S("2004/01/10"), S("売上"), S("売上代金"), S("1,000"), S(""), S("1,000")},
               {S(""), S(""), S(""), S("1,000"), S("0"), S("1,000")},
               {S(""), S("次期繰越"), S(""), S(""), S("1,000"), S("")},
               {S(""), S(""), S(""), S("1,000"), S("1,000"), S("0")}});
    const QString path = ledger.out.filePath(S("ledger.xls"));
    ASSERT_TRUE(ledger.output(0, 1, path)) << ledger.errors.join(u'\n').toStdString();
    const QJsonArray sheets = ReadSheets(path);
    ASSERT_EQ(sheets.size(), 2);  // a saved ledger keeps the contents sheet
    const QJsonObject l = sheets[1].toObject();
    // Looks up the four alignment numbers of one ledger cell. An unlisted cell gives an undefined
    // value, which equals none of the expected arrays.
    const auto align = [&](int row, int column) {
        return l.value(u"alignments")
            .toObject()
            .value(QStringLiteral("%1,%2").arg(row).arg(column));
    };
    // xlrd: horizontal 7 distributed, 2 centre; vertical 1 centre; indent; shrink.
    EXPECT_EQ(align(4, 5), (QJsonArray{7, 1, 1, 0}));
    EXPECT_EQ(align(6, 3), (QJsonArray{7, 1, 1, 0}));
    // Only the shrink flag, the last of the four numbers, is checked for these cells, so their
    // other alignment may change without failing the test.
    EXPECT_EQ(align(4, 1).toArray().at(3), 1);
    EXPECT_EQ(align(4, 4).toArray().at(3), 1);
    EXPECT_EQ(align(5, 1).toArray().at(3), 1);
    const QJsonValue heading = b.value(u"alignments").toObject().value(QStringLiteral("6,1"));
    EXPECT_EQ(heading.toArray().at(0), 2);
    EXPECT_EQ(Cell(l, 4, 4), Text(S("0101")));
    EXPECT_EQ(Cell(l, 4, 5), Text(S("現金")));
    EXPECT_EQ(Cell(l, 5, 1), Text(S("令和6年度")));
    EXPECT_EQ(Cell(l, 6, 1), Number(1));
    EXPECT_EQ(Cell(l, 6, 2), Number(10));
    EXPECT_EQ(Cell(l, 6, 5), Number(1000));
    // A total of "0" has to arrive as the number 0 and not as an empty cell.
    EXPECT_EQ(Cell(l, 7, 6), Number(0));
    // A total line has a thin rule above its amounts, but above the balance in column 7 the hair
    // line stays.
    EXPECT_EQ(Border(l, 7, 5, 0), kThin);
    EXPECT_EQ(Border(l, 7, 7, 0), kHair);
    // The double rule runs below the date, amount and balance columns. The name and description
    // columns, 3 and 4, are left out of the loop, and column 3 is then checked to have kept its
    // hair line.
    for (const int c : {1, 2, 5, 6, 7}) {
        EXPECT_EQ(Border(l, 7, c, 1), kDouble) << c;
    }
    EXPECT_EQ(Border(l, 7, 3, 1), kHair);
    EXPECT_EQ(Border(l, 8, 5, 1), kHair);
    // Each cell's own border is read, not the line the eye sees between two cells: the top of row
    // 8 is still a hair line although the bottom of row 7 above it is double.
    EXPECT_EQ(Border(l, 8, 5, 0), kHair);
    // The second total line gets its own rules.
    EXPECT_EQ(Border(l, 9, 6, 0), kThin);
    EXPECT_EQ(Border(l, 9, 2, 1), kDouble);
    EXPECT_EQ(Border(l, 9, 7, 1), kDouble);
    EXPECT_EQ(Border(l, 9, 3, 1), kHair);
    // Rows without a date leave the date cells empty, not empty texts.
    for (const int row : {7, 8, 9}) {
        EXPECT_TRUE(Cell(l, row, 1).isUndefined()) << row;
        EXPECT_TRUE(Cell(l, row, 2).isUndefined()) << row;
    }
    bs.expectOfficesEnded();
    ledger.expectOfficesEnded();
}

TEST(LibreOfficeOutput, AllAccountsWorkbookWithContentsLinks) {
    OfficeRun run;
    // Stands in for the ledger calculation and is called with the account's index, from 0. The
    // balance is index plus one, so every account's sheet can be told apart: the second account,
    // index 1, must show 2 in column 7 of its sheet. The table arrives without columns, so they
    // are added here.
    run.outputOptions.allLedgers = [](int i, ReportTable* t, std::uint8_t* result, QString*) {
        for (int c = 0; c < 6; ++c) {
            t->addColumn(QString::number(c), ReportTable::Align::Left);
        }
        t->appendRow({S("2024/05/01"), S("売上"), S(""), S("10"), S(""), QString::number(i + 1)});
        *result = 1;
        return true;
    };
    const QString path = run.out.filePath(S("all.xls"));
    ASSERT_TRUE(run.output(4, 1, path)) << run.errors.join(u'\n').toStdString();
    const QJsonArray sheets = ReadSheets(path);
    QStringList names;
    for (const auto& s : sheets) {
        names.append(s.toObject()[u"name"].toString());
    }
    EXPECT_EQ(names, (QStringList{S("目次"), S("現金"), S("普通 預金"), S("売上")}));
    EXPECT_EQ(Cell(sheets[2].toObject(), 6, 7), Number(2));
    EXPECT_EQ(Cell(sheets[3].toObject(), 4, 5), Text(S("売上")));
    const QJsonObject contents = sheets[0].toObject();
    EXPECT_EQ(Cell(contents, 1, 1), Text(S("株式会社テスト")));
    const QJsonArray links = contents[u"links"].toArray();
    ASSERT_EQ(links.size(), 3);
    for (int k = 0; k < 3; ++k) {
        const QJsonObject link = links[k].toObject();
        // The contents list starts in row 4, so the links for the three accounts are in rows 4, 5
        // and 6. names[0] is the contents sheet itself, which is why the account belonging to link
        // k is names[k + 1].
        EXPECT_EQ(link[u"row"].toInt(), k + 4);
        EXPECT_EQ(link[u"column"].toInt(), 1);
        // The link strings read back may contain NUL characters, which would spoil the comparison,
        // so they are taken out first.
        EXPECT_EQ(link[u"desc"].toString().remove(QChar(0)), names[k + 1]);
        const QString mark = link[u"textmark"].toString().remove(QChar(0));
        // Both spellings lead to the same cell, so a sheet name is accepted with or without quotes
        // around it.
        EXPECT_TRUE(mark == names[k + 1] + S("!A1") || mark == u'\'' + names[k + 1] + S("'!A1"))
            << mark.toStdString();
    }
    run.expectOfficesEnded();
}

namespace {

// The "-" makes pdftotext write to its standard output. If the tool is not installed, the wait
// fails and the test with it; the text returned is then empty.
QString PdfText(const QString& pdf) {
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    EXPECT_TRUE(text.waitForFinished(30000));
    return QString::fromUtf8(text.readAllStandardOutput());
}

}  // namespace

TEST(LibreOfficeOutput, AllAccountsPrintEveryAccountSheetInOneJob) {
    OfficeRun run;
    run.outputOptions.allLedgers = [](int i, ReportTable* t, std::uint8_t* result, QString*) {
        for (int c = 0; c < 6; ++c) {
            t->addColumn(QString::number(c), ReportTable::Align::Left);
        }
        // The balances come out as 111, 222 and 333, one for each account, so finding all three in
        // the printed text shows that no account's sheet was left out of the job.
        t->appendRow(
            {S("2024/05/01"), S("売上"), S(""), S("10"), S(""), QString::number((i + 1) * 111)});
        *result = 1;
        return true;
    };
    const QString pdf = run.out.filePath(S("all.pdf"));
    // With pdfPath set, the print goes to this file, so the test can read back what would be on
    // paper.
    run.outputOptions.printTarget.pdfPath = pdf;
    run.outputOptions.printTarget.jobName = S("総勘定元帳 a/b");
    ASSERT_TRUE(run.output(4, 0, QString())) << run.errors.join(u'\n').toStdString();
    // The job carries the report's name (a PDF has it as its title).
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_TRUE(info.waitForFinished(30000));
    // The slash in the job name is replaced by an underscore: "a/b" is found as "a_b".
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(S("総勘定元帳 a_b")));
    const QString printed = PdfText(pdf);
    // The account names are spread over their cells: find the codes.
    for (const char* code : {"0101", "0102", "0801"}) {
        EXPECT_TRUE(printed.contains(S(code))) << code << "\n" << printed.toStdString();
    }
    for (const char* balance : {"111", "222", "333"}) {
        EXPECT_TRUE(printed.contains(S(balance))) << balance;
    }
    EXPECT_FALSE(printed.contains(S("目次"))) << printed.toStdString();
    run.expectOfficesEnded();
}

TEST(LibreOfficeOutput, DamagedTemplateIsAnError) {
    // Makes a damaged copy of a real template in dir, under the same name. Cut to its first third,
    // the file still begins like a workbook; the other sort of damage is a file that never was
    // one.
    const auto copyDamaged = [](const QString& dir, const char* name, bool truncate) {
        QFile good(QStringLiteral(TORIVO_TEMPLATE_DIR "/") + S(name));
        EXPECT_TRUE(good.open(QIODevice::ReadOnly));
        const QByteArray bytes = good.readAll();
        QFile bad(dir + u'/' + S(name));
        EXPECT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write(truncate ? bytes.left(bytes.size() / 3) : QByteArray("just some text\n"));
    };
    // Each kind must be paired with the template that report opens; with another file damaged, the
    // run would complain of a missing template instead.
    struct Case {
        const char* file;
        bool truncate;
        std::uint8_t kind;
    } cases[] = {{"bsfile.xls", false, 2}, {"siwake.xls", true, 3}, {"trvoprintfile.xls", true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        OfficeRun run;
        copyDamaged(run.out.path(), c.file, c.truncate);
        // Replaces the list of template folders, so the good templates cannot be found and used in
        // place of the damaged one.
        run.outputOptions.templateFolders = {run.out.path()};
        run.table = Table({{S("2004/01/10"), S("現金"), S("1"), S("売上"), S("1"), S("")}});
        const QString target = run.out.filePath(S("out.xls"));
        EXPECT_FALSE(run.output(c.kind, 1, target));
        ASSERT_EQ(run.errors.size(), 1);
        EXPECT_TRUE(run.errors[0].contains(S("ひな形ファイルが壊れています。")))
            << run.errors[0].toStdString();
        EXPECT_FALSE(QFile::exists(target));
        run.expectOfficesEnded();
    }
}

TEST(LibreOfficeOutput, SavesByExtensionAndReplacesAnExistingFile) {
    OfficeRun run;
    run.table = Table({{S("2004/01/10"), S("現金"), S("1"), S("売上"), S("1"), S("")}});
    const QString xlsx = run.out.filePath(S("j.xlsx"));
    const QString ods = run.out.filePath(S("j.ods"));
    // An extension that names no workbook format is saved as .xls, which the first bytes checked
    // below tell apart from the ZIP signature "PK" of the other two. This file also exists
    // beforehand, so it covers replacing old contents.
    const QString xls = run.out.filePath(S("j.txt"));
    QFile old(xls);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old contents");
    old.close();
    // What a crashed save of j.xlsx left (its process is gone), and what one
    // still running (this one) writes: only the first is cleared away.
    const pid_t gone = ::fork();
    // The child leaves through _exit, without running the test program's own exit handlers. It
    // must then be waited for: until that is done its id still counts as a running process, and
    // the file named after it would rightly be kept.
    if (gone == 0) {
        ::_exit(0);
    }
    ::waitpid(gone, nullptr, 0);
    // A temporary file is named after its target, then the id of the process writing it, then a
    // random part. The id decides whether the file is stale, so the two names here differ in
    // nothing else.
    const QString stale = run.out.filePath(S(".torivo-j.xlsx.%1.0badf00d.tmp").arg(gone));
    const QString live = run.out.filePath(S(".torivo-j.xlsx.%1.0badf00d.tmp").arg(::getpid()));
    for (const QString& t : {stale, live}) {
        QFile f(t);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    for (const QString& path : {xlsx, ods, xls}) {
        ASSERT_TRUE(run.output(3, 1, path)) << run.errors.join(u'\n').toStdString();
    }
    const auto head = [](const QString& path) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.read(4);
    };
    EXPECT_EQ(head(xlsx), QByteArray("PK\x03\x04"));
    EXPECT_EQ(head(ods), QByteArray("PK\x03\x04"));
    EXPECT_EQ(head(xls), QByteArray("\xD0\xCF\x11\xE0"));
    EXPECT_EQ(ReadSheets(xls)[0].toObject()[u"name"].toString(), S("仕訳帳"));
    // The .xlsx has the template's own rows and the one written, not the
    // template's last row stretched to 65,536.
    QProcess rows;
    // An .xlsx is a ZIP archive, so the row elements are counted directly in the first sheet's
    // XML. The count must exceed the heading alone and stay below 40.
    rows.start(QStringLiteral("/usr/bin/python3"),
               {S("-c"),
                S("import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
                  "print(z.read('xl/worksheets/sheet1.xml').count(b'<row '))"),
                xlsx});
    ASSERT_TRUE(rows.waitForFinished(30000));
    const int rowCount = rows.readAllStandardOutput().trimmed().toInt();
    EXPECT_GT(rowCount, 1);
    EXPECT_LT(rowCount, 40);
    // A new workbook gets the permissions of any new file (the umask), not the
    // private ones of the temporary file it was written to.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // The umask can only be read by setting it, so it was set to 0 and put back at once. With a
    // mask of 022 others may read a new file and ReadOther is expected; with 077 the bit must be
    // absent.
    EXPECT_EQ(QFileInfo(xlsx).permissions() & QFileDevice::ReadOther,
              (mask & S_IROTH) ? QFileDevice::Permissions() : QFileDevice::ReadOther);
    // Nothing of the save is left beside the files.
    EXPECT_FALSE(QFile::exists(stale));
    EXPECT_TRUE(QFile::remove(live));
    // Temporary files start with a dot, so hidden files are counted too. The three left are the
    // workbooks; the cache is a folder and does not count, and the live temporary file was removed
    // just before.
    EXPECT_EQ(QDir(run.out.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
    run.expectOfficesEnded();
}

// The profile the office's first start makes is kept for later starts; one
// damaged in the cache costs a restart, never the output.
TEST(LibreOfficeOutput, LaterOfficesStartFromTheKeptProfileAndSurviveItsDamage) {
    OfficeRun run;
    run.table = Table({{S("2004/01/10"), S("現金"), S("1"), S("売上"), S("1"), S("")}});
    const QString first = run.out.filePath(S("first.xls"));
    ASSERT_TRUE(run.output(3, 1, first)) << run.errors.join(u'\n').toStdString();
    // The same cache folder the OfficeRun constructor set, so the profile found here can only come
    // from this run's first office.
    const QDir kept(run.out.filePath(S("cache/torivo/office-profile")));
    const QStringList profiles = kept.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(profiles.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(kept.filePath(profiles[0] + S("/user/extensions"))));

    QDirIterator files(kept.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    int damaged = 0;
    while (files.hasNext()) {
        QFile f(files.next());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The literal is in two parts because a hex escape takes every hex digit that follows:
        // written as one, the "da" of "damaged" would become part of the \x01.
        f.write(
            "\x01"
            "damaged<");
        ++damaged;
    }
    // Makes sure there was a profile to damage; an empty folder would let the rest pass without
    // testing anything.
    EXPECT_GT(damaged, 3);
    const QString second = run.out.filePath(S("second.xls"));
    ASSERT_TRUE(run.output(3, 1, second)) << run.errors.join(u'\n').toStdString();
    EXPECT_EQ(ReadSheets(second)[0].toObject()[u"name"].toString(), S("仕訳帳"));
    // The damaged one was replaced by the fresh start's.
    QFile settings(kept.filePath(profiles[0] + S("/user/registrymodifications.xcu")));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    // The damage began with the byte 1, so a file starting with an XML declaration under the same
    // profile name must have been written anew.
    EXPECT_TRUE(settings.readAll().startsWith("<?xml"));
    run.expectOfficesEnded();
}

TEST(LibreOfficeOutput, PrintsTheFilledSheetToAFile) {
    OfficeRun run;
    run.table = Table({{S("2004/01/10"), S("売上"), S("x"), S("1,000"), S(""), S("1,000")}});
    const QString pdf = run.out.filePath(S("printed.pdf"));
    run.outputOptions.printTarget.pdfPath = pdf;
    ASSERT_TRUE(run.output(0, 0, QString())) << run.errors.join(u'\n').toStdString();
    // The closing message is the one for a printer even when the job goes to a file.
    EXPECT_EQ(run.progress.details.last(), S("印刷データをプリンタに送信しました。"));
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    ASSERT_TRUE(bytes.startsWith("%PDF")) << bytes.left(20).toStdString();
    // Only the filled ledger sheet is printed, not the contents sheet.
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains(S("総勘定元帳"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(S("1,000"))) << printed.toStdString();
    EXPECT_FALSE(printed.contains(S("目次"))) << printed.toStdString();
    run.expectOfficesEnded();
}

TEST(LibreOfficeOutput, TheLedgerHeadingPrintsEveryAccountNameWhole) {
    // The longest names the 15-byte limit allows, in full-width and half-width.
    for (const QString& name : {S("繰越利益剰余金"), S("ABCDEFGHIJKLMNO"), S("減価償却累計額X")}) {
        OfficeRun run;
        // The account must be in the book before the run, since the request finds it by name. At
        // two bytes for a full-width character, the first name takes 14 bytes, and the other two,
        // fifteen half-width letters and seven full-width characters plus an X, take all 15.
        run.book.accounts.push_back(Account{name, S("資産"), S("流動資産"), {}, S("0199"), {}});
        run.target = name;
        run.table = Table({{S("2004/01/10"), S("売上"), S("x"), S("1,000"), S(""), S("1,000")}});
        const QString pdf = run.out.filePath(S("printed.pdf"));
        run.outputOptions.printTarget.pdfPath = pdf;
        ASSERT_TRUE(run.output(0, 0, QString())) << run.errors.join(u'\n').toStdString();
        QProcess text;
        // With -layout the text keeps its place on the page, so the letters of a name spread over
        // its cell stay together on one line.
        text.start(QStringLiteral("pdftotext"),
                   {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        ASSERT_TRUE(text.waitForFinished(30000));
        QString printed = QString::fromUtf8(text.readAllStandardOutput());
        // None of the three names contains a blank, so removing them all only joins the letters
        // again.
        printed.removeIf([](QChar c) { return c == u' '; });  // spread over the cell
        EXPECT_TRUE(printed.contains(name)) << name.toStdString() << ": " << printed.toStdString();
    }
}

TEST(LibreOfficeBackend, KeptCellsKeepWhatTheSheetHolds) {
    auto app = CreateLibreOfficeApp();
    Workbook& workbook = app->openTemplate(QStringLiteral(TORIVO_TEMPLATE_DIR "/plfile.xls"));
    auto sheet = workbook.sheet(1);
    sheet->setValue(7, 2, CellValue::Text(S("template")));
    // A block of two rows and three columns from row 6, column 1, so its second row falls on row
    // 7. The Keep in the middle must leave "template" in (7, 2) and leave (6, 2) empty, while the
    // cells on both sides are written.
    sheet->setValues(6, 1,
                     {{CellValue::Number(1), CellValue::Keep(), CellValue::Text(S("a"))},
                      {CellValue::Number(2), CellValue::Keep(), CellValue::Text(S("b"))}});
    EXPECT_EQ(sheet->value(7, 2), CellValue::Text(S("template")));
    EXPECT_EQ(sheet->value(7, 1), CellValue::Number(2));
    EXPECT_EQ(sheet->value(7, 3), CellValue::Text(S("b")));
    EXPECT_TRUE(sheet->value(6, 2).isEmpty());
    // A name the spreadsheet application refuses leaves the sheet as it was.
    EXPECT_THROW(sheet->setName(S("a/b")), SpreadsheetError);
    EXPECT_EQ(sheet->name(), S("損益計算書"));
    // Copies of a sheet whose name fills the 31 characters, and copies of
    // those copies, get names of their own.
    const QString longName = S("1234567890123456789012345678901");
    // The name already has all 31 characters, so a copy cannot get a name of its own by adding
    // something at the end; part of the old name has to give way.
    sheet->setName(longName);
    workbook.copySheetAfter(*sheet, *sheet);
    workbook.copySheetAfter(*workbook.sheet(2), *workbook.sheet(2));
    QStringList names = workbook.sheetNames();
    ASSERT_EQ(names.size(), 3);
    EXPECT_EQ(names[0], longName);
    for (const QString& name : names) {
        EXPECT_LE(name.size(), 31) << name.toStdString();
    }
    // removeDuplicates returns how many entries it dropped, so 0 means all three names differ.
    EXPECT_EQ(names.removeDuplicates(), 0);
    app->quit();
    // The sheet object outlives the office here. Using it must raise the usual error and not hang
    // or crash.
    EXPECT_THROW(sheet->value(1, 1), SpreadsheetError);
}

TEST(LibreOfficeOutput, FailuresEndTheOfficeAndNameTheCause) {
    {  // a missing template: no office is left (none needs to start)
        // The only template folder is the run's own, which holds no template.
        OfficeRun run;
        run.outputOptions.templateFolders = {run.out.path()};
        EXPECT_FALSE(run.output(1, 1, run.out.filePath(S("x.xls"))));
        ASSERT_EQ(run.errors.size(), 1);
        EXPECT_TRUE(run.errors[0].contains(S("ひな形ファイル「plfile.xls」が見つかりません。")));
        EXPECT_TRUE(run.progress.okEnabled);
        run.expectOfficesEnded();
    }
    {  // the office killed while the sheet is written
        OfficeRun run;
        run.table = Table({{S("2004/01/10"), S("現金"), S("1"), S("売上"), S("1"), S("")}});
        // Called with each progress text while output() runs, so the office is struck exactly when
        // writing begins. The check for an empty list keeps back() valid if the text comes before
        // any office has started.
        run.progress.onDetail = [&](const QString& text) {
            if (text == S("Excelファイルに書き込み中") && !run.offices.empty()) {
                ::kill(run.offices.back(), SIGKILL);
            }
        };
        EXPECT_FALSE(run.output(3, 1, run.out.filePath(S("x.xls"))));
        ASSERT_EQ(run.errors.size(), 1);
        EXPECT_TRUE(run.errors[0].contains(S("LibreOfficeが処理の途中で終了しました。")))
            << run.errors[0].toStdString();
        EXPECT_TRUE(run.progress.okEnabled);
        EXPECT_FALSE(QFile::exists(run.out.filePath(S("x.xls"))));
        // Exactly one start: an office that dies in the middle of the work is not replaced by a
        // second one.
        ASSERT_EQ(run.offices.size(), 1u);
        run.expectOfficesEnded();
    }
    {  // a hung office: the watchdog ends it
        OfficeRun run;
        // Shortens the time one call may take, so the test need not wait long. The number comes
        // back in the message, which must say 3 seconds.
        run.options.callSeconds = 3;
        run.table = Table({{S("2004/01/10"), S("現金"), S("1"), S("売上"), S("1"), S("")}});
        run.progress.onDetail = [&](const QString& text) {
            if (text == S("Excelファイルに書き込み中") && !run.offices.empty()) {
                ::kill(run.offices.back(), SIGSTOP);
            }
        };
        EXPECT_FALSE(run.output(3, 1, run.out.filePath(S("x.xls"))));
        ASSERT_EQ(run.errors.size(), 1);
        EXPECT_TRUE(run.errors[0].contains(S("3秒以上応答しなかった")))
            << run.errors[0].toStdString();
        // A stopped process still exists, so this passes only if the office was really ended and
        // not merely given up on.
        run.expectOfficesEnded();
    }
}

// ---- torivo-report --xls, the whole program from outside

namespace {

// The soffice.bin children of `parent` (from /proc).
std::vector<pid_t> OfficeChildren(pid_t parent) {
    std::vector<pid_t> found;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool numeric = false;
        // Entries of /proc that are not numbers, such as "self", fail the conversion and are
        // skipped.
        const pid_t pid = pid_t(entry.toInt(&numeric));
        if (!numeric) {
            continue;
        }
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        // A process may end between the listing and this open, which is no error here.
        if (!stat.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QByteArray line = stat.readAll();
        // The program name stands in parentheses and may itself contain blanks or a ")", so the
        // split starts after the last one. From "1234 (soffice.bin) S 1200 ..." the fields are
        // "S", the state, and "1200", the parent's id.
        const qsizetype close = line.lastIndexOf(')');
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (line.contains("(soffice.bin)") && fields.size() > 1 &&
            fields[1].toInt() == int(parent)) {
            found.push_back(pid);
        }
    }
    return found;
}

}  // namespace

TEST(TorivoReportXls, WritesEachReportAsAWorkbook) {
    QTemporaryDir dir;
    // firstSheet is null for the .ods and .xlsx cases: for those only the exit code and the file's
    // existence are checked.
    struct Case {
        QStringList args;
        const char* file;
        const char* firstSheet;
    } cases[] = {
        {{S("pl")}, "pl.xls", "損益計算書"},
        // The second time the template comes from the cache, and the office
        // starts while the sheet is filled.
        {{S("pl")}, "pl-again.xls", "損益計算書"},
        {{S("bs")}, "bs.ods", nullptr},
        {{S("journal")}, "journal.xlsx", nullptr},
        {{S("ledger"), S("--all")}, "all.xls", "目次"},
        {{S("ledger"), S("現金")}, "cash.xls", "目次"},
        {{S("trial")}, "trial.xls", "合計残高試算表"},
        {{S("monthly")}, "monthly.xls", "月次推移表"},
    };
    for (const Case& c : cases) {
        const QString out = dir.filePath(S(c.file));
        QStringList args = c.args;
        // The book goes right after the report's name and before its options, as in: ledger, book,
        // --all, --xls, file.
        args.insert(1, QStringLiteral(TORIVO_EXAMPLE_BOOK));
        args << S("--xls") << out;
        QProcess report;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // One cache for all the cases, inside the test's folder. The order of the cases matters:
        // the second income statement finds the template cached by the first.
        env.insert(S("XDG_CACHE_HOME"), dir.filePath(S("cache")));
        report.setProcessEnvironment(env);
        report.start(QStringLiteral(TORIVO_REPORT_EXE), args);
        ASSERT_TRUE(report.waitForFinished(120000));
        EXPECT_EQ(report.exitCode(), 0)
            << c.file << ": " << report.readAllStandardError().toStdString();
        ASSERT_TRUE(QFile::exists(out)) << c.file;
        if (c.firstSheet != nullptr) {
            const QJsonArray sheets = ReadSheets(out);
            ASSERT_FALSE(sheets.isEmpty());
            EXPECT_EQ(sheets[0].toObject()[u"name"].toString(), S(c.firstSheet));
            if (QString::fromUtf8(c.file) == S("pl-again.xls")) {
                // Whether the template came from the office or from the cache must make no
                // difference to the saved sheets.
                EXPECT_EQ(sheets, ReadSheets(dir.filePath(S("pl.xls"))));
            }
            if (c.args.contains(S("monthly"))) {
                // The year's months over the template's heading row, the first in C5.
                const QJsonObject sheet = sheets[0].toObject();
                // Twelve months from April fill columns 3 to 14, so the closing adjustments come
                // in column 15 and the total in 16.
                EXPECT_EQ(Cell(sheet, 5, 3), Text(S("4月")));
                EXPECT_EQ(Cell(sheet, 5, 15), Text(S("決算整理")));
                EXPECT_EQ(Cell(sheet, 5, 16), Text(S("合計")));
                EXPECT_EQ(Cell(sheet, 6, 1), Text(S("売上高")));
            }
            if (c.args.contains(S("--all"))) {
                EXPECT_GT(sheets.size(), 10);
                EXPECT_EQ(sheets[1].toObject()[u"name"].toString(), S("現金"));
            }
        }
    }
    // A folder that does not exist: exit code 1 and the cause on stderr.
    QProcess report;
    report.start(QStringLiteral(TORIVO_REPORT_EXE), {S("pl"), QStringLiteral(TORIVO_EXAMPLE_BOOK),
                                                     S("--xls"), S("/nonexistent/pl.xls")});
    ASSERT_TRUE(report.waitForFinished(120000));
    EXPECT_EQ(report.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(report.readAllStandardError()).contains(S("/nonexistent")));
}

TEST(TorivoReportXls, TheOfficeEndsWithTheProgramOnSigterm) {
    QTemporaryDir dir;
    QProcess report;
    report.start(QStringLiteral(TORIVO_REPORT_EXE),
                 {S("ledger"), QStringLiteral(TORIVO_EXAMPLE_BOOK), S("--all"), S("--xls"),
                  dir.filePath(S("all.xls"))});
    ASSERT_TRUE(report.waitForStarted());
    const pid_t program = pid_t(report.processId());
    std::vector<pid_t> offices;
    // Looks every 25 ms, at most 400 times, which gives the program about 10 seconds to start its
    // office.
    for (int k = 0; k < 400 && offices.empty(); ++k) {
        offices = OfficeChildren(program);
        QThread::msleep(25);
    }
    ASSERT_FALSE(offices.empty()) << "no office was started";
    // The office keeps its own temporary files in our work folder, so they go
    // with it whatever ends the program.
    QFile environ(QStringLiteral("/proc/%1/environ").arg(offices[0]));
    ASSERT_TRUE(environ.open(QIODevice::ReadOnly));
    // The entries in environ are separated by NUL bytes. Only the start of the TMPDIR entry is
    // compared, up to the program's id, because the rest of the folder's name is not known here.
    const QByteArrayList variables = environ.readAll().split('\0');
    const QByteArray ownTemp = QFile::encodeName(
        QStringLiteral("TMPDIR=%1/torivo-office-%2-").arg(QDir::tempPath()).arg(program));
    EXPECT_TRUE(std::any_of(variables.begin(), variables.end(),
                            [&](const QByteArray& v) { return v.startsWith(ownTemp); }));
    ::kill(program, SIGTERM);
    ASSERT_TRUE(report.waitForFinished(30000));
    // The office may end a little after the program does, so it is given up to about 5 seconds
    // more.
    for (int k = 0; k < 200 && !ProcessGone(offices[0]); ++k) {
        QThread::msleep(25);  // the office is not our child: nothing to reap here
    }
    EXPECT_TRUE(ProcessGone(offices[0]));

    // Its profile, documents and the office's pipe are left behind by the
    // signal; the next office start removes them.
    QStringList left;
    // The paths are collected before the next office starts, and by the ended program's id, so the
    // new office's own folder is not among those that must disappear.
    for (const QString& entry :
         QDir(QDir::tempPath())
             .entryList({QStringLiteral("torivo-office-%1-*").arg(program)}, QDir::Dirs)) {
        left.append(QDir::tempPath() + u'/' + entry);
    }
    // The pipe is a socket, which QDir lists only when asked for system files.
    for (const QString& entry : QDir(S("/tmp")).entryList(
             {QStringLiteral("OSL_PIPE_%1_torivo-%2-*").arg(::getuid()).arg(program)},
             QDir::System)) {
        left.append(S("/tmp/") + entry);
    }
    auto app = CreateLibreOfficeApp();
    app->openTemplate(QStringLiteral(TORIVO_TEMPLATE_DIR "/plfile.xls"));
    app->quit();
    for (const QString& path : left) {
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    }
}

// A process id that has ended.
pid_t EndedProcess() {
    const pid_t child = fork();
    if (child == 0) {
        _exit(0);
    }
    int status = 0;
    // Without this wait the ended child would still exist as a process, and cleanup would take its
    // folders for those of a running program.
    waitpid(child, &status, 0);
    return child;
}

TEST(LibreOfficeBackend, StaleCleanupRemovesOnlyOurOwnFoldersAndFollowsNoLink) {
    // What a program that ended left, as a shared temporary folder may hold
    // it: a name that points into someone's files, a real work folder with a
    // link out of it, and (as root) a folder of another user.
    QTemporaryDir victim;
    // Must survive the cleanup. Two links lead to its folder, one named like a work folder and one
    // inside a real work folder, so a cleanup that follows either would delete it.
    const QString precious = victim.filePath(S("book.trvo"));
    QFile(precious).open(QIODevice::WriteOnly);
    const QString prefix =
        QDir::tempPath() + QStringLiteral("/torivo-office-%1-").arg(EndedProcess());
    const QString link = prefix + S("link");
    const QString work = prefix + S("work");
    const QString foreign = prefix + S("foreign");
    ASSERT_TRUE(QFile::link(victim.path(), link));
    ASSERT_TRUE(QDir().mkpath(work + S("/lu1234abcd.tmp")));
    QFile(work + S("/workbook.fods")).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(victim.path(), work + S("/escape")));
    const bool root = ::getuid() == 0;
    if (root) {
        ASSERT_TRUE(QDir().mkpath(foreign));
        QFile(foreign + S("/theirs")).open(QIODevice::WriteOnly);
        // The folder's name carries the same ended process id as the others, so only its owner can
        // keep it from being removed.
        ASSERT_EQ(::chown(QFile::encodeName(foreign + S("/theirs")).constData(), 65534, 65534), 0);
        ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
    }

    auto app = CreateLibreOfficeApp();
    app->openTemplate(QStringLiteral(TORIVO_TEMPLATE_DIR "/plfile.xls"));
    app->quit();

    EXPECT_TRUE(QFile::exists(precious)) << "a link was followed";
    // The link itself must go, as it bears the name of a stale work folder; only what it points to
    // has to stay.
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(work));
    if (root) {
        EXPECT_TRUE(QFile::exists(foreign + S("/theirs"))) << "another user's folder was emptied";
        ::unlink(QFile::encodeName(foreign + S("/theirs")).constData());
        ::rmdir(QFile::encodeName(foreign).constData());
    } else {
        // By now all the other checks have run; the skip only records that the part about another
        // user's folder was not tested.
        GTEST_SKIP() << "a folder of another user needs root to be made";
    }
}
