#include "journal/entry_check.h"

#include <gtest/gtest.h>

#include "journal/entry_insert.h"
#include "ledger/ledger_test_support.h"

namespace {

using ledger_test::BookBuilder;

Book Accounts() {
    BookBuilder b;
    b.account(u"現金"_qs, u"資産"_qs, u"流動資産"_qs, QString(), 0, u"1110"_qs)
        .account(u"売上"_qs, u"収益"_qs, u"売上高"_qs, QString(), 0, u"5"_qs)
        .account(u"ＡＢＣ"_qs, u"費用"_qs, u"売上原価"_qs, QString(), 0, u"7000"_qs)
        .account(u"現金"_qs, u"資産"_qs, u"流動資産"_qs, QString(), 0, u"9999"_qs);
    return b.book;
}

EntryTexts Texts(const QString& date = u"2004/01/10"_qs, const QString& debit = u"現金"_qs,
                 const QString& debitAmount = u"1,000"_qs, const QString& credit = u"売上"_qs,
                 const QString& creditAmount = u"1,000"_qs,
                 const QString& description = u"売上"_qs) {
    return EntryTexts{date, debit, debitAmount, credit, creditAmount, description};
}

TEST(ValidateEntry, MessagesInRuleOrder) {
    const Book book = Accounts();
    struct Case {
        const char* what;
        EntryTexts texts;
        const char16_t* messages;
    };
    const Case cases[] = {
        {"valid", Texts(), u""},
        {"one-digit month and day", Texts(u"2004/1/5"_qs), u""},
        {"empty description",
         Texts(u"2004/01/10"_qs, u"現金"_qs, u"1"_qs, u"売上"_qs, u"1"_qs, QString()),
         u"すべての項目を入力してください。\r\n"},
        {"empty date", Texts(QString()),
         u"すべての項目を入力してください。\r\n正しい日付が入力されていません。\r\n"},
        {"empty debit account", Texts(u"2004/01/10"_qs, QString()),
         u"すべての項目を入力してください。\r\n「」は勘定科目のリストにありません。\r\n"},
        {"thirteenth month, unequal amounts",
         Texts(u"2004/13/01"_qs, u"現金"_qs, u"100"_qs, u"売上"_qs, u"200"_qs),
         u"正しい日付が入力されていません。\r\n貸借の金額が異なります。\r\n"},
        {"29 February outside a leap year", Texts(u"2005/02/29"_qs),
         u"正しい日付が入力されていません。\r\n"},
        {"trailing blank and full-width letters",
         Texts(u"2004/01/10"_qs, u"現金 "_qs, u"1"_qs, u"ABC"_qs, u"1"_qs),
         u"「現金 "
         u"」は勘定科目のリストにありません。\r\n「ABC」は勘定科目のリストにありません。\r\n"},
        {"1,000 against 1000",
         Texts(u"2004/01/10"_qs, u"現金"_qs, u"1,000"_qs, u"売上"_qs, u"1000"_qs),
         u"貸借の金額が異なります。\r\n"},
        {"letters on both sides: one number message",
         Texts(u"2004/01/10"_qs, u"現金"_qs, u"abc"_qs, u"売上"_qs, u"abc"_qs),
         u"金額は半角数字で入力してください。\r\n"},
        {"full-width digits",
         Texts(u"2004/01/10"_qs, u"現金"_qs, u"１００"_qs, u"売上"_qs, u"100"_qs),
         u"金額は半角数字で入力してください。\r\n貸借の金額が異なります。\r\n"},
        {"everything empty", EntryTexts{},
         u"すべての項目を入力してください。\r\n正しい日付が入力されていません。\r\n"
         u"「」は勘定科目のリストにありません。\r\n「」は勘定科目のリストにありません。\r\n"
         u"金額は半角数字で入力してください。\r\n"},
    };
    for (const Case& c : cases) {
        const EntryCheck check = ValidateEntry(book, c.texts);
        EXPECT_EQ(check.messages, QString::fromUtf16(c.messages)) << c.what;
        EXPECT_EQ(check.ok, check.messages.isEmpty()) << c.what;
    }
    EXPECT_EQ(ValidateEntry(book, Texts()).debitCode, u"1110"_qs);  // the first 現金
    EXPECT_EQ(ValidateEntry(book, Texts(QString(), u"売上"_qs)).debitCode, u"5"_qs);
}

TEST(InsertEntryRow, BuildsTheRowAndPutsItInKeyOrder) {
    Book book = Accounts();
    AppState state;
    auto add = [&](const EntryTexts& texts) {
        return InsertEntryRow(book, state, 0, texts, ValidateEntry(book, texts));
    };
    EXPECT_EQ(
        add(Texts(u"2004/1/5"_qs, u"現金"_qs, u"1,000"_qs, u"売上"_qs, u"1,000"_qs, u" 一 "_qs)),
        0);
    const JournalEntry& first = book.journal[0];
    EXPECT_EQ(first.date, u"2004/01/05"_qs);
    EXPECT_EQ(first.priorityKey, u"20040105111"_qs);
    EXPECT_EQ(first.description, u" 一 "_qs);  // five texts unchanged
    EXPECT_EQ(first.debitAmount, u"1,000"_qs);
    EXPECT_EQ(state.Henkou, 1);

    // Same day: ordered by the code's first three characters, whatever the order of entry.
    EXPECT_EQ(add(Texts(u"2004/01/05"_qs, u"ＡＢＣ"_qs, u"5"_qs, u"現金"_qs, u"5"_qs, u"二"_qs)),
              1);
    EXPECT_EQ(add(Texts(u"2004/01/05"_qs, u"売上"_qs, u"5"_qs, u"現金"_qs, u"5"_qs, u"三"_qs)), 1);
    EXPECT_EQ(book.journal[1].priorityKey, u"200401055"_qs);  // a code shorter than three
    EXPECT_EQ(add(Texts(u"2004/01/05"_qs, u"現金"_qs, u"5"_qs, u"売上"_qs, u"5"_qs, u"四"_qs)), 1);
    EXPECT_EQ(add(Texts(u"2003/12/31"_qs, u"現金"_qs, u"5"_qs, u"売上"_qs, u"5"_qs, u"先頭"_qs)),
              0);
    EXPECT_EQ(add(Texts(u"2004/12/31"_qs, u"現金"_qs, u"5"_qs, u"売上"_qs, u"5"_qs, u"末尾"_qs)),
              5);
    QStringList order;
    for (const JournalEntry& e : book.journal) {
        order.append(e.description);
    }
    EXPECT_EQ(order,
              (QStringList{u"先頭"_qs, u" 一 "_qs, u"四"_qs, u"三"_qs, u"二"_qs, u"末尾"_qs}));
}

TEST(InsertEntryRow, ReplacesOrRefusesAndAlwaysMarksTheBookChanged) {
    Book book = Accounts();
    AppState state;
    for (const QString& d : {u"2004/01/01"_qs, u"2004/02/01"_qs, u"2004/03/01"_qs}) {
        const EntryTexts t = Texts(d, u"現金"_qs, u"1"_qs, u"売上"_qs, u"1"_qs, d);
        InsertEntryRow(book, state, 0, t, ValidateEntry(book, t));
    }
    // Row 1 moves to the end when its date changes.
    EntryTexts moved =
        Texts(u"2004/04/01"_qs, u"現金"_qs, u"9"_qs, u"売上"_qs, u"9"_qs, u"移動"_qs);
    EXPECT_EQ(InsertEntryRow(book, state, 1, moved, ValidateEntry(book, moved)), 2);
    ASSERT_EQ(book.journal.size(), 3u);
    EXPECT_EQ(book.journal[0].date, u"2004/02/01"_qs);
    EXPECT_EQ(book.journal[2].description, u"移動"_qs);

    const std::vector<JournalEntry> before = book.journal;
    auto same = [&] {
        return book.journal.size() == before.size() &&
               std::equal(before.begin(), before.end(), book.journal.begin(),
                          [](const JournalEntry& a, const JournalEntry& b) {
                              return a.description == b.description && a.date == b.date;
                          });
    };
    state.Henkou = 0;
    const EntryTexts unequal = Texts(u"2004/05/01"_qs, u"現金"_qs, u"1"_qs, u"売上"_qs, u"2"_qs);
    EXPECT_EQ(InsertEntryRow(book, state, 2, unequal, ValidateEntry(book, unequal)), -1);
    EXPECT_TRUE(same());
    EXPECT_EQ(state.Henkou, 1);

    state.Henkou = 0;
    EXPECT_EQ(InsertEntryRow(book, state, 4, moved, ValidateEntry(book, moved)), -1);  // no row 4
    EXPECT_TRUE(same());
    EXPECT_EQ(state.Henkou, 1);

    state.Henkou = 0;
    EXPECT_FALSE(DeleteEntry(book, state, 0));
    EXPECT_FALSE(DeleteEntry(book, state, 4));
    EXPECT_TRUE(same());
    EXPECT_TRUE(DeleteEntry(book, state, 2));
    EXPECT_EQ(state.Henkou, 1);
    ASSERT_EQ(book.journal.size(), 2u);
    EXPECT_EQ(book.journal[1].description, u"移動"_qs);
}

}  // namespace
