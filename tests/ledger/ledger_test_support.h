#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "book/book.h"
#include "book/currency.h"
#include "ledger/report_table.h"

namespace ledger_test {

inline Currency Units(std::int64_t units) {
    return *Currency::FromUnits(units);
}

// A small book written the way the tests read best: accounts first, then journal
// rows in the order given (callers give them in date order).
struct BookBuilder {
    Book book;

    BookBuilder() { book.accounts.clear(); }

    BookBuilder& account(const QString& name, const QString& class1, const QString& class2,
                         const QString& class3 = QString(), std::int64_t opening = 0,
                         const QString& code = QString()) {
        Account a;
        a.name = name;
        a.class1 = class1;
        a.class2 = class2;
        a.class3 = class3;
        a.code = code.isEmpty() ? QString::number(100 + book.accounts.size()) : code;
        a.openingBalance = Units(opening);
        book.accounts.push_back(a);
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

// Rows as "a|b|c" lines: a failing comparison shows the whole report.
inline std::vector<std::string> Rows(const ReportTable& table) {
    std::vector<std::string> out;
    for (int i = 0; i < table.rowCount(); ++i) {
        out.push_back(table.row(i).join(u'|').toStdString());
    }
    return out;
}

inline std::vector<std::string> Headers(const ReportTable& table) {
    std::vector<std::string> out;
    for (const ReportTable::Column& c : table.columns()) {
        out.push_back(c.header.toStdString());
    }
    return out;
}

}  // namespace ledger_test
