#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTimeZone>

#include "book/book.h"
#include "book/book_file.h"
#include "companion/companion_store.h"
#include "companion/entry_fingerprint.h"
#include "companion/history_query.h"
#include "companion/history_store.h"
#include "ledger/report_table.h"
#include "support/book_builder.h"

namespace {
QString S(const char* text) {
    return QString::fromUtf8(text);
}

JournalEntry Row(const char* date, const char* debit, const char* amount, const char* credit,
                 const char* description) {
    QString key = S(date).remove(QLatin1Char('/')) + S("100");
    return JournalEntry{S(date), S(debit), S(amount), S(credit), S(amount), S(description), key};
}

const QDateTime kNow(QDate(2025, 3, 2), QTime(10, 0), Qt::UTC);

std::vector<int> Serials(const Book& book) {
    std::vector<int> s;
    for (const JournalEntry& e : book.journal) {
        s.push_back(e.serial);
    }
    return s;
}

// "kind serial side-amount" per change, in the order recorded.
std::vector<QString> Summary(const QString& bookPath, bool registrations = true) {
    HistoryFilter all;
    all.registrations = registrations;
    const HistoryReadResult r = ReadHistory(bookPath, all);
    EXPECT_TRUE(r.ok) << r.message.toStdString();
    std::vector<QString> out;
    for (const HistoryChange& c : r.changes) {
        QString line = c.kind + QString::number(c.serial);
        line += QStringLiteral(" ") + (c.before ? c.before->debitAmount : S("-"));
        line += QStringLiteral(">") + (c.after ? c.after->debitAmount : S("-"));
        if (c.late) {
            line += S(" 遅延");
        }
        if (c.unknownOrigin) {
            line += S(" 由来不明");
        }
        out.push_back(line);
    }
    return out;
}

class HistoryStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(S("book.trvo"));
        book.company.companyName = S("テスト商店");
        book.journal = {Row("2025/02/01", "現金", "1,000", "売上", "a"),
                        Row("2025/02/10", "現金", "2,000", "売上", "b"),
                        Row("2025/02/20", "現金", "3,000", "売上", "c")};
    }
    HistorySaveResult Save(const QDateTime& at = kNow, int lateDays = 60) {
        return RecordSave(path, book, state, at, lateDays);
    }

    QTemporaryDir dir;
    QString path;
    Book book;
    HistoryState state;
};

TEST_F(HistoryStoreTest, FirstSaveRegistersInJournalOrderThenRecordsEachChange) {
    EXPECT_EQ(OpenHistory(path, book, state, kNow).status, HistoryOpenResult::Status::None);
    HistorySaveResult first = Save();
    ASSERT_TRUE(first.ok) << first.message.toStdString();
    EXPECT_EQ(first.registered, 3);
    EXPECT_EQ(Serials(book), (std::vector<int>{1, 2, 3}));
    // Closed after the save: no journal files of the database stay behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{S("book.trvo.history")});

    // Add one, correct the second (as the entry window does: a new row that
    // keeps the serial), delete the third.
    JournalEntry corrected = Row("2025/02/10", "現金", "2,500", "売上", "b");
    corrected.serial = book.journal[1].serial;
    book.journal.set(1, corrected);
    book.journal.erase(book.journal.begin() + 2);
    book.insertEntry(Row("2025/02/15", "普通預金", "700", "売上", "d"));
    const HistorySaveResult second = Save();
    ASSERT_TRUE(second.ok);
    EXPECT_EQ(second.added, 1);
    EXPECT_EQ(second.corrected, 1);
    EXPECT_EQ(second.deleted, 1);
    EXPECT_EQ(Serials(book), (std::vector<int>{1, 2, 4}));

    EXPECT_EQ(Summary(path),
              (std::vector<QString>{S("登録1 ->1,000"), S("登録2 ->2,000"), S("登録3 ->3,000"),
                                    S("訂正2 2,000>2,500"), S("追加4 ->700"), S("削除3 3,000>-")}));
    // A correction of a correction starts from what was last recorded.
    book.journal.edit(1, [](JournalEntry& e) { e.debitAmount = S("2,600"); });
    ASSERT_TRUE(Save().ok);
    EXPECT_EQ(Summary(path).back(), S("訂正2 2,500>2,600"));
}

