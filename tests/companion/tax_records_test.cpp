#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTimeZone>

#include "book/book_file.h"
#include "book/book_lock.h"
#include "companion/book_unit.h"
#include "companion/companion_store.h"
#include "companion/history_query.h"
#include "companion/tax_records.h"
#include "ledger/ledger_test_support.h"

namespace {

using ledger_test::BookBuilder;

const QDateTime kNow(QDate(2025, 5, 1), QTime(10, 0), Qt::UTC);

// A shop: 売上高 preset to 課税売上10%, 仕入高 to 課税仕入10%, 雑収入 to 対象外.
Book Shop() {
    BookBuilder b;
    b.account(u"現金"_qs, u"資産"_qs, u"流動資産"_qs, QString(), 0, u"111"_qs)
        .account(u"仕入高"_qs, u"費用"_qs, u"売上原価"_qs, QString(), 0, u"711"_qs)
        .account(u"売上高"_qs, u"収益"_qs, u"売上高"_qs, QString(), 0, u"811"_qs)
        .account(u"雑収入"_qs, u"収益"_qs, u"営業外収益"_qs, QString(), 0, u"831"_qs);
    b.book.company.companyName = u"テスト商店"_qs;
    b.book.company.closingPeriod = u"3"_qs;
    b.book.company.fiscalYear = u"2025"_qs;
    for (const auto& [debit, credit, amount] : std::vector<std::tuple<QString, QString, QString>>{
             {u"現金"_qs, u"売上高"_qs, u"11,000"_qs},
             {u"仕入高"_qs, u"現金"_qs, u"5,500"_qs},
             {u"現金"_qs, u"雑収入"_qs, u"1,080"_qs}}) {
        b.book.insertEntry(JournalEntry{u"2025/04/01"_qs, debit, amount, credit, amount, u"取引"_qs,
                                        u"20250401"_qs});
    }
    return b.book;
}

// The category each row is classed with, by code.
std::vector<QString> Classes(const Book& book, const BookTaxRecords& records) {
    TaxRowClassifier classify;
    QString failure;
    EXPECT_TRUE(RecordedTaxClassifier(book, records, &classify, &failure)) << failure.toStdString();
    std::vector<QString> out;
    for (qsizetype i = 0; classify && i < qsizetype(book.journal.size()); ++i) {
        out.push_back(TaxCategoryCode(classify(i).category));
    }
    return out;
}

class TaxRecordsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(u"book.trvo"_qs);
        book = Shop();
    }
    void Save() {
        BookSaveSettings settings;
        settings.keepBackups = 0;
        settings.now = kNow;
        const BookSaveOutcome saved =
            SaveBookUnit(book, history, lock, path, settings, &vouchers, &tax);
        ASSERT_EQ(saved.status, BookSaveOutcome::Status::Saved) << saved.detail.toStdString();
        EXPECT_TRUE(saved.taxProblem.isEmpty()) << saved.taxProblem.toStdString();
    }
    void Reopen() {
        BookOpenOutcome opened = OpenBookUnit(path, kNow, dir.filePath(u"backups"_qs));
        ASSERT_EQ(opened.status, BookOpenOutcome::Status::Opened);
        EXPECT_TRUE(opened.taxLoad.ok) << opened.taxLoad.message.toStdString();
        book = std::move(opened.book);
        history = std::move(opened.history);
        vouchers = std::move(opened.vouchers);
        tax = std::move(opened.tax);
    }

    QTemporaryDir dir;
    QString path;
    Book book;
    HistoryState history;
    BookVouchers vouchers;
    BookTaxRecords tax;
    BookLock lock;
};

