#pragma once

#include <QString>

#include "reports/print/print_support.h"

class PageDevice;
class ReportTable;
struct Book;

// Any report table on ruled A4 pages: the title and the page number, the
// company, a heading row of the table's column headers, then one ruled line per
// row. The columns share the page width in proportion to their list widths;
// a text too wide for its cell is drawn smaller.
PrintResult PrintTable(PageDevice& device, const Book& book, const ReportTable& table,
                       const QString& title);