TEST_F(HistoryStoreTest, TextsComeBackExactly) {
    const QString awkward[] = {S("O'Brien''s"), QString::fromUtf16(u"a\0b", 3),
                               S("';DROP TABLE changes;--"), S("全角　空白 "), QString()};
    book.journal.clear();
    for (const QString& text : awkward) {
        JournalEntry e = Row("2025/02/01", "現金", "1", "売上", "");
        e.description = text;
        book.journal.push_back(e);
    }
    ASSERT_TRUE(Save().ok);
    HistoryFilter f;
    f.registrations = true;
    const HistoryReadResult r = ReadHistory(path, f);
    ASSERT_EQ(r.changes.size(), std::size(awkward));
    for (size_t i = 0; i < std::size(awkward); ++i) {
        EXPECT_EQ(r.changes[i].after->description, awkward[i]) << i;
        EXPECT_EQ(*r.changes[i].after, book.journal[i]) << i;
    }
}

TEST_F(HistoryStoreTest, SerialsStayAcrossSavesAndOpens) {
    ASSERT_TRUE(Save().ok);
    book.insertEntry(Row("2025/01/05", "現金", "50", "売上", "early"));  // goes first
    ASSERT_TRUE(Save().ok);
    const std::vector<int> saved = Serials(book);
    EXPECT_EQ(saved, (std::vector<int>{4, 1, 2, 3}));

    const HistorySaveResult unchanged = Save();
    EXPECT_TRUE(unchanged.ok);
    EXPECT_EQ(unchanged.added + unchanged.corrected + unchanged.deleted, 0);

    Book reopened = book;
    for (size_t i = 0; i < reopened.journal.size(); ++i) {
        reopened.journal.setSerial(qsizetype(i), 0);
    }
    HistoryState fresh;
    const HistoryOpenResult r = OpenHistory(path, reopened, fresh, kNow);
    EXPECT_EQ(r.status, HistoryOpenResult::Status::Matched);
    EXPECT_EQ(Serials(reopened), saved);
    EXPECT_EQ(fresh.nextSerial, 5);
    EXPECT_EQ(Summary(path).size(), 4u);
}

