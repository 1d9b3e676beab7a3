#include <gtest/gtest.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <functional>

#include "reports/spreadsheet/all_ledgers_workbook.h"
#include "reports/spreadsheet/libreoffice_app.h"
#include "reports/spreadsheet/memory_workbook.h"
#include "reports/spreadsheet/spreadsheet_output.h"
#include "reports/spreadsheet_test_support.h"
#include "support/scoped_environment.h"

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

Book BookWith(const QStringList& names) {
    Book book;
    book.company.companyName = S("有限会社サンプル");
    book.company.fiscalYear = S("2024年度");
    book.accounts.clear();
    int code = 100;
    for (const QString& name : names) {
        book.accounts.push_back(
            Account{name, S("資産"), S("流動資産"), {}, QString::number(++code), {}});
    }
    return book;
}

void AddLedgerColumns(ReportTable* table) {
    for (const char* h : {"日付", "相手科目", "適用", "借方", "貸方", "残高"}) {
        table->addColumn(S(h), ReportTable::Align::Left);
    }
}

// Accounts listed in `shown` get a one-row ledger whose balance is their
// position; the others are skipped. Checks the sheet invariant on every call.
struct FakeLedgers {
    QStringList shown;
    MemorySpreadsheetApp* app = nullptr;
    const Book* book = nullptr;
    QStringList emptyBalance;  // shown, but with an empty G6
    bool checkNames = true;    // the sheets bear the accounts' own names
    int calls = 0;

    AccountLedgerBuilder builder() {
        return [this](int i, ReportTable* table, std::uint8_t* result, QString*) {
            EXPECT_EQ(table->columnCount(), 0);
            EXPECT_EQ(table->rowCount(), 0);
            // Sheets 2 .. made + 1 are the account sheets so far, made + 2 the blank one.
            const QStringList names = app->workbook()->sheetNames();
            QStringList madeSoFar;
            for (int k = 0; k < i; ++k) {
                if (shown.contains(book->accounts[size_t(k)].name)) {
                    madeSoFar.append(book->accounts[size_t(k)].name);
                }
            }
            if (checkNames) {
                EXPECT_EQ(names.mid(1, madeSoFar.size()), madeSoFar) << "before account " << i;
            }
            EXPECT_EQ(names.size(), madeSoFar.size() + 2) << "before account " << i;
            ++calls;
            const QString& name = book->accounts[size_t(i)].name;
            AddLedgerColumns(table);
            *result = shown.contains(name) ? 1 : 0;
            if (*result == 1) {
                table->appendRow({S("2024/05/01"), S("売上"), S("x"), S("10"), S(""),
                                  emptyBalance.contains(name) ? QString() : QString::number(i)});
            }
            return true;
        };
    }
};

struct AllLedgersRun {
    Book book;
    MemorySpreadsheetApp app;
    RecordingProgress progress;
    ReportTable table;
    FakeLedgers ledgers;

    explicit AllLedgersRun(const QStringList& names, const QStringList& shown)
        : book(BookWith(names)) {
        ledgers.shown = shown;
        ledgers.app = &app;
        ledgers.book = &book;
    }
    MemoryWorkbook& run() {
        Workbook& workbook = app.openTemplate(QStringLiteral("/x/trvoprintfile.xls"));
        std::unique_ptr<Worksheet> current = workbook.sheet(2);
        BuildAllLedgersWorkbook(workbook, current, book, table, ledgers.builder(), progress);
        return *app.workbook();
    }
};

}  // namespace

