#pragma once

#include <QString>
#include <cstdint>

#include "book/book.h"
#include "book/currency.h"

// The tests' one way of making a small book: accounts first, then journal rows
// in the order given (callers give them in date order).
namespace test_support {

inline Currency Units(std::int64_t units) {
    return *Currency::FromUnits(units);
}

// An account as the builder makes it, for a test that puts one into a book itself.
inline Account AccountOf(const QString& name, const QString& class1, const QString& class2,
                         const QString& class3, std::int64_t opening, const QString& code) {
    Account a;
    a.name = name;
    a.class1 = class1;
    a.class2 = class2;
    a.class3 = class3;
    a.code = code;
    a.openingBalance = Units(opening);
    return a;
}

struct BookBuilder {
    Book book;

    BookBuilder() { book.accounts.clear(); }

    BookBuilder& company(const QString& name, const QString& closingPeriod = QString(),
                         const QString& fiscalYear = QString()) {
        book.company = CompanyInfo{name, closingPeriod, fiscalYear};
        return *this;
    }

    // An account; without a code it gets 100 + its place in the list.
    BookBuilder& account(const QString& name, const QString& class1, const QString& class2,
                         const QString& class3 = QString(), std::int64_t opening = 0,
                         const QString& code = QString()) {
        book.accounts.push_back(
            AccountOf(name, class1, class2, class3, opening,
                      code.isEmpty() ? QString::number(100 + book.accounts.size()) : code));
        return *this;
    }

    // The placeholder of a book without accounts: no name, no code, no list shows it.
    BookBuilder& placeholder() {
        book.accounts.push_back(Account{});
        return *this;
    }

    BookBuilder& entry(const QString& date, const QString& debit, const QString& amount,
                       const QString& credit, const QString& description = QString()) {
        JournalEntry e;
        e.date = date;
        e.debitAccount = debit;
        e.debitAmount = amount;
        e.creditAccount = credit;
        e.creditAmount = amount;
        e.description = description;
        e.priorityKey = QString(date).remove(u'/');
        book.journal.push_back(e);
        return *this;
    }
};

}  // namespace test_support