// The history was written but the book was not (the program stopped between
// the two, or the book's write failed): the book opens against a newer history.
TEST_F(HistoryStoreTest, SaveThatNeverReachedTheBookIsTakenBackUnderTheSameSerials) {
    ASSERT_TRUE(Save().ok);
    const Book onDisk = book;
    book.journal.edit(0, [](JournalEntry& e) { e.debitAmount = S("1,100"); });
    book.journal.erase(book.journal.begin() + 2);
    book.insertEntry(Row("2025/02/25", "現金", "900", "売上", "new"));
    ASSERT_TRUE(Save().ok);  // ...and the book file is never written

    Book opened = onDisk;
    HistoryState s;
    const HistoryOpenResult r = OpenHistory(path, opened, s, kNow.addSecs(60));
    EXPECT_EQ(r.status, HistoryOpenResult::Status::Reverted);
    EXPECT_TRUE(r.message.startsWith(S("履歴に最後に記録された保存は帳簿に書き込まれていません")))
        << r.message.toStdString();
    // Every entry is back under its own serial; what the lost save did is
    // undone serial by serial, nothing is deleted and added anew.
    EXPECT_EQ(Serials(opened), (std::vector<int>{1, 2, 3}));
    const std::vector<QString> all = Summary(path);
    ASSERT_EQ(all.size(), 3u + 3u + 3u);  // nothing earlier was rewritten
    EXPECT_EQ(std::vector<QString>(all.end() - 3, all.end()),
              (std::vector<QString>{S("訂正1 1,100>1,000 由来不明"), S("追加3 ->3,000 由来不明"),
                                    S("削除4 900>- 由来不明")}));
    HistoryFilter f;
    const HistoryReadResult read = ReadHistory(path, f);
    EXPECT_TRUE(read.changes.back().reversal);
    EXPECT_FALSE(read.changes.front().reversal);
    // Taken back once: the next open matches, and the next serial is still 5.
    Book again = onDisk;
    HistoryState s2;
    EXPECT_EQ(OpenHistory(path, again, s2, kNow).status, HistoryOpenResult::Status::Matched);
    EXPECT_EQ(Serials(again), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(s2.nextSerial, 5);
}

// Changed elsewhere: neither what the history last saved nor what it saved
// before. What still matches keeps its serial; the rest is of unknown origin.
TEST_F(HistoryStoreTest, BookChangedElsewhereIsReconciledAsUnknownOrigin) {
    ASSERT_TRUE(Save().ok);
    Book outside = book;
    outside.journal.edit(0, [](JournalEntry& e) { e.debitAmount = S("1,100"); });
    outside.journal.erase(outside.journal.begin() + 2);
    outside.insertEntry(Row("2025/02/25", "現金", "900", "売上", "new"));

    HistoryState s;
    const HistoryOpenResult r = OpenHistory(path, outside, s, kNow.addSecs(60));
    EXPECT_EQ(r.status, HistoryOpenResult::Status::Reconciled);
    EXPECT_TRUE(r.message.startsWith(S("履歴と帳簿が一致しません。"))) << r.message.toStdString();
    EXPECT_EQ(Serials(outside), (std::vector<int>{4, 2, 5}));
    const std::vector<QString> all = Summary(path);
    ASSERT_EQ(all.size(), 3u + 4u);
    EXPECT_EQ(std::vector<QString>(all.end() - 4, all.end()),
              (std::vector<QString>{S("追加4 ->1,100 由来不明"), S("追加5 ->900 由来不明"),
                                    S("削除1 1,000>- 由来不明"), S("削除3 3,000>- 由来不明")}));
    Book again = outside;
    HistoryState s2;
    EXPECT_EQ(OpenHistory(path, again, s2, kNow).status, HistoryOpenResult::Status::Matched);
    EXPECT_EQ(Serials(again), Serials(outside));
}

TEST_F(HistoryStoreTest, EqualEntriesKeepTheirOwnSerials) {
    book.journal = {Row("2025/02/01", "家賃", "80,000", "現金", "rent"),
                    Row("2025/02/01", "家賃", "80,000", "現金", "rent"),
                    Row("2025/02/01", "家賃", "80,000", "現金", "rent")};
    ASSERT_TRUE(Save().ok);
    book.journal.erase(book.journal.begin() + 1);
    ASSERT_TRUE(Save().ok);
    EXPECT_EQ(Serials(book), (std::vector<int>{1, 3}));
    EXPECT_EQ(Summary(path).back(), S("削除2 80,000>-"));
    // Two more copies from outside: the two saved ones still match by their texts.
    Book changed = book;
    changed.journal.push_back(changed.journal.front());
    changed.journal.push_back(changed.journal.front());
    HistoryState s;
    EXPECT_EQ(OpenHistory(path, changed, s, kNow).status, HistoryOpenResult::Status::Reconciled);
    EXPECT_EQ(Serials(changed), (std::vector<int>{1, 3, 4, 5}));
}

TEST_F(HistoryStoreTest, LateEntryFlagBeyondTheSetDays) {
    ASSERT_TRUE(Save().ok);  // registrations are never late, however old
    struct Case {
        const char* date;
        bool late;
    };
    // 2025/03/02 minus 60 days is 2025/01/01.
    const Case cases[] = {
        {"2025/01/01", false}, {"2024/12/31", true}, {"2025/03/02", false}, {"2025/04/01", false}};
    for (const Case& c : cases) {
        book.insertEntry(Row(c.date, "現金", "10", "売上", c.date));
    }
    ASSERT_TRUE(Save(kNow, 60).ok);
    HistoryFilter f;
    const HistoryReadResult r = ReadHistory(path, f);
    ASSERT_EQ(r.changes.size(), std::size(cases));
    for (const HistoryChange& ch : r.changes) {
        const auto* c = std::find_if(std::begin(cases), std::end(cases),
                                     [&](const Case& k) { return S(k.date) == ch.after->date; });
        EXPECT_EQ(ch.late, c->late) << c->date;
    }
}

TEST_F(HistoryStoreTest, FailedHistoryWriteLeavesSerialsAndStateAlone) {
    ASSERT_TRUE(Save().ok);
    const HistoryState before = state;
    book.insertEntry(Row("2025/02/28", "現金", "10", "売上", "x"));
    // The history file cannot be opened: a folder stands in its place.
    const QString other = dir.filePath(S("other.trvo"));
    ASSERT_TRUE(QDir().mkpath(CompanionPathFor(other)));
    const HistorySaveResult r = RecordSave(other, book, state, kNow, 60);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.message.isEmpty());
    EXPECT_EQ(Serials(book), (std::vector<int>{1, 2, 3, 0}));
    EXPECT_EQ(state.path, before.path);
    EXPECT_EQ(state.nextSerial, before.nextSerial);
}

