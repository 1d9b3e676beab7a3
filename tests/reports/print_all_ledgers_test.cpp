#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "book/book.h"
#include "ledger/report_request.h"
#include "ledger/report_table.h"
#include "print_recording_device.h"
#include "reports/print/printed_ledger.h"
#include "reports/print/printed_reports.h"
#include "reports/progress.h"
#include "support/book_builder.h"

namespace {

using Kind = RecordingPageDevice::Kind;
using Op = RecordingPageDevice::Op;
using ::testing::ElementsAre;

// Every call as one line of text, in order.
class RecordingProgress : public ProgressSink {
  public:
    void show() override { calls.append(QStringLiteral("show")); }
    void setCaption(const QString& t) override { calls.append(QStringLiteral("caption ") + t); }
    void setState(const QString& t) override { calls.append(QStringLiteral("state ") + t); }
    void setDetail(const QString& t) override { calls.append(QStringLiteral("detail ") + t); }
    void setPercent(const QString& t) override { calls.append(QStringLiteral("percent ") + t); }
    void setMaximum(int m) override { calls.append(QStringLiteral("max %1").arg(m)); }
    void setValue(int v) override { calls.append(QStringLiteral("value %1").arg(v)); }
    void setOkEnabled(bool e) override { calls.append(QStringLiteral("ok %1").arg(e)); }
    QStringList calls;
};

void AddEntry(Book& book, const char* date, const char* debit, const char* credit,
              const char* amount) {
    JournalEntry e;
    e.date = QString::fromUtf8(date);
    e.debitAccount = QString::fromUtf8(debit);
    e.creditAccount = QString::fromUtf8(credit);
    e.debitAmount = e.creditAmount = QString::fromUtf8(amount);
    e.priorityKey = QString(e.date).remove(u'/');
    book.insertEntry(e);
}

// 現金 and 売上高 have entries; 雑費 has none and no opening balance.
Book ThreeAccounts() {
    Book book;
    book.company.companyName = QStringLiteral("株式会社見本");
    book.company.fiscalYear = QStringLiteral("2024年度");
    book.accounts = test_support::BookBuilder()
                        .account(u"現金"_qs, u"資産"_qs, {}, {}, 0, u"101"_qs)
                        .account(u"雑費"_qs, u"費用"_qs, {}, {}, 0, u"701"_qs)
                        .account(u"売上高"_qs, u"収益"_qs, {}, {}, 0, u"801"_qs)
                        .book.accounts;
    for (int i = 0; i < 70; ++i) {
        AddEntry(book, i < 35 ? "2024/04/10" : "2024/05/10", "現金", "売上高", "1,000");
    }
    return book;
}

ReportRequest AllRequest() {
    ReportRequest request;
    request.kind = ReportRequest::AllLedgers;
    request.target = QStringLiteral("全勘定科目");
    request.periodKind = ReportRequest::All;
    request.startDate = QDate(1900, 1, 1);
    request.endDate = QDate(9999, 12, 31);
    request.carryForward = 1;
    return request;
}

TEST(PrintAllLedgers, OneDocumentEachAccountFromANewPageWithProgress) {
    const Book book = ThreeAccounts();
    ReportTable table;
    table.setCaption(QStringLiteral("損益計算書の見出し"));
    RecordingPageDevice device;
    RecordingProgress progress;
    ASSERT_TRUE(PrintAllLedgers(device, book, AllRequest(), table, progress).ok);

    EXPECT_THAT(progress.calls,
                ElementsAre(QStringLiteral("show"), QStringLiteral("max 2"),
                            QStringLiteral("detail 「現金」シート作成中..."),
                            QStringLiteral("value 0"), QStringLiteral("percent 33％進行(1/3)"),
                            QStringLiteral("value 1"), QStringLiteral("percent 66％進行(2/3)"),
                            QStringLiteral("detail 「売上高」シート作成中..."),
                            QStringLiteral("value 2"), QStringLiteral("percent 100％進行(3/3)"),
                            QStringLiteral("detail 集計処理が終了しました。"),
                            QStringLiteral("detail 印刷データをプリンタに送信しました。"),
                            QStringLiteral("ok 1"), QStringLiteral("state 処理が完了しました。")));

    // 70 postings and six carry-forward/total lines: two pages an account at
    // 280 mm (57 body rows a page). The new page after the last account adds none.
    EXPECT_EQ(device.pageCount(), 4);
    const auto& ops = device.ops();
    EXPECT_EQ(std::count_if(ops.begin(), ops.end(),
                            [](const Op& op) { return op.kind == Kind::EndDocument; }),
              1);
    EXPECT_EQ(ops.back().kind, Kind::EndDocument);
    EXPECT_EQ(device.setupCalls(), 2);
    // Page numbers restart with each account; the account line names it.
    EXPECT_NE(device.findText(QStringLiteral("1頁"), 0), nullptr);
    EXPECT_NE(device.findText(QStringLiteral("2頁"), 1), nullptr);
    EXPECT_NE(device.findText(QStringLiteral("1頁"), 2), nullptr);
    EXPECT_NE(device.findText(QStringLiteral("2頁"), 3), nullptr);
    EXPECT_NE(device.findText(QStringLiteral("101"), 0), nullptr);
    EXPECT_NE(device.findText(QStringLiteral("801"), 2), nullptr);
    EXPECT_EQ(device.findText(QStringLiteral("701")), nullptr);

    EXPECT_EQ(table.rowCount(), 0);
    EXPECT_EQ(table.columnCount(), 0);
    EXPECT_EQ(table.caption(), QStringLiteral("損益計算書の見出し"));
}

TEST(PrintAllLedgers, NothingToPrintEndsNoDocument) {
    Book book;
    book.company.companyName = QStringLiteral("株式会社見本");
    book.accounts = test_support::BookBuilder()
                        .account(u"現金"_qs, u"資産"_qs, {}, {}, 0, u"101"_qs)
                        .book.accounts;
    ReportTable table;
    RecordingPageDevice device;
    RecordingProgress progress;
    ASSERT_TRUE(PrintAllLedgers(device, book, AllRequest(), table, progress).ok);
    EXPECT_TRUE(device.ops().empty());
    // One account: the bar starts full and is set back to 0.
    EXPECT_THAT(
        progress.calls,
        ElementsAre(QStringLiteral("show"), QStringLiteral("max 1"), QStringLiteral("value 1"),
                    QStringLiteral("value 0"), QStringLiteral("percent 100％進行(1/1)"),
                    QStringLiteral("detail 集計処理が終了しました。"), QStringLiteral("ok 1"),
                    QStringLiteral("state 処理が完了しました。")));
}

TEST(PrintAllLedgers, PlaceholderOfABookWithoutAccountsIsNotPrinted) {
    Book book;
    book.company.companyName = QStringLiteral("株式会社見本");
    ReportRequest request = AllRequest();
    request.printIdle = 1;
    ReportTable table;
    RecordingPageDevice device;
    RecordingProgress progress;
    ASSERT_TRUE(PrintAllLedgers(device, book, request, table, progress).ok);
    EXPECT_TRUE(device.ops().empty());
    EXPECT_TRUE(progress.calls.contains(QStringLiteral("detail 集計処理が終了しました。")));
}

TEST(PrintAllLedgers, DamagedJournalStopsWithTheReasonAndAnOkButton) {
    Book book = ThreeAccounts();
    book.journal.edit(3, [&](JournalEntry& e) { e.date = QStringLiteral("2024/13/01"); });
    ReportTable table;
    RecordingPageDevice device;
    RecordingProgress progress;
    const PrintResult result = PrintAllLedgers(device, book, AllRequest(), table, progress);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.message.contains(QStringLiteral("2024/13/01")));
    EXPECT_TRUE(device.ops().empty());
    // The window says why, no longer that it is working, and can be closed.
    EXPECT_THAT(progress.calls.mid(progress.calls.size() - 3),
                ElementsAre(QStringLiteral("detail ") + result.message,
                            QStringLiteral("state 処理を中止しました。"), QStringLiteral("ok 1")));
}

