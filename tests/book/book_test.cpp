/*
 * Checks the book in memory: the account list falls back to one placeholder, insertEntry returns
 * the index at which it put the entry, and findAccount returns the first match or -1.
 */
#include "book/book.h"

#include <gtest/gtest.h>
#include <QStringList>

namespace {

JournalEntry row(const QString& key, const QString& description) {
    JournalEntry e;
    e.priorityKey = key;
    e.description = description;
    return e;
}

TEST(Book, StartsWithOnePlaceholderAccountAndNoBookOpen) {
    Book book;
    ASSERT_EQ(book.accounts.size(), 1u);
    EXPECT_TRUE(book.accounts[0].isPlaceholder());
    EXPECT_FALSE(book.isOpen());
    book.accounts.push_back(Account{u"現金"_qs, {}, {}, {}, u"111"_qs, {}});
    book.resetAccounts();
    ASSERT_EQ(book.accounts.size(), 1u);
    EXPECT_TRUE(book.accounts[0].name.isEmpty());
}

TEST(Book, JournalStaysInKeyOrderAndEqualKeysKeepEntryOrder) {
    Book book;
    EXPECT_EQ(book.insertEntry(row(u"20040110111"_qs, u"a"_qs)), 0);
    EXPECT_EQ(book.insertEntry(row(u"20040101500"_qs, u"earliest"_qs)), 0);
    EXPECT_EQ(book.insertEntry(row(u"20041231111"_qs, u"latest"_qs)), 2);
    EXPECT_EQ(book.insertEntry(row(u"20040110111"_qs, u"b"_qs)), 2);
    // Keys compare as text, not as numbers. The ninth character is 5 here and 1 in the keys of a
    // and b, so this shorter key comes after them at index 3, though as a number it would be the
    // smallest.
    EXPECT_EQ(book.insertEntry(row(u"200401105"_qs, u"short code"_qs)), 3);
    QStringList order;
    for (const JournalEntry& e : book.journal) {
        order << e.description;
    }
    EXPECT_EQ(order.join(u','), u"earliest,a,b,short code,latest");
}

TEST(Book, FindAccountIsExactAndTakesTheFirst) {
    Book book;
    book.accounts = {Account{u"現金"_qs}, Account{u"ＡＢＣ"_qs}, Account{u"現金"_qs}};
    EXPECT_EQ(book.findAccount(u"現金"_qs), 0);
    // Full-width and plain letters are different names, and a trailing blank is not trimmed.
    EXPECT_EQ(book.findAccount(u"ABC"_qs), -1);
    EXPECT_EQ(book.findAccount(u"現金 "_qs), -1);
}

}  // namespace