TEST_F(HistoryStoreTest, SaveUnderANewNameTakesTheHistoryAlong) {
    ASSERT_TRUE(Save().ok);
    const QString copy = dir.filePath(S("copy.trvo"));
    book.journal.edit(0, [](JournalEntry& e) { e.description = S("写し"); });
    const HistorySaveResult r = RecordSave(copy, book, state, kNow, 60);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.registered, 0);
    EXPECT_EQ(r.corrected, 1);
    EXPECT_EQ(state.path, CompanionPathFor(copy));
    EXPECT_EQ(Serials(book), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Summary(copy).size(), 4u);
    EXPECT_EQ(Summary(path).size(), 3u);  // the first file's history is left as it was

    // Back to the first name, which has a history of its own: matched against
    // it, so only the entry that differs from what it saved is a change.
    const HistorySaveResult back = RecordSave(path, book, state, kNow, 60);
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(back.added, 1);
    EXPECT_EQ(back.deleted, 1);
    EXPECT_EQ(Serials(book), (std::vector<int>{4, 2, 3}));
}

TEST(EntryFingerprint, FixedValueAndFieldBoundaries) {
    const JournalEntry a{S("2025/01/01"), S("現金"), S("1"), S("売上"), S("1"), S(""), S("k")};
    JournalEntry b = a;
    b.debitAccount = S("現");
    b.debitAmount = S("金1");  // same characters, another split between fields
    EXPECT_NE(EntryFingerprint(a), EntryFingerprint(b));
    // The value is kept in history files: it must not change between builds
    // (worked out separately from the mix's definition).
    EXPECT_EQ(EntryFingerprint(a), 0xfe4b15e90c8f3ef0ULL);
    EXPECT_EQ(EntryFingerprint(JournalEntry{}), 0xc629c2b63f030bffULL);
}

