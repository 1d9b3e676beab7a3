#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <map>

#include "book/book_file.h"
#include "cli/report_cli_history.h"
#include "companion/history_store.h"
#include "support/cli_run.h"

namespace {
CliRun RunHistoryCli(const QStringList& args) {
    AddCliCommand(HistoryCliCommand());
    return RunCli(args);
}

TEST(HistoryCli, PrintsTheRecordedChangesAndWarnsOfAMismatch) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.trvo"));
    Book book;
    book.company.companyName = QStringLiteral("テスト商店");
    book.accounts = {Account{QStringLiteral("現金"), QStringLiteral("資産"),
                             QStringLiteral("流動資産"), QString(), QStringLiteral("111"),
                             Currency()}};
    book.journal = {JournalEntry{QStringLiteral("2025/01/10"), QStringLiteral("現金"),
                                 QStringLiteral("1,000"), QStringLiteral("売上"),
                                 QStringLiteral("1,000"), QStringLiteral("a"),
                                 QStringLiteral("20250110111")}};
    HistoryState state;
    const QDateTime first(QDate(2025, 1, 10), QTime(9, 0));
    ASSERT_TRUE(RecordSave(path, book, state, first, 60).ok);
    book.journal.edit(0, [](JournalEntry& e) { e.description = QStringLiteral("b"); });
    ASSERT_TRUE(RecordSave(path, book, state, first.addDays(3), 60).ok);
    ASSERT_EQ(WriteBookFile(book, path).status, BookWriteStatus::Ok);

    const CliRun all = RunHistoryCli({QStringLiteral("history"), path});
    ASSERT_EQ(all.code, kCliOk) << all.err.toStdString();
    EXPECT_TRUE(all.err.isEmpty());
    const QStringList lines = all.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4);  // caption, header, before, after
    EXPECT_EQ(lines[1].split(QLatin1Char('\t')).mid(0, 4),
              (QStringList{QStringLiteral("連番"), QStringLiteral("変更日時"),
                           QStringLiteral("種別"), QStringLiteral("前後")}));
    EXPECT_EQ(lines[2].split(QLatin1Char('\t'))[9], QStringLiteral("a"));
    EXPECT_EQ(lines[3].split(QLatin1Char('\t'))[9], QStringLiteral("b"));
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("1\t2025/01/13 09:00:00\t訂正\t後")))
        << lines[3].toStdString();

    struct Case {
        QStringList args;
        int lines;
    };
    const Case cases[] = {
        {{QStringLiteral("--registrations")}, 5},
        {{QStringLiteral("--to"), QStringLiteral("2025/01/12")}, 2},
        {{QStringLiteral("--from"), QStringLiteral("2025/01/13")}, 4},
        {{QStringLiteral("--registrations"), QStringLiteral("--to"), QStringLiteral("2025/01/10")},
         3},
    };
    for (const Case& c : cases) {
        const CliRun r = RunHistoryCli(QStringList{QStringLiteral("history"), path} + c.args);
        ASSERT_EQ(r.code, kCliOk);
        EXPECT_EQ(r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), c.lines)
            << c.args.join(QLatin1Char(' ')).toStdString();
    }

    // The book changed behind the history's back: said on stderr, nothing written.
    book.journal.edit(0, [](JournalEntry& e) { e.description = QStringLiteral("c"); });
    ASSERT_EQ(WriteBookFile(book, path).status, BookWriteStatus::Ok);
    const CliRun behind = RunHistoryCli({QStringLiteral("history"), path});
    EXPECT_EQ(behind.code, kCliOk);
    EXPECT_TRUE(behind.err.startsWith(QStringLiteral("履歴と帳簿が一致しません。")));
    EXPECT_EQ(behind.out, all.out);
}

TEST(HistoryCli, ABookWithoutAHistorySaysSoAndFails) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.trvo"));
    Book book;
    book.company.companyName = QStringLiteral("テスト商店");
    ASSERT_EQ(WriteBookFile(book, path).status, BookWriteStatus::Ok);

    const CliRun r = RunHistoryCli({QStringLiteral("history"), path});
    EXPECT_EQ(r.code, kCliBookError);
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    EXPECT_EQ(r.err, QStringLiteral("torivo-report: 帳簿「") + path +
                         QStringLiteral("」には訂正・削除履歴がありません（") + path +
                         QStringLiteral(".history がありません）。\n"));
}

TEST(HistoryCli, ACorrectionThatMovesTheDateFarBackIsMarkedLate) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.trvo"));
    Book book;
    book.company.companyName = QStringLiteral("テスト商店");
    book.journal = {
        JournalEntry{QStringLiteral("2025/03/10"), QStringLiteral("現金"), QStringLiteral("1,000"),
                     QStringLiteral("売上"), QStringLiteral("1,000"), QStringLiteral("a"),
                     QStringLiteral("20250310111")},
        JournalEntry{QStringLiteral("2025/03/11"), QStringLiteral("現金"), QStringLiteral("2,000"),
                     QStringLiteral("売上"), QStringLiteral("2,000"), QStringLiteral("b"),
                     QStringLiteral("20250311111")}};
    HistoryState state;
    const QDateTime first(QDate(2025, 3, 12), QTime(9, 0));
    ASSERT_TRUE(RecordSave(path, book, state, first, 30).ok);
    // Both corrected the next day: one moved 70 days back, one 10.
    book.journal.edit(0, [](JournalEntry& e) { e.date = QStringLiteral("2024/12/30"); });
    book.journal.edit(1, [](JournalEntry& e) { e.date = QStringLiteral("2025/03/01"); });
    ASSERT_TRUE(RecordSave(path, book, state, first.addDays(1), 30).ok);
    ASSERT_EQ(WriteBookFile(book, path).status, BookWriteStatus::Ok);

    const CliRun r = RunHistoryCli({QStringLiteral("history"), path});
    ASSERT_EQ(r.code, kCliOk) << r.err.toStdString();
    std::map<QString, QString> notes;  // the corrected date: the note of its row
    for (const QString& line : r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList cells = line.split(QLatin1Char('\t'));
        if (cells.size() > 10 && cells[3] == QStringLiteral("後")) {
            notes[cells[4]] = cells[10];
        }
    }
    EXPECT_EQ(notes[QStringLiteral("2024/12/30")], QStringLiteral("遅延入力"));
    EXPECT_EQ(notes[QStringLiteral("2025/03/01")], QString());
}
}  // namespace