TEST_F(TaxRecordsTest, CategoriesAndSettingsComeBackAfterSaving) {
    Save();  // rows get their serials
    EXPECT_EQ(Classes(book, tax), (std::vector<QString>{u"S10"_qs, u"P10"_qs, u"OUT"_qs}));
    SetAccountTaxCategory(book, tax, u"売上高"_qs, TaxCategoryId::Sales8, 2);
    tax.entries[book.journal.serial(2)] = {u"S08"_qs, 4};  // the 雑収入 row is a sale too
    tax.method = TaxMethod::Simplified;
    tax.businessType = BusinessType::Individual;
    tax.businessKind = 5;
    Save();
    tax.clear();
    Reopen();
    EXPECT_EQ(Classes(book, tax), (std::vector<QString>{u"S08"_qs, u"P10"_qs, u"S08"_qs}));
    const TaxReturnSettings settings = RecordedTaxReturnSettings(tax);
    EXPECT_EQ(settings.method, TaxMethod::Simplified);
    EXPECT_EQ(settings.businessType, BusinessType::Individual);
    EXPECT_EQ(settings.businessKind, 5);
    const AccountTaxDefaults defaults = RecordedAccountTaxDefaults(book, tax, nullptr);
    EXPECT_EQ(defaults.value(u"売上高"_qs).businessKind, 2);
    // Shown as the row's own, or as its account's.
    const ShownTaxCategory own = ShownTaxCategoryOf(book, tax, defaults, 2);
    EXPECT_TRUE(own.own);
    EXPECT_EQ(own.name, TaxCategoryName(TaxCategoryId::Sales8));
    EXPECT_FALSE(ShownTaxCategoryOf(book, tax, defaults, 1).own);
}

TEST_F(TaxRecordsTest, ARenamedAccountKeepsItsCategoryHereAndAfterAnotherProgramRenamedIt) {
    SetAccountTaxCategory(book, tax, u"売上高"_qs, TaxCategoryId::ExportSales);
    Save();
    // Renamed in this program: the record is found by the code and saved under the new name.
    book.accounts[2].name = u"売上"_qs;
    book.journal.renameAccount(u"売上高"_qs, u"売上"_qs);
    EXPECT_EQ(Classes(book, tax)[0], u"SEX"_qs);
    Save();
    Reopen();
    EXPECT_EQ(Classes(book, tax)[0], u"SEX"_qs);
    // Renamed by another program, which writes only the book.
    book.accounts[2].name = u"製品売上"_qs;
    book.journal.renameAccount(u"売上"_qs, u"製品売上"_qs);
    ASSERT_EQ(WriteBookFile(book, path).status, BookWriteStatus::Ok);
    Reopen();
    EXPECT_EQ(Classes(book, tax)[0], u"SEX"_qs);
    // A new account under the old code's name takes its preset, not the record.
    SetAccountTaxCategory(book, tax, u"製品売上"_qs, TaxCategoryId::NonTaxableSales);
    EXPECT_EQ(RecordedAccountTaxDefaults(book, tax, nullptr).value(u"製品売上"_qs).category,
              TaxCategoryId::NonTaxableSales);
    EXPECT_EQ(tax.accounts.size(), 1u);
}

TEST_F(TaxRecordsTest, RowsABookEditedElsewhereGaveNoRecordTakeTheirAccountsDefault) {
    Save();
    tax.entries[book.journal.serial(0)] = {u"S08"_qs, 0};
    tax.entries[book.journal.serial(2)] = {u"NT"_qs, 0};  // unknown: kept, named, not guessed
    Save();
    // Another program deletes the first row and adds one; the book alone is written.
    book.journal.erase(0, 1);
    book.insertEntry(JournalEntry{u"2025/04/02"_qs, u"現金"_qs, u"2,200"_qs, u"売上高"_qs,
                                  u"2,200"_qs, u"追加"_qs, u"20250402"_qs});
    ASSERT_EQ(WriteBookFile(book, path).status, BookWriteStatus::Ok);
    Reopen();
    TaxRowClassifier classify;
    QString failure;
    EXPECT_FALSE(RecordedTaxClassifier(book, tax, &classify, &failure));
    EXPECT_NE(failure.indexOf(u"「NT」"_qs), -1) << failure.toStdString();
    // The unknown code is kept through a save, the deleted row's record dropped.
    Save();
    Reopen();
    ASSERT_EQ(tax.entries.size(), 1u);
    EXPECT_EQ(tax.entries.begin()->second.category, u"NT"_qs);
    tax.entries.clear();
    // In date order: the purchase, 雑収入 and the added sale, which took 売上高's default.
    EXPECT_EQ(Classes(book, tax), (std::vector<QString>{u"P10"_qs, u"OUT"_qs, u"S10"_qs}));
}

