#pragma once

#include <QByteArray>
#include <QString>

// A filled flat OpenDocument spreadsheet (FlatTemplate::render) written as an
// Office Open XML workbook (.xlsx) by our own code, so saving one needs no
// office. Kept: every sheet (name, shown or hidden, the active one), the
// cells' values (numbers as numbers, every text as a text: nothing written
// becomes a formula, and a template's formula keeps only its value), the
// styles (fonts, fills, borders, alignment, number formats), merged cells,
// links, column widths and row heights, and the page set-up (paper,
// orientation, margins, scaling, page order, print titles and ranges, the
// footer's fields). Sheet names the format refuses are substituted, and the
// links to them follow.
//
// Returns false, with `error` set to a message for the user, when the text
// is not a flat spreadsheet document or the workbook would outgrow the format.
bool WriteXlsxWorkbook(const QByteArray& flatDocument, int activeSheet, QByteArray* xlsx,
                       QString* error);

// Whether a save at `path` is an .xlsx, the format written by our own code.
bool IsXlsxPath(const QString& path);

// Column widths: the workbook counts them in characters of its default font
// (the format holds at most 255; a row at most 409 points).
double XlsxColumnCharacters(double points);
