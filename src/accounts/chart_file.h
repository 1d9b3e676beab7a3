#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "accounts/tax_categories.h"
#include "book/book.h"

// A chart of accounts kept as a data file, from which a new book takes its
// accounts. The form: UTF-8 text, one record a line, fields separated by tabs;
// lines starting with '#' and empty lines are skipped. The first record is
// 「科目表<TAB>NAME」 (the name the new-book window lists), the second the
// heading 「勘定科目 所属1 所属2 所属3 コード 税区分」, every other one an account.
// 所属3 and 税区分 may be empty (税区分 then defaults to 対象外).
struct ChartAccount {
    Account account;  // opening balance 0
    TaxCategoryId taxCategory = TaxCategoryId::OutOfScope;
};

struct Chart {
    QString name;
    QString path;  // the file it was read from; empty for one parsed from memory
    std::vector<ChartAccount> accounts;
};

struct ChartReadResult {
    std::optional<Chart> chart;
    QString problem;  // what is wrong, with the line; empty when read
};

// Every account is checked as the account editors check it: its class pair a
// row of the class table, its name within the byte limit and used once, its
// code digits within the limit and used once, its tax category a known code.
ChartReadResult ParseChart(const QByteArray& bytes);
ChartReadResult ReadChartFile(const QString& path);

// The accounts of a book made from the chart, in the chart's order.
std::vector<Account> ChartBookAccounts(const Chart& chart);

// One chart file found in the chart folders.
struct ChartListing {
    QString name;  // the chart's own name
    QString path;
};

// The charts of every folder, in folder order and in file-name order within a
// folder (*.tsv). A name already listed from an earlier folder hides the later
// file (the program's folder overrides the installed one); files that do not
// read are left out of the list, with their problem in `problems`.
std::vector<ChartListing> ListCharts(const QStringList& folders, QStringList* problems = nullptr);