TEST_F(TaxRecordsTest, RecordsThatCouldNotBeReadAreNotSavedOver) {
    SetAccountTaxCategory(book, tax, u"売上高"_qs, TaxCategoryId::Sales8);
    Save();
    {
        CompanionStore db(CompanionPathFor(path), CompanionStore::Access::Write, path);
        ASSERT_TRUE(db.exec("UPDATE modules SET version = 99 WHERE name = 'tax'"))
            << db.detail().toStdString();
    }
    BookOpenOutcome opened = OpenBookUnit(path, kNow, dir.filePath(u"backups"_qs));
    EXPECT_FALSE(opened.taxLoad.ok);
    EXPECT_TRUE(opened.tax.unreadable);
    EXPECT_NE(opened.taxLoad.message.indexOf(u"税区分"_qs), -1);
    EXPECT_FALSE(SaveTaxRecords(path, opened.book, opened.tax).ok);
}

// 経理方式, the split's rounding and the interim payments come back after a
// save; the interim payments reach the return's ⑩ and ㉑ but not the next
// year; a newer program's setting (an unknown key, or a value this program
// cannot read) is kept through a save here.
TEST_F(TaxRecordsTest, AccountingRoundingAndInterimPaymentsComeBackAndStayWithTheirYear) {
    EXPECT_EQ(tax.accounting, TaxAccounting::Inclusive);
    EXPECT_EQ(tax.rounding, TaxRounding::Truncate);
    tax.accounting = TaxAccounting::Exclusive;
    tax.rounding = TaxRounding::HalfUp;
    tax.interimNational = *Currency::FromUnits(12300);
    tax.interimLocal = *Currency::FromUnits(3400);
    Save();
    {
        CompanionStore db(CompanionPathFor(path), CompanionStore::Access::Write, path);
        ASSERT_TRUE(db.exec("INSERT INTO tax_setting (key, value) VALUES ('later', 'x')"));
    }
    tax.clear();
    Reopen();
    EXPECT_EQ(tax.accounting, TaxAccounting::Exclusive);
    EXPECT_EQ(tax.rounding, TaxRounding::HalfUp);
    const TaxReturnSettings settings = RecordedTaxReturnSettings(tax);
    EXPECT_EQ(settings.interimNational, *Currency::FromUnits(12300));
    EXPECT_EQ(settings.interimLocal, *Currency::FromUnits(3400));
    EXPECT_TRUE(TaxReportInputsOf(book, tax).refusal.isEmpty());

    const BookTaxRecords next = TaxRecordsForNextYear(tax);
    EXPECT_EQ(next.accounting, TaxAccounting::Exclusive);
    EXPECT_EQ(next.rounding, TaxRounding::HalfUp);
    EXPECT_TRUE(next.interimNational.isZero());
    EXPECT_TRUE(next.interimLocal.isZero());

    // Back to the defaults, with the rounding written by a newer program.
    tax.accounting = TaxAccounting::Inclusive;
    tax.rounding = TaxRounding::Truncate;
    tax.interimNational = Currency();
    Save();
    {
        CompanionStore db(CompanionPathFor(path), CompanionStore::Access::Write, path);
        ASSERT_TRUE(db.exec("INSERT INTO tax_setting (key, value) VALUES ('rounding', 'bank')"));
    }
    Reopen();
    EXPECT_EQ(tax.accounting, TaxAccounting::Inclusive);
    EXPECT_TRUE(tax.interimNational.isZero());
    EXPECT_EQ(tax.interimLocal, *Currency::FromUnits(3400));
    EXPECT_NE(TaxReportInputsOf(book, tax).refusal.indexOf(u"rounding=bank"_qs), -1);
    Save();
    Reopen();
    EXPECT_EQ(tax.otherSettings, (std::map<QString, QString>{{u"later"_qs, u"x"_qs}}));
    EXPECT_EQ(tax.unknownSettings, QStringList{u"rounding=bank"_qs});
    // A rounding chosen here replaces the one this program could not read.
    tax.rounding = TaxRounding::Up;
    Save();
    Reopen();
    EXPECT_EQ(tax.rounding, TaxRounding::Up);
    EXPECT_TRUE(tax.unknownSettings.isEmpty());
}

