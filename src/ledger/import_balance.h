#pragma once

#include <QDate>
#include <QString>
#include <optional>

#include "book/book.h"
#include "book/currency.h"

// The book's balance of an imported account set against the statement's own
// 残高: after an import both should say the same at the statement's last day,
// and a difference names a line missing, doubled or mis-read.
struct ImportBalanceCheck {
    bool available = false;  // the statement had a 残高 and the balance could be computed
    QDate date;
    Currency book;        // the account's balance at the end of `date`
    Currency statement;   // the statement's last 残高
    Currency difference;  // book - statement
    QString problem;      // why the book's balance could not be computed
    bool matches() const { return available && difference.isZero(); }
    // "残高は明細と一致します（2025/04/30 98,766）" or the difference named.
    QString message() const;
};

// `book` as it stands after the import; no 残高 gives a check not available
// with no problem.
ImportBalanceCheck CheckImportBalance(const Book& book, const QString& account,
                                      const std::optional<Currency>& statementBalance,
                                      const QDate& date);
