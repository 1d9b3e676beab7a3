#pragma once

#include <QByteArray>
#include <QString>
#include <deque>
#include <map>
#include <tuple>
#include <vector>

#include "reports/spreadsheet/flat_document.h"

// The cell styles of a flat OpenDocument spreadsheet as the style part of an
// Office Open XML workbook: each style the cells name, its parents' and the
// default's properties folded in, becomes one cell format (font, fill,
// border, alignment, number format), the same ones shared.
namespace xlsx {

// Lengths as written in the flat document ("12mm", "0.5in", "10pt") in points;
// 0 when unreadable.
double Points(const QString& length);

// Escapes `text` for element content or an attribute value; characters XML
// cannot hold are left out.
void AppendXml(QByteArray* out, const QString& text);
// A cell's text: as AppendXml, but characters XML cannot hold are spelled
// "_xHHHH_" as the format has them, and a literal "_xHHHH_" keeps its "_".
void AppendCellText(QByteArray* out, const QString& text);

class StyleSheet {
  public:
    // The document's style sections, each read whole; number styles, cell
    // styles and font faces are taken from them, the rest passed over.
    void addFontFaces(const FlatNode& declarations);
    void addStyles(const FlatNode& section);

    // The cell format of the style named (empty: the default style); 0 is
    // the default's.
    int cellFormat(const QString& styleName);

    QByteArray xml();

  private:
    struct CellFormat {
        int numberFormat = 0, font = 0, fill = 0, border = 0;
        QByteArray alignment;  // the alignment element, or empty
        bool operator<(const CellFormat& o) const {
            return std::tie(numberFormat, font, fill, border, alignment) <
                   std::tie(o.numberFormat, o.font, o.fill, o.border, o.alignment);
        }
    };
    struct Style {
        QString parent;
        QString dataStyle;
        std::map<QString, QString> properties;  // "c|fo:border", "p|...", "t|..."
    };

    std::map<QString, QString> folded(const QString& styleName, QString* dataStyle) const;
    int numberFormat(const QString& dataStyle);
    QString numberCode(const QString& dataStyle, int depth = 0) const;
    static int Intern(std::map<QByteArray, int>& table, std::vector<QByteArray>& order,
                      const QByteArray& item);

    std::map<QString, QString> fontFamilies_;
    std::map<QString, Style> styles_;
    Style defaultStyle_;
    std::map<QString, const FlatNode*> numberStyles_;
    std::deque<FlatNode> kept_;  // the sections the number styles point into

    std::map<QString, int> byName_;
    std::map<CellFormat, int> formats_;
    std::vector<CellFormat> formatOrder_;
    std::map<QString, int> codes_;  // custom number formats, from 164
    std::map<QByteArray, int> fonts_, fills_, borders_;
    std::vector<QByteArray> fontOrder_, fillOrder_, borderOrder_;
};

}  // namespace xlsx