TEST(BuildAllLedgersWorkbook, OneSheetPerShownAccountWithContentsLinks) {
    AllLedgersRun r({S("現金"), S("当座預金"), S("売掛金"), S("売上")},
                    {S("現金"), S("売掛金"), S("売上")});
    MemoryWorkbook& wb = r.run();

    EXPECT_EQ(wb.sheetNames(), (QStringList{S("目次"), S("現金"), S("売掛金"), S("売上")}));
    EXPECT_EQ(r.ledgers.calls, 4);
    // Each sheet holds its own account's ledger.
    EXPECT_EQ(wb.sheetData(3).value(4, 5), CellValue::Text(S("売掛金")));
    EXPECT_EQ(wb.sheetData(3).value(6, 7), CellValue::Number(2));
    EXPECT_EQ(wb.sheetData(4).value(4, 4), CellValue::Text(S("104")));
    for (int k = 2; k <= 4; ++k) {  // every account sheet has the header formats
        const MemorySheet& sheet = wb.sheetData(k);
        EXPECT_TRUE(sheet.format(4, 1).shrinkToFit && sheet.format(4, 4).shrinkToFit &&
                    sheet.format(5, 1).shrinkToFit)
            << k;
        EXPECT_EQ(sheet.format(4, 5).horizontal, HorizontalAlignment::Distributed) << k;
        EXPECT_EQ(sheet.format(4, 5).vertical, VerticalAlignment::Center) << k;
        EXPECT_TRUE(sheet.format(4, 5).indent) << k;
        EXPECT_EQ(sheet.format(6, 3).horizontal, HorizontalAlignment::Distributed) << k;
    }

    const MemorySheet& contents = wb.sheetData(1);
    EXPECT_EQ(contents.value(1, 1), CellValue::Text(S("有限会社サンプル")));
    ASSERT_EQ(contents.links.size(), 3u);
    const QStringList linked{S("現金"), S("売掛金"), S("売上")};
    for (int k = 0; k < 3; ++k) {
        const MemoryHyperlink& link = contents.links[size_t(k)];
        EXPECT_EQ(link.row, k + 4);
        EXPECT_EQ(link.column, 1);
        EXPECT_TRUE(link.address.isEmpty());
        EXPECT_EQ(link.subAddress, linked[k] + S("!A1"));
        EXPECT_EQ(link.textToDisplay, linked[k]);
    }
    EXPECT_EQ(r.table.columnCount(), 0);
    EXPECT_EQ(r.table.rowCount(), 0);

    EXPECT_EQ(r.progress.maximum, 3);
    EXPECT_EQ(r.progress.values, (QList<int>{0, 1, 2, 3}));
    EXPECT_EQ(r.progress.percents, (QStringList{S("25％進行(1/4)"), S("50％進行(2/4)"),
                                                S("75％進行(3/4)"), S("100％進行(4/4)")}));
    EXPECT_EQ(r.progress.details,
              (QStringList{S("「現金」シート作成中..."), S("「売掛金」シート作成中..."),
                           S("「売上」シート作成中..."), S("ひな型シートの削除中..."),
                           S("目次作成中...")}));
}

TEST(BuildAllLedgersWorkbook, NoAccountShownLeavesOnlyTheContents) {
    AllLedgersRun r({S("現金"), S("売上")}, {});
    MemoryWorkbook& wb = r.run();
    EXPECT_EQ(wb.sheetNames(), QStringList{S("目次")});
    EXPECT_TRUE(wb.sheetData(1).links.empty());
    EXPECT_EQ(wb.sheetData(1).value(1, 1), CellValue::Text(S("有限会社サンプル")));
    EXPECT_EQ(r.progress.percents, (QStringList{S("50％進行(1/2)"), S("100％進行(2/2)")}));
}

TEST(BuildAllLedgersWorkbook, SingleAccountStartsFullAndEndsAtZero) {
    AllLedgersRun r({S("現金")}, {S("現金")});
    r.run();
    EXPECT_EQ(r.progress.maximum, 1);
    EXPECT_EQ(r.progress.values, (QList<int>{1, 0}));
    EXPECT_EQ(r.progress.percents, QStringList{S("100％進行(1/1)")});
}

