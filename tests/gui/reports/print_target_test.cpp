#include <gtest/gtest.h>
#include <QFile>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>

#include "book/book.h"
#include "gui/reports/print_target.h"
#include "gui/reports/report_output.h"
#include "ledger/report_request.h"
#include "ledger/report_table.h"
#include "reports/print/printed_ledger.h"
#include "reports/print/printed_reports.h"
#include "support/fake_prompts.h"

namespace {

using Icon = Prompts::Icon;

class PrintTarget : public ::testing::Test {
  protected:
    PrintTarget() {
        book.company.companyName = QStringLiteral("株式会社見本");
        book.accounts = {Account{
            QStringLiteral("現金"), QStringLiteral("資産"), {}, {}, QStringLiteral("101"), {}}};
        table.addColumn(QStringLiteral("日付"), ReportTable::Align::Left);
        table.appendRow({QStringLiteral("2024/04/01")});
    }
    // The job reads `table` when it runs, not when it is made, so rows a test appends first are
    // included.
    PrintJob journalJob() {
        return [this](PageDevice& device) { return PrintJournal(device, book, table); };
    }
    // Never a real printer from a test: the system's list is replaced by none.
    static PrintTargetOptions NoPrinters() { return {QStringLiteral("仕訳帳.pdf"), QStringList()}; }