TEST_F(HistoryStoreTest, FiltersCombineOverBeforeAndAfter) {
    ASSERT_TRUE(Save(kNow).ok);
    const QDateTime later = kNow.addDays(5);
    book.journal.edit(0, [](JournalEntry& e) { e.description = S("修正済"); });  // 訂正1 at later
    book.insertEntry(Row("2025/03/01", "普通預金", "15,000", "売上", "z"));      // 追加4 at later
    ASSERT_TRUE(Save(later).ok);
    book.journal.erase(book.journal.begin() + 1);  // 削除2 at later+5
    ASSERT_TRUE(Save(later.addDays(5)).ok);

    struct Case {
        const char* what;
        HistoryFilter filter;
        std::vector<int> serials;
    };
    auto f = [](auto set) {
        HistoryFilter x;
        set(x);
        return x;
    };
    const Case cases[] = {
        {"everything but registrations", HistoryFilter{}, {1, 4, 2}},
        {"registrations too",
         f([](HistoryFilter& x) { x.registrations = true; }),
         {1, 2, 3, 1, 4, 2}},
        {"changed from", f([&](HistoryFilter& x) { x.changedFrom = later.addDays(1); }), {2}},
        {"changed to", f([&](HistoryFilter& x) { x.changedTo = later; }), {1, 4}},
        {"entry dates", f([](HistoryFilter& x) { x.entryFrom = QDate(2025, 2, 5); }), {4, 2}},
        {"entry dates both ends",
         f([](HistoryFilter& x) {
             x.entryFrom = QDate(2025, 2, 1);
             x.entryTo = QDate(2025, 2, 1);
         }),
         {1}},
        {"amount range",
         f([](HistoryFilter& x) {
             x.amountMin = *Currency::FromUnits(2000);
             x.amountMax = *Currency::FromUnits(15000);
         }),
         {4, 2}},
        {"text in the old description only", f([](HistoryFilter& x) { x.text = S("a"); }), {1}},
        {"text in an account", f([](HistoryFilter& x) { x.text = S("普通"); }), {4}},
        {"account and amount",
         f([](HistoryFilter& x) {
             x.text = S("現金");
             x.amountMin = *Currency::FromUnits(2000);
         }),
         {2}},
        {"one serial", f([](HistoryFilter& x) { x.serial = 2; }), {2}},
    };
    for (const Case& c : cases) {
        const HistoryReadResult r = ReadHistory(path, c.filter);
        ASSERT_TRUE(r.ok);
        std::vector<int> got;
        for (const HistoryChange& ch : r.changes) {
            got.push_back(ch.serial);
        }
        EXPECT_EQ(got, c.serials) << c.what;
    }

    // The table: a correction shows both sides, a deletion the old one.
    const HistoryReadResult r = ReadHistory(path, HistoryFilter{});
    ReportTable table;
    BuildHistoryTable(r.changes, &table);
    ASSERT_EQ(table.rowCount(), 4);
    EXPECT_EQ(table.row(0).mid(0, 5),
              (QStringList{S("1"), table.cell(0, 1), S("訂正"), S("前"), S("2025/02/01")}));
    EXPECT_EQ(table.cell(0, 9), S("a"));
    EXPECT_EQ(table.cell(1, 3), S("後"));
    EXPECT_EQ(table.cell(1, 9), S("修正済"));
    EXPECT_EQ(table.cell(3, 2), S("削除"));
    EXPECT_EQ(table.cell(3, 3), S("前"));
}
}  // namespace

namespace {
// "kind before > after [what] [由来不明]" of each account or basic-information change.
std::vector<QString> BookChanges(const QString& bookPath) {
    HistoryFilter all;
    std::vector<QString> out;
    for (const HistoryChange& c : ReadHistory(bookPath, all).changes) {
        if (c.subject == HistoryChange::Subject::Entry) {
            continue;
        }
        QString line = c.kind + S(" ") + (c.before ? c.before->description : S("-")) + S(" > ") +
                       (c.after ? c.after->description : S("-"));
        if (!c.what.isEmpty()) {
            line += S(" [") + c.what + S("]");
        }
        if (c.unknownOrigin) {
            line += S(" 由来不明");
        }
        out.push_back(line);
    }
    return out;
}

class BookHistoryTest : public HistoryStoreTest {
  protected:
    void SetUp() override {
        HistoryStoreTest::SetUp();
        book.accounts = test_support::BookBuilder()
                            .account(S("現金"), S("資産"), S("流動資産"), {}, 100000, S("100"))
                            .account(S("普通預金"), S("資産"), S("流動資産"), {}, 0, S("110"))
                            .account(S("売掛金"), S("資産"), S("流動資産"), {}, 5000, S("130"))
                            .book.accounts;
        ASSERT_EQ(WriteBookFile(book, path).status, BookWriteStatus::Ok);
        ASSERT_EQ(OpenHistory(path, book, state, kNow).status, HistoryOpenResult::Status::Started);
    }
};
}  // namespace