TEST(BuildAllLedgersWorkbook, NamesNoSheetCanBearAreSubstitutedAndLinked) {
    const QString longName = S("12345678901234567890123456789012");
    const QStringList accounts{S("現金"), S("仮払/立替"), S("Cash"),   S("cash"), S("目次"),
                               longName,  S("a[1]*?:\\"), S("'引用'"), S("A/B"),  S("A_B")};
    AllLedgersRun r(accounts, accounts);
    r.ledgers.checkNames = false;
    MemoryWorkbook& wb = r.run();
    const QStringList expected{S("目次"), S("現金"), S("仮払_立替"), S("Cash"), S("cash (2)"),
                               S("目次 (2)"), longName.left(31), S("a_1_____"), S("_引用_"),
                               // A substitute gives way to an account's own name.
                               S("A_B (2)"), S("A_B")};
    EXPECT_EQ(wb.sheetNames(), expected);
    const MemorySheet& contents = wb.sheetData(1);
    ASSERT_EQ(contents.links.size(), size_t(expected.size() - 1));
    for (int k = 1; k < expected.size(); ++k) {
        EXPECT_EQ(contents.links[size_t(k - 1)].subAddress, expected[k] + S("!A1"));
        EXPECT_EQ(contents.links[size_t(k - 1)].textToDisplay, expected[k]);
        // The sheet still shows the account's own name.
        EXPECT_EQ(wb.sheetData(k + 1).value(4, 5), CellValue::Text(accounts[k - 1]));
    }
    // Made unique also when the cut name meets another.
    EXPECT_EQ(UsableSheetName(longName + S("x"), {longName.left(31)}),
              longName.left(27) + S(" (2)"));
    EXPECT_EQ(UsableSheetName(QString(), {}), S("科目"));
}

TEST(BuildAllLedgersWorkbook, FailedComputationEndsTheRun) {
    {
        Book book = BookWith({S("現金")});
        MemorySpreadsheetApp app;
        RecordingProgress progress;
        ReportTable table;
        Workbook& wb = app.openTemplate(QStringLiteral("/x/trvoprintfile.xls"));
        auto current = wb.sheet(2);
        const AccountLedgerBuilder failing = [](int, ReportTable* t, std::uint8_t*, QString* e) {
            AddLedgerColumns(t);
            *e = S("仕訳帳の3行目の金額「abc」が読み取れません。");
            return false;
        };
        try {
            BuildAllLedgersWorkbook(wb, current, book, table, failing, progress);
            FAIL() << "no error";
        } catch (const SpreadsheetError& e) {
            EXPECT_EQ(e.message(), S("仕訳帳の3行目の金額「abc」が読み取れません。"));
        }
        EXPECT_EQ(table.columnCount(), 0);
    }
}

TEST(PrintLedgerSheets, PrintsAccountSheetsWithAFirstBalanceOnly) {
    AllLedgersRun r({S("現金"), S("預金"), S("売上")}, {S("現金"), S("預金"), S("売上")});
    r.ledgers.emptyBalance = {S("預金")};
    MemoryWorkbook& wb = r.run();
    PrintLedgerSheets(wb, r.progress);
    ASSERT_EQ(wb.printJobs().size(), 1u);
    EXPECT_EQ(wb.printJobs()[0], (std::vector<QString>{S("現金"), S("売上")}));
    EXPECT_EQ(r.progress.details.last(), S("印刷中..."));
}

// ---- the output driver (modes 0 and 1) over the in-memory application

namespace {

// Lends the test's application to the driver, which ends and drops it, so the
// test can look at it afterwards.
class BorrowedApp final : public SpreadsheetApp {
  public:
    explicit BorrowedApp(MemorySpreadsheetApp& app) : app_(app) {}
    void setDisplayAlerts(bool on) override { app_.setDisplayAlerts(on); }
    void setVisible(bool on) override { app_.setVisible(on); }
    void setPrintTarget(const SpreadsheetPrintTarget& t) override { app_.setPrintTarget(t); }
    Workbook& openTemplate(const QString& path) override { return app_.openTemplate(path); }
    void quit() override { app_.quit(); }