TEST(PrintAllLedgers, StopAskedDuringTheFirstAccountDropsTheDocumentAtTheSecond) {
    const Book book = ThreeAccounts();
    ReportTable table;
    RecordingPageDevice device;
    // 中止 pressed while the first account's pages are drawn.
    class StoppingProgress : public RecordingProgress {
      public:
        explicit StoppingProgress(const RecordingPageDevice& d) : device(d) {}
        bool cancelRequested() const override { return !device.ops().empty(); }
        const RecordingPageDevice& device;
    } progress(device);
    const PrintResult result = PrintAllLedgers(device, book, AllRequest(), table, progress);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.message.isEmpty());  // the user's own stop: no error box
    // Only the first account was drawn, and the document was dropped, not sent.
    EXPECT_EQ(device.findText(QStringLiteral("売上高")), nullptr);
    ASSERT_FALSE(device.ops().empty());
    EXPECT_EQ(device.ops().back().kind, Kind::AbortDocument);
    EXPECT_TRUE(std::none_of(device.ops().begin(), device.ops().end(),
                             [](const Op& op) { return op.kind == Kind::EndDocument; }));
    EXPECT_EQ(table.rowCount(), 0);
    EXPECT_THAT(progress.calls.mid(progress.calls.size() - 3),
                ElementsAre(QStringLiteral("detail 印刷を取り消しました。"),
                            QStringLiteral("state 中止しました。"), QStringLiteral("ok 1")));
}

TEST(PrintReport, ChoosesTheRoutineByKind) {
    const Book book = ThreeAccounts();
    RecordingProgress progress;
    QStringList notices;
    const PrintNotice notice = [&](const QString& text) { notices.append(text); };
    ReportTable table;
    table.addColumn(QStringLiteral("a"), ReportTable::Align::Left);
    table.appendRow({QStringLiteral("2024/04/01")});

    const std::pair<ReportKind, const char*> titles[] = {{ReportRequest::IncomeStatement, "損"},
                                                         {ReportRequest::BalanceSheet, "貸"},
                                                         {ReportRequest::Journal, "仕"},
                                                         {ReportRequest::Ledger, "総"},
                                                         {ReportKind{200}, "総"}};
    for (auto [kind, title] : titles) {
        ReportRequest request;
        request.kind = kind;
        request.target = QStringLiteral("現金");
        RecordingPageDevice device;
        EXPECT_TRUE(PrintReport(request, device, book, table, progress, notice).ok);
        ASSERT_FALSE(device.texts().empty());
        EXPECT_EQ(device.texts()[0].text, QString::fromUtf8(title)) << int(kind);
    }
    ReportRequest unknown;
    unknown.target = QStringLiteral("全勘定科目");
    RecordingPageDevice device;
    EXPECT_FALSE(PrintReport(unknown, device, book, table, progress, notice).ok);
    EXPECT_EQ(notices, QStringList{QStringLiteral("勘定科目がありませんでした。")});
    EXPECT_TRUE(progress.calls.isEmpty());

    RecordingPageDevice all;
    EXPECT_TRUE(PrintReport(AllRequest(), all, book, table, progress, notice).ok);
    EXPECT_EQ(all.pageCount(), 4);
}

}  // namespace
