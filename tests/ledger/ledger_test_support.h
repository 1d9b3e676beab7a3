#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "book/book.h"
#include "book/currency.h"
#include "ledger/report_table.h"
#include "support/book_builder.h"

namespace ledger_test {

using test_support::BookBuilder;
using test_support::Units;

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