  private:
    MemorySpreadsheetApp& app_;
};

struct DriverRun {
    QTemporaryDir templates;
    Book book = BookWith({S("現金"), S("売上")});
    ReportTable table;
    RecordingProgress progress;
    MemorySpreadsheetApp app;
    QStringList errors;
    int focusCalls = 0;
    SpreadsheetOutputOptions options;

    DriverRun() {
        for (const char* name : {"trvoprintfile.xls", "plfile.xls", "bsfile.xls", "siwake.xls"}) {
            QFile f(templates.filePath(S(name)));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        }
        AddLedgerColumns(&table);
        table.appendRow({S("2024/05/01"), S("売上"), S(""), S("10"), S(""), S("10")});
        options.templateFolders = {templates.path()};
        options.printTarget = {S("事務所"), QString()};
        options.returnFocus = [this] { ++focusCalls; };
        options.allLedgers = [](int i, ReportTable* t, std::uint8_t* result, QString*) {
            AddLedgerColumns(t);
            t->appendRow({S("2024/05/01"), S("売上"), S(""), S("10"), S(""), S("10")});
            *result = i == 0 ? 1 : 0;
            return true;
        };
    }

    bool run(std::uint8_t kind, std::uint8_t mode, const QString& path = {}) {
        ReportRequest request;
        request.kind = ReportKind(kind);
        // The mode argument decides, not this field.
        request.outputMode = mode == 0 ? OutputMode::SpreadsheetSave : OutputMode::SpreadsheetPrint;
        request.target = S("現金");
        return RunSpreadsheetOutput(
            book, table, request, OutputMode(mode), path, progress,
            [this] { return std::make_unique<BorrowedApp>(app); },
            [this](const QString& m) { errors.append(m); }, options);
    }
};

}  // namespace

TEST(RunSpreadsheetOutput, SaveShowsTheStepsInOrderAndEndsTheApplication) {
    DriverRun d;
    ASSERT_TRUE(d.run(0, 1, S("/home/u/元帳.xls")));
    EXPECT_TRUE(d.errors.isEmpty());
    EXPECT_EQ(
        d.progress.events,
        (QStringList{S("ok:0"), S("percent:"), S("caption:処理中..."), S("detail:ひな形読み込み中"),
                     S("show"), S("detail:Excel起動中"), S("detail:Excelファイルに書き込み中"),
                     S("detail:ファイルの保存完了しました。"), S("ok:1"),
                     S("state:処理が完了しました。")}));
    EXPECT_TRUE(d.app.openedPath().endsWith(S("/trvoprintfile.xls")));
    EXPECT_FALSE(d.app.displayAlerts());
    EXPECT_FALSE(d.app.visible());
    EXPECT_EQ(d.app.workbook()->savedPaths(), std::vector<QString>{S("/home/u/元帳.xls")});
    EXPECT_TRUE(d.app.workbook()->printJobs().empty());
    // Saving writes the whole workbook: the contents sheet is still there.
    EXPECT_EQ(d.app.workbook()->sheetNames(), (QStringList{S("目次"), S("元帳")}));
    EXPECT_EQ(d.app.workbook()->sheetData(2).value(6, 7), CellValue::Number(10));
    EXPECT_TRUE(d.app.quitCalled());
    EXPECT_EQ(d.focusCalls, 1);
}