// A change of the tax settings is recorded in the history with the basic
// information's, by the names the window gives them; a save that changes
// none records none.
TEST_F(TaxRecordsTest, ChangedSettingsAreRecordedInTheHistory) {
    Save();
    tax.accounting = TaxAccounting::Exclusive;
    tax.interimNational = *Currency::FromUnits(12300);
    tax.method = TaxMethod::Simplified;
    Save();
    Save();
    const HistoryReadResult read = ReadHistory(path, HistoryFilter{});
    ASSERT_TRUE(read.ok) << read.message.toStdString();
    QStringList seen;
    for (const HistoryChange& ch : read.changes) {
        if (ch.subject == HistoryChange::Subject::Info) {
            EXPECT_EQ(ch.kind, u"基礎情報"_qs);
            seen.append(ch.before->description + u" → "_qs + ch.after->description);
        }
    }
    EXPECT_EQ(seen, (QStringList{u"課税方式：原則課税（割戻し計算） → 課税方式：簡易課税"_qs,
                                 u"経理方式：税込経理 → 経理方式：税抜経理"_qs,
                                 u"中間納付税額：0 → 中間納付税額：12,300"_qs}));
}

TEST(InterimAmountText, TakesWholeNonNegativeYenOnly) {
    for (const auto& [text, yen] : std::vector<std::pair<QString, std::int64_t>>{
             {u"12,300"_qs, 12300}, {u" 0 "_qs, 0}, {u"１２３"_qs, 123}}) {
        const std::optional<Currency> amount = InterimAmountOf(text);
        ASSERT_TRUE(amount.has_value()) << text.toStdString();
        EXPECT_EQ(*amount, *Currency::FromUnits(yen)) << text.toStdString();
    }
    for (const QString& text : {u"-100"_qs, u"12.5"_qs, u"abc"_qs, u""_qs}) {
        EXPECT_FALSE(InterimAmountOf(text).has_value()) << text.toStdString();
    }
}

}  // namespace

TEST_F(TaxRecordsTest, ACategoryChangedAloneIsRecordedInTheHistoryBeforeAndAfter) {
    Save();  // the rows are registered: no category change of theirs
    Reopen();
    const int sale = book.journal.serial(0);
    const auto changes = [&] {
        QStringList out;
        HistoryFilter filter;
        for (const HistoryChange& c : ReadHistory(path, filter).changes) {
            if (c.kind == u"税区分") {
                out.push_back(QString::number(c.serial) + u' ' + c.before->description + u" → "_qs +
                              c.after->description);
            }
        }
        return out;
    };
    EXPECT_TRUE(changes().isEmpty());
    const QString name = u"連番%1の仕訳の税区分："_qs.arg(sale);
    book.journal.setTaxCategory(0, TaxCategoryMark(TaxCategoryId::Sales8));
    Save();
    book.journal.setTaxCategory(0, TaxCategoryMark(TaxCategoryId::ExportSales));
    Save();
    Save();  // nothing changed: nothing recorded
    book.journal.setTaxCategory(0, kNoTaxMark);
    Save();
    EXPECT_EQ(changes(), (QStringList{QString::number(sale) + u' ' + name +
                                          u"勘定科目の既定 → "_qs + name + u"課税売上8%（軽減）"_qs,
                                      QString::number(sale) + u' ' + name +
                                          u"課税売上8%（軽減） → "_qs + name + u"輸出免税"_qs,
                                      QString::number(sale) + u' ' + name + u"輸出免税 → "_qs +
                                          name + u"勘定科目の既定"_qs}));
    // The entry's own history lists them.
    HistoryFilter own;
    own.serial = sale;
    int found = 0;
    for (const HistoryChange& c : ReadHistory(path, own).changes) {
        found += c.kind == u"税区分" ? 1 : 0;
    }
    EXPECT_EQ(found, 3);
    // An entry added with a category is an addition, not a change.
    book.insertEntry(JournalEntry{u"2025/04/03"_qs, u"現金"_qs, u"550"_qs, u"売上高"_qs, u"550"_qs,
                                  u"追加"_qs, u"20250403"_qs});
    book.journal.setTaxCategory(qsizetype(book.journal.size()) - 1,
                                TaxCategoryMark(TaxCategoryId::Sales8));
    Save();
    EXPECT_EQ(changes().size(), 3);
}