// The chart of accounts and the basic information change every figure: each
// change of theirs is recorded, renames followed by the code.
TEST_F(BookHistoryTest, AccountAndBasicInformationChangesAreRecorded) {
    book.accounts[0].openingBalance = *Currency::FromUnits(120000);  // 期首残高
    book.accounts[1].name = S("当座預金");                           // renamed, same code
    book.accounts[1].class2 = S("固定資産");                         // and moved
    book.accounts.erase(book.accounts.begin() + 2);                  // deleted
    book.accounts.push_back(                                         // added
        test_support::AccountOf(S("小口現金"), S("資産"), S("流動資産"), {}, 0, S("101")));
    book.company.fiscalYear = S("2025年度");
    const HistorySaveResult r = Save();
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.accountChanges, 4);
    EXPECT_EQ(r.infoChanges, 1);
    EXPECT_EQ(BookChanges(path),
              (std::vector<QString>{
                  S("科目変更 現金（コード100・資産/流動資産・期首残高100,000） > "
                    "現金（コード100・資産/流動資産・期首残高120,000） [期首残高]"),
                  S("科目変更 普通預金（コード110・資産/流動資産・期首残高0） > "
                    "当座預金（コード110・資産/固定資産・期首残高0） [名前、所属]"),
                  S("科目追加 - > 小口現金（コード101・資産/流動資産・期首残高0）"),
                  S("科目削除 売掛金（コード130・資産/流動資産・期首残高5,000） > -"),
                  S("基礎情報 年度： > 年度：2025年度"),
              }));
    // Unchanged, nothing more; the table shows them with the rest.
    EXPECT_EQ(Save().accountChanges, 0);
    EXPECT_EQ(BookChanges(path).size(), 5u);
    HistoryFilter byName;
    byName.text = S("当座");
    EXPECT_EQ(ReadHistory(path, byName).changes.size(), 1u);
}

// A change made by another program to an opening balance is found on open, as
// a changed entry would be, and recorded as of unknown origin.
TEST_F(BookHistoryTest, OutsideChangeOfAnOpeningBalanceIsFoundOnOpen) {
    Book outside = book;
    outside.accounts[0].openingBalance = *Currency::FromUnits(900000);
    EXPECT_EQ(HistoryMatchesBook(path, outside), std::optional<bool>(false));
    EXPECT_EQ(HistoryMatchesBook(path, book), std::optional<bool>(true));
    HistoryState s;
    const HistoryOpenResult r = OpenHistory(path, outside, s, kNow);
    EXPECT_EQ(r.status, HistoryOpenResult::Status::Reconciled);
    EXPECT_EQ(Serials(outside), (std::vector<int>{1, 2, 3}));  // the entries all match
    EXPECT_EQ(
        BookChanges(path),
        (std::vector<QString>{S("科目変更 現金（コード100・資産/流動資産・期首残高100,000） > "
                                "現金（コード100・資産/流動資産・期首残高900,000） "
                                "[期首残高] 由来不明")}));
    HistoryState again;
    EXPECT_EQ(OpenHistory(path, outside, again, kNow).status, HistoryOpenResult::Status::Matched);
}

// The history starts when the book is opened: what is done before the first
// save leaves a trace, and every save says who made it.
TEST_F(BookHistoryTest, DeletionBeforeTheFirstSaveIsRecordedAndSavesSayWho) {
    EXPECT_EQ(Serials(book), (std::vector<int>{1, 2, 3}));
    book.journal.erase(book.journal.begin() + 1);
    ASSERT_TRUE(Save().ok);
    EXPECT_EQ(Summary(path, false), (std::vector<QString>{S("削除2 2,000>-")}));
    const HistoryReadResult read = ReadHistory(path, HistoryFilter{});
    ASSERT_EQ(read.changes.size(), 1u);
    const QString who = read.changes[0].user;
    EXPECT_TRUE(who.contains(u'@')) << who.toStdString();
    EXPECT_TRUE(who.endsWith(QSysInfo::machineHostName())) << who.toStdString();
    ReportTable table;
    BuildHistoryTable(read.changes, &table);
    EXPECT_EQ(table.cell(0, 11), who);
    EXPECT_EQ(table.columns()[11].header, S("保存した人"));
}