    QTemporaryDir dir;
    Book book;
    ReportTable table;
    QPrinter printer{QPrinter::HighResolution};
    FakePrompts prompts;
};

TEST_F(PrintTarget, WithoutPrinterAsksForAPdfFile) {
    const QString path = dir.filePath(QStringLiteral("out.pdf"));
    prompts.expectSaveFile(path);
    EXPECT_EQ(RunPrintJob(printer, prompts, journalJob(), NoPrinters()), PrintOutcome::Printed);
    EXPECT_TRUE(prompts.allConsumed());
    ASSERT_EQ(prompts.fileRequests().size(), 1u);
    EXPECT_EQ(prompts.fileRequests()[0].filter, QStringLiteral("PDFファイル(*.pdf)|*.pdf"));
    EXPECT_EQ(prompts.fileRequests()[0].initialName, QStringLiteral("仕訳帳.pdf"));
    EXPECT_TRUE(prompts.fileRequests()[0].confirmOverwrite);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A PDF file starts with the characters %PDF-, so this shows that real output was written, not
    // an empty file.
    EXPECT_TRUE(file.read(5) == "%PDF-");
}

TEST_F(PrintTarget, CancelledFileQuestionStopsSilently) {
    // std::nullopt stands for the user cancelling the file question. That is no error: no message
    // follows and no file is left.
    prompts.expectSaveFile(std::nullopt);
    EXPECT_EQ(RunPrintJob(printer, prompts, journalJob(), NoPrinters()), PrintOutcome::Cancelled);
    EXPECT_TRUE(prompts.allConsumed());
    EXPECT_TRUE(prompts.messages().empty());
    EXPECT_TRUE(dir.isValid() && QDir(dir.path()).isEmpty());
}

TEST_F(PrintTarget, UnusableFileOrUnreadableDataIsAnErrorBox) {
    const QString bad = dir.filePath(QStringLiteral("no/such/dir/out.pdf"));
    prompts.expectSaveFile(bad).expectOk(
        QStringLiteral("PDFファイル「%1」に書き込めませんでした。").arg(bad), Icon::Error);
    EXPECT_EQ(RunPrintJob(printer, prompts, journalJob(), NoPrinters()), PrintOutcome::Failed);

    // Damaged dates are found before anything is drawn: no file question at all.
    table.appendRow({QStringLiteral("2024/02/30")});
    // Rows count from 1 in the message; the fixture's own row is the first, so the damaged one is
    // row 2.
    prompts.expectOk(
        QStringLiteral("2行目の日付「2024/02/30」が読み取れないため、印刷できませんでした。"),
        Icon::Error);
    EXPECT_EQ(RunPrintJob(printer, prompts, journalJob(), NoPrinters()), PrintOutcome::Failed);
    EXPECT_TRUE(prompts.allConsumed());
}

TEST_F(PrintTarget, UnknownLedgerAccountIsToldBeforeAnyFileQuestion) {
    prompts.expectOk(QStringLiteral("勘定科目がありませんでした。"));
    const PrintJob job = [this](PageDevice& device) {
        // The book holds 現金 alone, so 預金 is not found. The callback tells the user, and the
        // outcome is Cancelled rather than Failed.
        return PrintLedger(device, book, table, QStringLiteral("預金"), false,
                           [this](const QString& text) { prompts.inform(text); });
    };
    EXPECT_EQ(RunPrintJob(printer, prompts, job, NoPrinters()), PrintOutcome::Cancelled);
    EXPECT_TRUE(prompts.allConsumed());
}

TEST_F(PrintTarget, PrinterSetUpToAFilePrintsThereWithoutAsking) {
    const QString path = dir.filePath(QStringLiteral("setup.pdf"));
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    EXPECT_EQ(RunPrintJob(printer, prompts, journalJob(), NoPrinters()), PrintOutcome::Printed);
    EXPECT_TRUE(QFile::exists(path));
    // The test did not set this value; the run configures the printer it is given.
    EXPECT_EQ(printer.resolution(), 1440);
    // Laid out from the paper's edge; the job carries the report's title.
    EXPECT_TRUE(printer.fullPage());
    PrintTargetOptions named = NoPrinters();
    named.jobName = PrintJobName(ReportRequest::Ledger, QStringLiteral("現金"));
    EXPECT_EQ(RunPrintJob(printer, prompts, journalJob(), named), PrintOutcome::Printed);
    EXPECT_EQ(printer.docName(), QStringLiteral("総勘定元帳 現金"));
}

// The last chance to stop, after the last page and before the document leaves
// the program: kept back, it leaves no file, to a printer set-up file or not.
TEST_F(PrintTarget, AJobKeptBackAtTheHandOverLeavesNothing) {
    PrintTargetOptions options = NoPrinters();
    int asked = 0;
    options.handOverCheck = [&asked] {
        ++asked;
        return false;
    };
    const QString chosen = dir.filePath(QStringLiteral("chosen.pdf"));
    prompts.expectSaveFile(chosen);
    EXPECT_EQ(RunPrintJob(printer, prompts, journalJob(), options), PrintOutcome::Cancelled);
    EXPECT_FALSE(QFile::exists(chosen));

    const QString setUp = dir.filePath(QStringLiteral("setup.pdf"));
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(setUp);
    EXPECT_EQ(RunPrintJob(printer, prompts, journalJob(), options), PrintOutcome::Cancelled);
    EXPECT_FALSE(QFile::exists(setUp));
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(prompts.allConsumed());
    EXPECT_TRUE(prompts.messages().empty());  // the user's own stop: nothing to tell

    // Handed over: the file is there, and its place is told.
    QStringList told;
    options.handOverCheck = [] { return true; };
    options.onPdfWritten = [&told](const QString& path) { told.append(path); };
    EXPECT_EQ(RunPrintJob(printer, prompts, journalJob(), options), PrintOutcome::Printed);
    EXPECT_TRUE(QFile::exists(setUp));
    EXPECT_EQ(told, QStringList{setUp});
}

// The queue scripts/test-printer.sh sets up on a CUPS server of the test run
// (its socket in TORIVO_TEST_CUPS_SERVER), so that no printer of the machine
// is used and the test finds its own by name.
constexpr auto kTestQueue = "TorivoTestPDF";

class PrintTargetWithQueue : public PrintTarget {
  public:
    // Before the fixture's printer first asks CUPS, which keeps the server it
    // was given for the whole process.
    static void SetUpTestSuite() {
        const QByteArray server = qgetenv("TORIVO_TEST_CUPS_SERVER");
        if (!server.isEmpty()) {
            qputenv("CUPS_SERVER", server);
        }
    }
};

TEST_F(PrintTargetWithQueue, APrinterThatVanishedSinceItWasChosenIsToldNotSwapped) {
    const QString queue = QString::fromLatin1(kTestQueue);
    const QStringList installed = QPrinterInfo::availablePrinterNames();
    if (!installed.contains(queue)) {
        GTEST_SKIP() << "needs the print queue " << kTestQueue
                     << " (scripts/test.sh sets it up as root with cups and cups-pdf)";
    }
    printer.setPrinterName(queue);
    PrintTargetOptions options = NoPrinters();
    options.printerNames = QStringList{QStringLiteral("ANOTHER")};  // the chosen one is gone
    bool ran = false;
    prompts.expectOk(MissingPrinterMessage(queue), Icon::Error);
    EXPECT_EQ(RunPrintJob(
                  printer, prompts,
                  [&](PageDevice&) {
                      ran = true;
                      return PrintResult{};
                  },
                  options),
              PrintOutcome::Failed);
    EXPECT_FALSE(ran);
    EXPECT_EQ(printer.printerName(), queue);
    // The spreadsheet print does not swap it either.
    prompts.expectOk(MissingPrinterMessage(queue), Icon::Error);
    EXPECT_FALSE(ChooseSpreadsheetPrintTarget(printer, prompts, QString(), options.printerNames));
    const auto chosen = ChooseSpreadsheetPrintTarget(printer, prompts, QString(), installed);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->printerName, queue);
}

}  // namespace