TEST(RunSpreadsheetOutput, PrintSendsOnlyTheFilledSheets) {
    struct Case {
        std::uint8_t kind;
        const char* templateName;
        std::vector<QString> printed;
        const char* lastDetail;
    } cases[] = {
        {0, "trvoprintfile.xls", {S("元帳")}, "印刷データをプリンタに送信しました。"},
        {1, "plfile.xls", {S("Sheet1")}, "印刷データをプリンタに送信しました。"},
        {2, "bsfile.xls", {S("Sheet1")}, "印刷データをプリンタに送信しました。"},
        {3, "siwake.xls", {S("Sheet1")}, "印刷データをプリンタに送信しました。"},
        {4, "trvoprintfile.xls", {S("現金")}, "印刷中..."},
    };
    for (const Case& c : cases) {
        DriverRun d;
        if (c.kind == 3) {  // a journal table: dates in cell 0
            d.table.clear();
            for (int k = 0; k < 6; ++k) {
                d.table.addColumn(QString::number(k), ReportTable::Align::Left);
            }
        }
        ASSERT_TRUE(d.run(c.kind, 0, S("/ignored.xls"))) << int(c.kind);
        EXPECT_TRUE(d.app.openedPath().endsWith(S(c.templateName))) << int(c.kind);
        ASSERT_EQ(d.app.workbook()->printJobs().size(), 1u) << int(c.kind);
        EXPECT_EQ(d.app.workbook()->printJobs()[0], c.printed) << int(c.kind);
        EXPECT_TRUE(d.app.workbook()->savedPaths().empty());
        EXPECT_EQ(d.app.printTarget().printerName, S("事務所"));
        EXPECT_EQ(d.progress.details.last(), S(c.lastDetail)) << int(c.kind);
        EXPECT_EQ(d.progress.state, S("処理が完了しました。"));
        EXPECT_TRUE(d.app.quitCalled());
    }
}

TEST(RunSpreadsheetOutput, EveryFailureEndsTheApplicationAndNamesTheCause) {
    struct Case {
        const char* failAt;  // operation that fails, or "" for none
        const char* removeTemplate;
        std::uint8_t mode;
        const char* path;
        const char* expected;  // part of the message
    } cases[] = {
        {"", "trvoprintfile.xls", 1, "/o.xls",
         "ひな形ファイル「trvoprintfile.xls」が見つかりません。"},
        {"setValues", "", 1, "/o.xls", "LibreOfficeが応答しなくなりました。"},
        {"saveAs", "", 1, "/o.xls", "LibreOfficeが応答しなくなりました。"},
        {"printSheets", "", 0, "", "LibreOfficeが応答しなくなりました。"},
        {"", "", 1, "", "保存先のファイル名が指定されていません。"},
    };
    for (const Case& c : cases) {
        DriverRun d;
        if (*c.removeTemplate != 0) {
            QFile::remove(d.templates.filePath(S(c.removeTemplate)));
        }
        const QString failAt = S(c.failAt);
        d.app.setHook([failAt](const QString& op) {
            if (op == failAt) {
                throw SpreadsheetError(S("LibreOfficeが応答しなくなりました。"));
            }
        });
        EXPECT_FALSE(d.run(0, c.mode, S(c.path))) << c.failAt;
        ASSERT_EQ(d.errors.size(), 1) << c.failAt;
        EXPECT_TRUE(d.errors[0].startsWith(S("表計算ファイルの出力を中止しました。\r\n")));
        EXPECT_TRUE(d.errors[0].contains(S(c.expected))) << d.errors[0].toStdString();
        EXPECT_TRUE(d.app.quitCalled()) << c.failAt;
        EXPECT_TRUE(d.progress.okEnabled) << c.failAt;
        EXPECT_EQ(d.progress.state, S("処理を中止しました。"));
        EXPECT_EQ(d.focusCalls, 0);
    }
}

// A ledger of an account the book does not have is refused before the
// office starts: no empty sheet under that name.
TEST(RunSpreadsheetOutput, ALedgerOfNoAccountIsRefused) {
    DriverRun d;
    ReportRequest request;
    request.kind = ReportKind::Ledger;
    request.target = S("旧現金");
    bool started = false;
    EXPECT_FALSE(RunSpreadsheetOutput(
        d.book, d.table, request, OutputMode::SpreadsheetSave, S("/o.xls"), d.progress,
        [&] {
            started = true;
            return std::make_unique<BorrowedApp>(d.app);
        },
        [&](const QString& m) { d.errors.append(m); }, d.options));
    EXPECT_FALSE(started);
    EXPECT_EQ(
        d.errors,
        QStringList{
            S("表計算ファイルの出力を中止しました。\r\n「旧現金」は登録勘定科目ではありません。")});
}