// A history belongs to the book's file, not to a name for it.
TEST_F(BookHistoryTest, ASymlinkedBookSharesItsTargetsHistory) {
    const QString link = dir.filePath(S("link.trvo"));
    ASSERT_TRUE(QFile::link(path, link));
    EXPECT_EQ(CompanionPathFor(link), CompanionPathFor(path));
    Book viaLink = book;
    HistoryState s;
    EXPECT_EQ(OpenHistory(link, viaLink, s, kNow).status, HistoryOpenResult::Status::Matched);
    viaLink.insertEntry(Row("2025/02/25", "現金", "700", "売上", "d"));
    ASSERT_TRUE(RecordSave(link, viaLink, s, kNow, 60).ok);
    EXPECT_FALSE(QFileInfo::exists(link + S(".history")));
    EXPECT_EQ(Summary(path, false), (std::vector<QString>{S("追加4 ->700")}));
}

// A history that existed when the book was opened and is gone at the save is
// not quietly made anew: the caller is told first, and the next save starts it.
TEST_F(BookHistoryTest, DeletedOrEmptiedHistoryIsToldBeforeItStartsAnew) {
    for (const bool emptied : {false, true}) {
        SCOPED_TRACE(emptied ? "emptied" : "deleted");
        const QString companion = CompanionPathFor(path);
        if (emptied) {
            QFile f(companion);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        } else {
            ASSERT_TRUE(QFile::remove(companion));
        }
        book.insertEntry(Row("2025/02/26", "現金", "800", "売上", "e"));
        const std::vector<int> before = Serials(book);
        const HistorySaveResult told = Save();
        EXPECT_FALSE(told.ok);
        EXPECT_EQ(told.problem, CompanionProblem::Vanished);
        EXPECT_EQ(told.message, CompanionProblemText(CompanionProblem::Vanished));
        EXPECT_EQ(Serials(book), before);
        EXPECT_EQ(QFileInfo(companion).size(), 0);
        const HistorySaveResult anew = Save();
        ASSERT_TRUE(anew.ok) << anew.message.toStdString();
        EXPECT_EQ(anew.registered, int(book.journal.size()));
    }
}

// Progress is reported while a long registration is written.
TEST_F(HistoryStoreTest, ProgressIsReportedForALongRegistration) {
    book.journal.clear();
    for (int i = 0; i < 40000; ++i) {
        book.journal.push_back(Row("2025/02/01", "現金", "1", "売上", "x"));
    }
    qint64 last = 0;
    qint64 total = 0;
    int calls = 0;
    const HistorySaveResult r =
        RecordSave(path, book, state, kNow, 60, [&](qint64 done, qint64 all) {
            EXPECT_GT(done, last);
            last = done;
            total = all;
            ++calls;
        });
    ASSERT_TRUE(r.ok);
    EXPECT_GE(calls, 2);
    EXPECT_EQ(total, 40000);
    EXPECT_LE(last, total);
}

// Two programs with one book open (the lock warns, the user went on): the
// second save never gives a serial the first one gave, nor loses its records.
TEST_F(BookHistoryTest, ASaveByAnotherProgramInBetweenIsNotOverwrittenBySerials) {
    Book other = book;
    HistoryState otherState = state;
    other.insertEntry(Row("2025/02/25", "現金", "700", "売上", "from the other"));
    ASSERT_TRUE(RecordSave(path, other, otherState, kNow, 60).ok);
    ASSERT_EQ(WriteBookFile(other, path).status, BookWriteStatus::Ok);

    book.insertEntry(Row("2025/02/26", "現金", "800", "売上", "from this one"));
    const HistorySaveResult r = Save();
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(Serials(book), (std::vector<int>{1, 2, 3, 5}));
    // The other's entry is gone from this book: recorded as deleted, under its serial.
    EXPECT_EQ(Summary(path, false),
              (std::vector<QString>{S("追加4 ->700"), S("追加5 ->800 由来不明"),
                                    S("削除4 700>- 由来不明")}));
}
