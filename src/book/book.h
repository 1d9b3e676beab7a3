#pragma once

#include <QString>
#include <vector>

#include "book/currency.h"
#include "book/journal.h"

// The one book in memory: basic information, chart of accounts, journal.

struct CompanyInfo {
    QString companyName;    // 会社名; a book counts as open exactly when this is not empty
    QString closingPeriod;  // 決算期, free text
    QString fiscalYear;     // 年度, free text
};

struct Account {
    QString name;             // 勘定科目; journal entries refer to accounts by this text
    QString class1;           // 所属1, top class
    QString class2;           // 所属2
    QString class3;           // 所属3 (may be empty)
    QString code;             // コード, digits
    Currency openingBalance;  // 期首残高, signed in the account's natural direction

    // An account with an empty name or code is the placeholder of a book without
    // accounts: counted and saved, but no list shows it.
    bool isPlaceholder() const { return name.isEmpty() || code.isEmpty(); }
};

// Byte limits of the entry windows (code page 932 bytes) and of the file fields.
namespace limits {
constexpr int kCompanyName = 50;
constexpr int kClosingPeriod = 15;
constexpr int kFiscalYear = 15;
constexpr int kAccountName = 15;
constexpr int kAccountCode = 4;  // characters
constexpr int kDate = 10;        // characters
// A date as people type it where it is read and rewritten before use
// (令和10年12月31日); it is still stored "yyyy/mm/dd".
constexpr int kTypedDate = 16;  // bytes
constexpr int kAmount = 20;     // characters
constexpr int kDescription = 30;
constexpr int kMaxAccounts = 990;  // records 11 to 1000 of the book file
}  // namespace limits

struct Book {
    CompanyInfo company;
    std::vector<Account> accounts{Account{}};  // never empty: the placeholder
    Journal journal;                           // ascending priorityKey

    bool isOpen() const { return !company.companyName.isEmpty(); }

    // Leaves exactly one placeholder account.
    void resetAccounts();

    // Puts a row at its place in priorityKey order, after rows with an equal key
    // (so rows of one key keep the order they were entered in). Returns its
    // 0-based index.
    qsizetype insertEntry(JournalEntry entry);
    // Index a row with this key would take (after rows with an equal key).
    qsizetype insertionIndex(const QString& priorityKey) const;

    // The first account (table order) with exactly this name, or -1.
    qsizetype findAccount(const QString& name) const;
};