TEST(RunSpreadsheetOutput, NoApplicationGivesAMessage) {
    DriverRun d;
    ReportRequest request;
    request.target = S("現金");
    const bool ok = RunSpreadsheetOutput(
        d.book, d.table, request, OutputMode::SpreadsheetPrint, QString(), d.progress,
        []() -> std::unique_ptr<SpreadsheetApp> {
            throw SpreadsheetError(S("LibreOffice Calcがインストールされていません。"));
        },
        [&](const QString& m) { d.errors.append(m); }, d.options);
    EXPECT_FALSE(ok);
    ASSERT_EQ(d.errors.size(), 1);
    EXPECT_TRUE(d.errors[0].contains(S("インストールされていません")));
    EXPECT_TRUE(d.progress.okEnabled);
}

TEST(RunSpreadsheetOutput, AllAccountsFromTheBookThroughTheLedgerBatch) {
    DriverRun d;
    d.book = BookWith({S("現金"), S("未使用"), S("売上")});
    d.book.accounts[2].class1 = S("収益");
    d.book.accounts[2].class2 = S("売上高");
    d.book.journal.push_back(JournalEntry{S("2024/05/01"), S("現金"), S("1,000"), S("売上"),
                                          S("1,000"), S("=1+1"), S("20240501101")});
    d.options.allLedgers = nullptr;
    d.table.clear();
    ReportRequest request;
    request.kind = ReportRequest::AllLedgers;
    request.periodKind = ReportRequest::All;
    request.startDate = QDate(1900, 1, 1);
    request.endDate = QDate(9999, 12, 31);
    ASSERT_TRUE(RunSpreadsheetOutput(
        d.book, d.table, request, OutputMode::SpreadsheetSave, S("/o.xls"), d.progress,
        [&] { return std::make_unique<BorrowedApp>(d.app); },
        [&](const QString& m) { d.errors.append(m); }, d.options))
        << d.errors.join(u'\n').toStdString();
    MemoryWorkbook& wb = *d.app.workbook();
    EXPECT_EQ(wb.sheetNames(), (QStringList{S("目次"), S("現金"), S("売上")}));
    EXPECT_EQ(wb.sheetData(2).value(6, 4), CellValue::Text(S("=1+1")));
    EXPECT_EQ(wb.sheetData(2).value(6, 5), CellValue::Number(1000));
    EXPECT_EQ(d.table.rowCount(), 0);
    EXPECT_EQ(d.progress.percents.last(), S("100％進行(3/3)"));
}

TEST(SaveFormat, AnXlsSheetEndsAtRow65536) {
    EXPECT_TRUE(SaveFormatProblem(S("/a/b.xls"), 65536).isEmpty());
    EXPECT_TRUE(SaveFormatProblem(S("/a/b.xlsx"), 70000).isEmpty());
    EXPECT_TRUE(SaveFormatProblem(S("/a/b.ods"), 70000).isEmpty());
    EXPECT_FALSE(SaveFormatProblem(S("/a/b.xls"), 65537).isEmpty());
    EXPECT_FALSE(SaveFormatProblem(S("/a/b"), 65537).isEmpty());  // no extension: .xls

    // A journal of 65,531 rows (rows 6 to 65,536) fits; one more does not.
    const auto journalOf = [](DriverRun& d, int rows) {
        d.table.clear();
        for (int k = 0; k < 6; ++k) {
            d.table.addColumn(QString::number(k), ReportTable::Align::Left);
        }
        for (int i = 0; i < rows; ++i) {
            d.table.appendRow({S("2024/05/01"), S("現金"), S("1"), S("売上"), S("1"), S("")});
        }
    };
    struct Case {
        int rows;
        const char* path;
        bool saved;
    } cases[] = {{65531, "/o/仕訳帳.xls", true},
                 {65532, "/o/仕訳帳.xls", false},
                 {65532, "/o/仕訳帳.xlsx", true}};
    for (const Case& c : cases) {
        DriverRun d;
        journalOf(d, c.rows);
        EXPECT_EQ(d.run(3, 1, S(c.path)), c.saved) << c.rows << c.path;
        EXPECT_EQ(d.app.workbook()->savedPaths().size(), c.saved ? 1u : 0u);
        if (!c.saved) {
            ASSERT_EQ(d.errors.size(), 1);
            EXPECT_TRUE(d.errors[0].contains(S(".xlsx"))) << d.errors[0].toStdString();
        }
    }
}

