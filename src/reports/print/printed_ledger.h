#pragma once

#include <QString>

#include "reports/print/print_support.h"

class PageDevice;
class ProgressSink;
class ReportTable;
struct Book;
struct ReportRequest;

// Prints `table` as the general ledger of the account named `accountName`:
// page head, account line, column headings, a rule under every row and double
// rules under total lines. An unknown name gets "勘定科目がありませんでした。"
// through `notice` and prints nothing. Within a batch the document stays open.
PrintResult PrintLedger(PageDevice& device, const Book& book, const ReportTable& table,
                        const QString& accountName, bool withinBatch, const PrintNotice& notice);

// Computes and prints the ledger of every account worth printing, each from a
// new page and numbered from 1, as one document; progress goes to `progress`.
// Leaves `table` without rows and columns.
PrintResult PrintAllLedgers(PageDevice& device, const Book& book, const ReportRequest& request,
                            ReportTable& table, ProgressSink& progress);
