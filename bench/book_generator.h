#pragma once

#include <QDate>
#include <QString>
#include <cstdint>

#include "book/book.h"

// Plausible books of any size, the same for the same seed: a small trading
// company's chart of accounts (classes from the classification table, unique
// four-digit codes), opening balances in which assets equal liabilities plus
// capital, and a year of valid entries in priorityKey order.
// How amounts look. Real books repeat some amounts (rent, salaries, monthly
// fees, a customer's usual order) and otherwise hold odd yen amounts over many
// magnitudes: about 220,000 distinct amount texts per million entries, most not
// round. Round is the older style: hundreds of yen, a few thousand distinct.
enum class AmountStyle { Realistic, Round };

struct BookGeneratorOptions {
    std::uint64_t seed = 1;
    qint64 entries = 200;
    int accounts = 30;  // 2 to 990
    QDate firstDay = QDate(2024, 4, 1);
    int days = 365;
    AmountStyle amounts = AmountStyle::Realistic;
    QString companyName = QStringLiteral("株式会社みどり商事");
    QString closingPeriod = QStringLiteral("3月期末");
    QString fiscalYear = QStringLiteral("2024年度");
};

Book GenerateBook(const BookGeneratorOptions& options);