// Saving over what is there: the workbook goes through a temporary file beside
// the target, and targets that must not be written are refused untouched.
TEST(ReplaceFileWith, RefusesProtectedTargetsAndFollowsLinks) {
    const auto contents = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };
    const auto writeNew = [](const QString& temporary) {
        QFile f(temporary);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("new");
    };
    const auto put = [](const QString& path, QFileDevice::Permissions perms) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
        f.close();
        f.setPermissions(perms);
    };
    constexpr auto kRw = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    constexpr auto kRo = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    struct Case {
        const char* what;
        std::function<void(const QString& dir)> setUp;
        const char* save;     // relative to the folder
        const char* refusal;  // part of the message; nullptr: saved
        const char* changed;  // file that must hold "new" afterwards
    } cases[] = {
        {"new file", [](const QString&) {}, "a.xls", nullptr, "a.xls"},
        {"existing file keeps its permissions",
         [&](const QString& d) { put(d + S("/a.xls"), kRw | QFileDevice::ReadGroup); }, "a.xls",
         nullptr, "a.xls"},
        {"read-only file", [&](const QString& d) { put(d + S("/a.xls"), kRo); }, "a.xls",
         "読み取り専用", nullptr},
        {"open in LibreOffice",
         [&](const QString& d) {
             put(d + S("/a.xls"), kRw);
             put(d + S("/.~lock.a.xls#"), kRw);
         },
         "a.xls", "開かれている", nullptr},
        {"link to a workbook",
         [&](const QString& d) {
             QDir(d).mkdir(S("real"));
             put(d + S("/real/a.xls"), kRw);
             QFile::link(d + S("/real/a.xls"), d + S("/link.xls"));
         },
         "link.xls", nullptr, "real/a.xls"},
        {"folder missing", [](const QString&) {}, "no/a.xls", "フォルダ", nullptr},
        {"a folder", [](const QString& d) { QDir(d).mkdir(S("a.xls")); }, "a.xls", "フォルダのため",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        c.setUp(dir.path());
        const QStringList before =
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        const QString path = dir.filePath(S(c.save));
        const QFileDevice::Permissions perms = QFileInfo(path).permissions();
        QString error;
        try {
            ReplaceFileWith(path, writeNew);
        } catch (const SpreadsheetError& e) {
            error = e.message();
        }
        if (c.refusal != nullptr) {
            EXPECT_TRUE(error.contains(S(c.refusal))) << error.toStdString();
            if (QFileInfo(path).isFile()) {
                EXPECT_EQ(contents(path), QByteArray("old"));
            }
        } else {
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
            EXPECT_EQ(contents(dir.filePath(S(c.changed))), QByteArray("new"));
            if (!before.isEmpty() && !QFileInfo(path).isSymLink()) {
                EXPECT_EQ(QFileInfo(path).permissions(), perms);
            }
        }
        if (QFileInfo(dir.filePath(S("link.xls"))).exists()) {
            EXPECT_TRUE(QFileInfo(dir.filePath(S("link.xls"))).isSymLink());
        }
        // No temporary file is left, whatever happened.
        const QStringList after =
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QString& name : after) {
            EXPECT_FALSE(name.endsWith(S(".tmp"))) << name.toStdString();
        }
    }
    // A writer that fails leaves the old file and no temporary file.
    QTemporaryDir dir;
    put(dir.filePath(S("a.xls")), kRw);
    EXPECT_THROW(ReplaceFileWith(dir.filePath(S("a.xls")),
                                 [](const QString&) { throw SpreadsheetError(S("x")); }),
                 SpreadsheetError);
    EXPECT_EQ(contents(dir.filePath(S("a.xls"))), QByteArray("old"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// The office's lock beside a file holds while an office has the file open; one
// that an office of this machine left when it crashed gives way, and a refusal
// says whose lock it is.
TEST(ReplaceFileWith, AnOfficeLockHoldsOnlyWhileItsOfficeHasTheFileOpen) {
    QTemporaryDir dir;
    const QString target = dir.filePath(S("a.xls"));
    const QString lock = dir.filePath(S(".~lock.a.xls#"));
    char name[256] = {};
    ASSERT_EQ(::gethostname(name, sizeof name - 1), 0);
    const QString thisHost = QString::fromLocal8Bit(name);
    const auto put = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    const auto contents = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };
    struct Case {
        const char* what;
        QString host;
        bool heldOpen;  // an office (here: this test) has the file open
        bool saved;
    };
    const Case cases[] = {
        {"an office of this machine that crashed", thisHost, false, true},
        {"an office that still has the file open", thisHost, true, false},
        {"an office of another machine", S("elsewhere.example"), false, false},
    };
    for (const Case& c : cases) {
        put(target, "old");
        put(lock, (S(",経理 太郎,") + c.host + S(",03.01.2027 10:00,") +
                   QUrl::fromLocalFile(dir.path()).toString() + S(";"))
                      .toUtf8());
        QFile held(target);
        if (c.heldOpen) {
            ASSERT_TRUE(held.open(QIODevice::ReadOnly));
        }
        QString error;
        try {
            ReplaceFileWith(target, [&](const QString& temporary) { put(temporary, "new"); });
        } catch (const SpreadsheetError& e) {
            error = e.message();
        }
        held.close();
        if (c.saved) {
            EXPECT_TRUE(error.isEmpty()) << c.what << ": " << error.toStdString();
            EXPECT_EQ(contents(target), QByteArray("new")) << c.what;
            EXPECT_FALSE(QFileInfo::exists(lock)) << c.what << ": the stale lock is left";
        } else {
            EXPECT_TRUE(error.contains(S("開かれているため保存できません"))) << c.what;
            EXPECT_TRUE(error.contains(c.host) && error.contains(S("経理 太郎")) &&
                        error.contains(S("03.01.2027 10:00")))
                << c.what << ": " << error.toStdString();
            EXPECT_EQ(contents(target), QByteArray("old")) << c.what;
            EXPECT_TRUE(QFileInfo::exists(lock)) << c.what;
        }
        QFile::remove(lock);
    }
}

// A folder named for the office that holds none is a wrong setting, said as
// such; without any, the office is missing.
TEST(CreateLibreOfficeApp, AFolderNamedForTheOfficeThatHoldsNoneIsAWrongSetting) {
    QTemporaryDir empty;
    const auto message = [](const LibreOfficeOptions& options) {
        try {
            CreateLibreOfficeApp(options);
        } catch (const SpreadsheetError& e) {
            return e.message();
        }
        return QString();
    };
    const ScopedEnvironment environment("TORIVO_OFFICE_PROGRAM", QFile::encodeName(empty.path()));
    const QString byEnvironment = message({});
    EXPECT_TRUE(
        byEnvironment.startsWith(S("環境変数 TORIVO_OFFICE_PROGRAM に指定されたフォルダ「") +
                                 empty.path() + S("」にはLibreOffice")))
        << byEnvironment.toStdString();
    EXPECT_FALSE(byEnvironment.contains(S("インストールされていない")));
    LibreOfficeOptions configured;
    configured.configuredProgramDir = empty.filePath(S("gone"));
    const QString bySetting = message(configured);
    EXPECT_TRUE(
        bySetting.startsWith(S("設定ファイルの [Office] の Program= に指定されたフォルダ「") +
                             configured.configuredProgramDir))
        << bySetting.toStdString();
}
