#pragma once

// The book and request of the all-ledgers benchmarks (printing and workbook
// output measure the same run: 100 accounts over 10,000 entries).
#include <QString>

#include "book/date_text.h"
#include "book_generator.h"
#include "ledger/report_request.h"

inline const Book& BenchBook() {
    static const Book book = [] {
        BookGeneratorOptions options;
        options.entries = 10000;
        options.accounts = 100;
        return GenerateBook(options);
    }();
    return book;
}

inline ReportRequest AllLedgersRequest() {
    ReportRequest request;
    request.kind = ReportRequest::AllLedgers;
    request.target = QStringLiteral("全勘定科目");
    request.periodKind = ReportRequest::All;
    request.startDate = OpenStartDate();
    request.endDate = OpenEndDate();
    request.carryForward = 1;
    return request;
}
