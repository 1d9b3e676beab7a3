/*
 * Drives the output paths, from torivo-report's options to the window's print and chart routes,
 * against targets built in a fresh temporary folder. SpecialTargets() supplies both the node and
 * the refusal expected for it; a test makes one, takes snapshots with NodeAt and Entries, runs the
 * output, then compares message, node and listing. The exact message shows the refusal had the
 * right reason, the snapshots that nothing was replaced or left over. Other tests use links to
 * regular files and a job that fails part-way, where the file's bytes count. The window tests
 * share a printer and scripted prompts, so set-up must come before each call.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QTemporaryDir>

#include <cstring>
#include <functional>

#include "book/book.h"
#include "cli/pdf_cli_output.h"
#include "cli/png_cli_output.h"
#include "cli/report_cli.h"
#include "gui/reports/print_target.h"
#include "gui/reports/report_output.h"
#include "ledger/report_table.h"
#include "reports/chart/trend_chart.h"
#include "reports/print/page_device.h"
#include "reports/print/printed_reports.h"
#include "reports/spreadsheet/spreadsheet.h"
#include "support/cli_run.h"
#include "support/fake_prompts.h"

// PDFs and workbooks are never written in place of what is no regular file
// (a device, a named pipe, a socket, a folder), on the command line or from
// the window; a link to a file is written through. Special files are our own
// in a temporary folder: never the system's devices.
namespace {

// TORIVO_FIXTURE_DIR has to be a string literal, since it is joined to the file name at compile
// time.
const QString kSmall = QStringLiteral(TORIVO_FIXTURE_DIR "/small.trvo");

// The name in the folder is created by bind and outlives the descriptor, so the socket can be
// closed here and still be met as a target afterwards.
bool MakeSocket(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    // One byte less than the array is copied at most; as the structure was zeroed, the last byte
    // stays the terminator.
    std::strncpy(address.sun_path, name.constData(), sizeof address.sun_path - 1);
    // A failed socket() short-circuits the bind, and the result is kept so that the descriptor can
    // be closed before returning.
    const bool bound =
        fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0) {
        ::close(fd);
    }
    return bound;
}

// The kind and identity of a name, links not followed: what must not change.
struct Node {
    // Holds the file type as well as the permission bits, so a pipe turned into a regular file
    // shows up even if the inode number were used again.
    mode_t mode = 0;
    // A new file renamed over the target brings its own inode, which is how a replacement of the
    // same type is noticed.
    ino_t inode = 0;
    // Filled from st_rdev, the device a node stands for, not st_dev, the file system it lies on.
    dev_t device = 0;
    friend bool operator==(const Node&, const Node&) = default;
};
Node NodeAt(const QString& path) {
    // Zeroed first, so a name that is not there gives an all-zero Node; the callers make sure the
    // target was created before they take the first snapshot.
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return {st.st_mode, st.st_ino, st.st_rdev};
}

// QDir leaves out pipes, sockets and devices without the System flag, and dot-files without
// Hidden; a stray temporary file could otherwise go unseen. The default order is by name, so the
// result can be compared with a fixed list.
QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

struct SpecialTarget {
    const char* what;
    const char* name;  // in the folder
    // Returns false if the node could not be made; the tests assert on it, so a refusal is never
    // checked against a missing target.
    std::function<bool(const QString& folder)> make;
    const char* refusal;  // %1 the name, %2 the folder
};

// The lambdas copy fifo instead of referring to it, because they are called after this function
// has returned. A character device is not in the list, as making one needs privileges an ordinary
// run lacks.
std::vector<SpecialTarget> SpecialTargets() {
    const auto fifo = [](const QString& at) {
        return ::mkfifo(QFile::encodeName(at).constData(), 0600) == 0;
    };
    return {
        {"named pipe", "out.pdf", [=](const QString& d) { return fifo(d + u"/out.pdf"_qs); },
         "「%1」は名前付きパイプのため保存できません。"},
        {"folder", "out.pdf", [](const QString& d) { return QDir(d).mkdir(u"out.pdf"_qs); },
         "「%1」はフォルダのため保存できません。"},
        {"socket", "out.pdf", [](const QString& d) { return MakeSocket(d + u"/out.pdf"_qs); },
         "「%1」はソケットのため保存できません。"},
        {"link to a named pipe", "link.pdf",
         [=](const QString& d) {
             // The pipe is made first, then the symbolic link to it. With the folder /tmp/x the
             // refusal names 「/tmp/x/link.pdf」 and, as the link's end, 「/tmp/x/pipe」.
             return fifo(d + u"/pipe"_qs) && QFile::link(d + u"/pipe"_qs, d + u"/link.pdf"_qs);
         },
         "「%1」（リンク先「%2/pipe」）は名前付きパイプのため保存できません。"},
    };
}

// The PDF option must be registered before RunCli parses the arguments; --xls is used with no
// registration here.
CliRun RunOutput(const QString& option, const QString& target) {
    AddCliOutputOption(PdfCliOutputOption());
    return RunCli({u"journal"_qs, kSmall, option, target});
}

TEST(SpecialOutputTargets, TorivoReportRefusesThemForPdfAndWorkbooks) {
    for (const SpecialTarget& t : SpecialTargets()) {
        for (const QString& option : {u"--pdf"_qs, u"--xls"_qs}) {
            SCOPED_TRACE(std::string(t.what) + " " + option.toStdString());
            QTemporaryDir dir;
            ASSERT_TRUE(t.make(dir.path()));
            const QString target = dir.filePath(QString::fromLatin1(t.name));
            const Node before = NodeAt(target);
            const QStringList entries = Entries(dir.path());
            const CliRun run = RunOutput(option, target);
            EXPECT_EQ(run.code, kCliBookError);
            // The whole error text is compared, so an extra line would fail too. Only the link's
            // refusal contains %2; for the others the second replace changes nothing.
            EXPECT_EQ(run.err, u"torivo-report: "_qs +
                                   QString::fromUtf8(t.refusal)
                                       .replace(u"%1"_qs, target)
                                       .replace(u"%2"_qs, dir.path()) +
                                   u"\n"_qs);
            EXPECT_EQ(NodeAt(target), before);
            EXPECT_EQ(Entries(dir.path()), entries);  // nothing beside it either
        }
    }
}

TEST(SpecialOutputTargets, APdfGoesThroughALinkToItsFile) {
    QTemporaryDir dir;
    const QString file = dir.filePath(u"real.pdf"_qs);
    const QString link = dir.filePath(u"link.pdf"_qs);
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
    old.close();
    ASSERT_TRUE(QFile::link(file, link));
    const CliRun run = RunOutput(u"--pdf"_qs, link);
    ASSERT_EQ(run.code, kCliOk) << run.err.toStdString();
    // A writer that renamed its result onto the link's own name would have turned the link into a
    // regular file.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The file held "old" before, so the PDF signature proves that new content arrived at the
    // link's end.
    EXPECT_EQ(written.read(5), QByteArray("%PDF-"));
    EXPECT_EQ(Entries(dir.path()), QStringList({u"link.pdf"_qs, u"real.pdf"_qs}));
}

// The workbook writer every save goes through (the window's Excel保存 too).
TEST(SpecialOutputTargets, TheWorkbookWriterRefusesThemBeforeWriting) {
    for (const SpecialTarget& t : SpecialTargets()) {
        SCOPED_TRACE(t.what);
        QTemporaryDir dir;
        ASSERT_TRUE(t.make(dir.path()));
        const QString target = dir.filePath(QString::fromLatin1(t.name));
        const Node before = NodeAt(target);
        const QStringList entries = Entries(dir.path());
        bool wrote = false;
        QString error;
        try {
            // The callback stands in for the real writing. It only raises the flag, so a refusal
            // that came after the callback had run would be caught.
            ReplaceFileWith(target, [&](const QString&) { wrote = true; });
        } catch (const SpreadsheetError& e) {
            // If no SpreadsheetError is thrown, error keeps its initial value and the comparison
            // with the refusal fails.
            error = e.message();
        }
        EXPECT_FALSE(wrote);
        EXPECT_EQ(
            error,
            QString::fromUtf8(t.refusal).replace(u"%1"_qs, target).replace(u"%2"_qs, dir.path()));
        EXPECT_EQ(NodeAt(target), before);
        EXPECT_EQ(Entries(dir.path()), entries);
    }
}

// The chart's PNG (the window's 画像として保存 and --png both write through
// it): refused like a PDF, written whole through a link, nothing left beside.
TEST(SpecialOutputTargets, TheChartImageRefusesThemAndGoesThroughALink) {
    // Two months, so each list has two values. Profit agrees with the other rows: 1000 - 300 = 700
    // in the first month, and 500 with no costs in the second.
    TrendSeries series;
    series.months = {u"4月"_qs, u"5月"_qs};
    series.revenue = {*Currency::FromUnits(1000), *Currency::FromUnits(500)};
    series.costs = {*Currency::FromUnits(300), Currency()};
    series.taxes = {Currency(), Currency()};
    series.profit = {*Currency::FromUnits(700), *Currency::FromUnits(500)};
    for (const SpecialTarget& t : SpecialTargets()) {
        SCOPED_TRACE(t.what);
        QTemporaryDir dir;
        ASSERT_TRUE(t.make(dir.path()));
        const QString target = dir.filePath(QString::fromLatin1(t.name));
        const Node before = NodeAt(target);
        const QStringList entries = Entries(dir.path());
        const QString refusal =
            QString::fromUtf8(t.refusal).replace(u"%1"_qs, target).replace(u"%2"_qs, dir.path());
        // The writer returns its message instead of throwing. The same target is then tried
        // through --png, so one pair of snapshots covers both attempts.
        EXPECT_EQ(WriteTrendChartPng(series, QString(), false, target, QSize(200, 100)), refusal);
        AddCliOutputOption(PngCliOutputOption());
        const CliRun run = RunCli({u"monthly"_qs, kSmall, u"--png"_qs, target});
        EXPECT_EQ(run.code, kCliBookError);
        EXPECT_EQ(run.err, u"torivo-report: "_qs + refusal + u"\n"_qs);
        EXPECT_EQ(NodeAt(target), before);
        EXPECT_EQ(Entries(dir.path()), entries);
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(u"real.png"_qs);
    const QString link = dir.filePath(u"link.png"_qs);
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
    old.close();
    // Narrower than the mode a new file usually gets, so the check below can tell a kept mode from
    // a default one.
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(file, link));
    ASSERT_EQ(WriteTrendChartPng(series, QString(), false, link, QSize(200, 100)), u""_qs);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    // An image that cannot be decoded has size 0 x 0, so this shows a readable PNG of the
    // requested size as well as the right file.
    EXPECT_EQ(QImage(file).size(), QSize(200, 100));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);  // the file's own, as for a book
    EXPECT_EQ(Entries(dir.path()), QStringList({u"link.png"_qs, u"real.png"_qs}));
}

// A device node of our own beside the outputs (never one of the system's).
TEST(SpecialOutputTargets, ADeviceIsNeverReplaced) {
    QTemporaryDir dir;
    const QString device = dir.filePath(u"null.pdf"_qs);
    // Without the privilege the test ends here as skipped, not failed.
    if (::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
        GTEST_SKIP() << "making a device node needs the superuser";
    }
    const Node before = NodeAt(device);
    for (const QString& option : {u"--pdf"_qs, u"--xls"_qs}) {
        const CliRun run = RunOutput(option, device);
        EXPECT_EQ(run.code, kCliBookError);
        EXPECT_EQ(run.err,
                  u"torivo-report: 「%1」はデバイスのため保存できません。\n"_qs.arg(device));
        EXPECT_EQ(NodeAt(device), before);
    }
    EXPECT_EQ(Entries(dir.path()), QStringList{u"null.pdf"_qs});
}

// The window: a printed report and a spreadsheet print (or chart) into a PDF
// named in the save dialog or chosen in the printer set-up.
class SpecialOutputTargetsInTheWindow : public ::testing::Test {
  protected:
    // The smallest journal that prints: a company name, one column and one row. The column is
    // added before the row that fills it.
    SpecialOutputTargetsInTheWindow() {
        book.company.companyName = u"株式会社見本"_qs;
        table.addColumn(u"日付"_qs, ReportTable::Align::Left);
        table.appendRow({u"2024/04/01"_qs});
    }
    // Runs a job that succeeds unless the target is refused. Where it goes depends on the
    // printer's current set-up and the queued prompts, so both must be arranged before the call.
    PrintOutcome print() {
        return RunPrintJob(printer, prompts,
                           [this](PageDevice& device) { return PrintJournal(device, book, table); },
                           {u"仕訳帳.pdf"_qs, QStringList()});  // never a real printer from a test
    }
    Book book;
    ReportTable table;
    // One printer serves a whole test, so its format and file name carry over from one call to the
    // next until they are set again.
    QPrinter printer{QPrinter::HighResolution};
    FakePrompts prompts;
};

TEST_F(SpecialOutputTargetsInTheWindow, AreRefusedWithTheirNameAndLeftAsTheyWere) {
    for (const SpecialTarget& t : SpecialTargets()) {
        SCOPED_TRACE(t.what);
        QTemporaryDir dir;
        ASSERT_TRUE(t.make(dir.path()));
        const QString target = dir.filePath(QString::fromLatin1(t.name));
        const QString refusal =
            QString::fromUtf8(t.refusal).replace(u"%1"_qs, target).replace(u"%2"_qs, dir.path());
        const Node before = NodeAt(target);
        const QStringList entries = Entries(dir.path());

        // Printed report, no printer: the file named in the save dialog.
        printer.setOutputFormat(QPrinter::NativeFormat);
        printer.setOutputFileName(QString());
        // Queued before the call because the prompts are answered while print() runs: first the
        // dialog gives the target, then the error is shown.
        prompts.expectSaveFile(target).expectOk(refusal, Prompts::Icon::Error);
        // On this route only success is ruled out; the set-up route below must give Failed
        // exactly.
        EXPECT_NE(print(), PrintOutcome::Printed);
        // Printed report, the printer set up to print into that file.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(target);
        prompts.expectOk(refusal, Prompts::Icon::Error);
        EXPECT_EQ(print(), PrintOutcome::Failed);
        // Spreadsheet print and chart: set up to the file, then named in the dialog.
        prompts.expectOk(refusal, Prompts::Icon::Error);
        // The printer still points at the target from the step before, so no save dialog is
        // expected, and a refusal comes back as no print target.
        EXPECT_FALSE(ChooseSpreadsheetPrintTarget(printer, prompts, u"a.pdf"_qs, QStringList()));
        printer.setOutputFormat(QPrinter::NativeFormat);
        printer.setOutputFileName(QString());
        prompts.expectSaveFile(target).expectOk(refusal, Prompts::Icon::Error);
        EXPECT_FALSE(ChooseSpreadsheetPrintTarget(printer, prompts, u"a.pdf"_qs, QStringList()));

        // Two save dialogs and four errors were queued for this target; one left over would mean a
        // route ended without asking or without telling the user.
        EXPECT_TRUE(prompts.allConsumed());
        EXPECT_EQ(NodeAt(target), before);
        EXPECT_EQ(Entries(dir.path()), entries);
    }
}

// A printed report's PDF is written beside its file and takes its name only
// when whole: a job that fails half-way leaves the file of that name as it
// was (it used to be emptied or removed), and nothing beside it.
TEST_F(SpecialOutputTargetsInTheWindow, AJobThatFailsLeavesTheFileOfThatNameAsItWas) {
    // Draws on a second page before failing, so output is already under way when the failure is
    // reported. Its message is the one the prompt must show.
    const PrintJob failing = [](PageDevice& device) {
        device.setUnitsMillimetres();
        device.setPaperA4();
        device.drawText(20, 20, u"一頁目"_qs);
        device.newPage();
        device.drawText(20, 20, u"二頁目"_qs);
        return PrintResult::Failure(u"用紙の途中で止まりました。"_qs);
    };
    for (const bool setUp : {true, false}) {
        SCOPED_TRACE(setUp ? "the printer set up to the file" : "named in the dialog");
        QTemporaryDir dir;
        const QString file = dir.filePath(u"report.pdf"_qs);
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
        old.close();
        // Called before each of the two jobs: it sets the printer's format and file name together,
        // and a save dialog's answer serves one job only.
        auto route = [&] {
            printer.setOutputFormat(setUp ? QPrinter::PdfFormat : QPrinter::NativeFormat);
            printer.setOutputFileName(setUp ? file : QString());
            if (!setUp) {
                prompts.expectSaveFile(file);
            }
        };
        route();
        prompts.expectOk(u"用紙の途中で止まりました。"_qs, Prompts::Icon::Error);
        EXPECT_EQ(RunPrintJob(printer, prompts, failing, {u"仕訳帳.pdf"_qs, QStringList()}),
                  PrintOutcome::Failed);
        QFile kept(file);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), QByteArray("old"));
        kept.close();
        EXPECT_EQ(Entries(dir.path()), QStringList{u"report.pdf"_qs});
        if (setUp) {
            // Had the job left a temporary name on the printer, the next one would be printed
            // there.
            EXPECT_EQ(printer.outputFileName(), file);  // the set-up stays the user's
        }

        // The same target again with a job that completes: the earlier failure must not stand in
        // its way, and now "old" does give way to a PDF.
        route();
        EXPECT_EQ(print(), PrintOutcome::Printed);
        QFile written(file);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.read(5), QByteArray("%PDF-"));
        EXPECT_EQ(Entries(dir.path()), QStringList{u"report.pdf"_qs});
        EXPECT_TRUE(prompts.allConsumed());
    }
}

TEST_F(SpecialOutputTargetsInTheWindow, ALinkToAFileIsWrittenThrough) {
    QTemporaryDir dir;
    const QString file = dir.filePath(u"real.pdf"_qs);
    const QString link = dir.filePath(u"link.pdf"_qs);
    // Opening for writing is enough to create an empty file; the temporary QFile closes it at the
    // end of the statement.
    QFile(file).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(file, link));
    prompts.expectSaveFile(link);
    EXPECT_EQ(print(), PrintOutcome::Printed);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.read(5), QByteArray("%PDF-"));

    prompts.expectSaveFile(link);
    const std::optional<SpreadsheetPrintTarget> target =
        ChooseSpreadsheetPrintTarget(printer, prompts, u"a.pdf"_qs, QStringList());
    ASSERT_TRUE(target);
    // The chooser hands back the link's end, not the name picked: link.pdf goes in, real.pdf comes
    // out. Whatever then writes to pdfPath meets the file itself and leaves the link alone.
    EXPECT_EQ(target->pdfPath, file);
    EXPECT_TRUE(prompts.allConsumed());
}

}  // namespace
