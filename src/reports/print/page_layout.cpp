#include "reports/print/page_layout.h"

#include <QStringList>
#include <cmath>

#include "reports/print/page_device.h"

void SetUpPage(PageDevice& device, float fontSize, int lineWidth) {
    device.setUnitsMillimetres();
    device.setFontSize(fontSize);
    device.setPaperA4();
    device.setLineStyle(PageDevice::DashDot);
    device.setLineWidth(lineWidth);
}

namespace {

// Draws the characters one by one with equal gaps before, between and after
// them. Surrogate pairs stay together so no half character is ever drawn.
void DrawSpread(PageDevice& device, float left, float ty, float width, const QString& text) {
    QStringList characters;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            characters.append(text.mid(i, 2));
            ++i;
        } else {
            characters.append(QString(text[i]));
        }
    }
    const float textWidth = device.textWidth(text);
    const float gap = (width - textWidth) / float(characters.size() + 1);
    float x = left;
    for (const QString& character : characters) {
        x += gap;
        device.drawText(x, ty, character);
        x += device.textWidth(character);
    }
}

}  // namespace

void DrawCellText(PageDevice& device, float left, float top, float width, float height,
                  const QString& text, float fontSize, CellAlign align, float inset) {
    device.setFontSize(fontSize);
    if (device.textWidth(text) > width) {
        for (int k = 0;;) {
            if (!(device.textWidth(text) > width)) {
                break;
            }
            ++k;
            if (fontSize >= float(k)) {
                device.setFontSize(fontSize - float(k));
            } else {
                break;
            }
        }
    }
    const float ty = top + (height - device.textHeight(text)) / 2;
    float x = left;
    switch (align) {
        case CellAlign::Left:
            x = left + inset;
            break;
        case CellAlign::Right:
            x = left + width - device.textWidth(text) - inset;
            break;
        case CellAlign::Center:
            x = left + width / 2 - device.textWidth(text) / 2 + inset;
            break;
        case CellAlign::Spread:
            if (!text.isEmpty()) {
                DrawSpread(device, left, ty, width, text);
            }
            return;
        default:
            break;
    }
    if (!text.isEmpty()) {
        device.drawText(x, ty, text);
    }
}

float RoundHalfEven(float value) {
    const float lower = std::floor(value);
    const float fraction = value - lower;
    if (fraction > 0.5f) {
        return lower + 1;
    }
    if (fraction < 0.5f) {
        return lower;
    }
    return std::fmod(lower, 2.0f) == 0 ? lower : lower + 1;
}

PageLayout MeasurePageLayout(PageDevice& device) {
    PageLayout layout;
    layout.wA = device.textWidth(QStringLiteral("あ"));
    layout.w5 = device.textWidth(QStringLiteral("5"));
    layout.rowH = RoundedTextHeight(device) + 0.5f;
    layout.inset = layout.w5 / 2;
    return layout;
}

float RoundedTextHeight(PageDevice& device) {
    return RoundHalfEven(device.textHeight(QStringLiteral("あ")));
}

void DrawPageHead(PageDevice& device, const PageLayout& layout, const QString& title, float xlast,
                  int* pageCounter, float* y) {
    ++*pageCounter;
    *y += layout.rowH;
    const float width = xlast - layout.x0;
    DrawCellText(device, layout.x0, *y, width, layout.rowH, title, 16, CellAlign::Spread, 0);
    DrawCellText(device, layout.x0, *y, width, layout.rowH,
                 QString::number(*pageCounter) + QStringLiteral("頁"), 11, CellAlign::Right,
                 layout.inset);
}

void DrawHorizontalRule(PageDevice& device, float x0, float xlast, float y) {
    device.drawLine(x0, y, xlast, y);
}

void DrawVerticalRule(PageDevice& device, float x, float y1, float y2) {
    device.drawLine(x, y1, x, y2);
}

ColumnEdges MakeColumnEdges(float x0, std::initializer_list<float> widths) {
    ColumnEdges edges{x0};
    for (float width : widths) {
        edges.push_back(edges.back() + width);
    }
    return edges;
}

void DrawVerticalRules(PageDevice& device, const ColumnEdges& edges, float y1, float y2) {
    if (y2 == y1) {
        return;
    }
    for (float x : edges) {
        DrawVerticalRule(device, x, y1, y2);
    }
}

void DrawDateHeadingRules(PageDevice& device, const ColumnEdges& edges, float y, float rowH) {
    for (size_t i = 0; i < edges.size(); ++i) {
        if (i != 1) {
            DrawVerticalRule(device, edges[i], y, y + rowH);
        }
    }
}

void DrawColumnText(PageDevice& device, const PageLayout& layout, const ColumnEdges& edges, int c,
                    float y, const QString& text, CellAlign align) {
    const size_t i = size_t(c);
    const float inset = align == CellAlign::Spread ? 0 : layout.inset;
    DrawCellText(device, edges[i], y, edges[i + 1] - edges[i], layout.rowH, text, 11, align, inset);
}

void DrawDatedHeadingRow(PageDevice& device, const PageLayout& layout, const ColumnEdges& edges,
                         float y, const QString& fiscalYear,
                         std::initializer_list<QString> captions) {
    DrawCellText(device, edges[0], y, edges[2] - edges[0], layout.rowH, fiscalYear, 11,
                 CellAlign::Spread, 0);
    int c = 2;
    for (const QString& caption : captions) {
        DrawColumnText(device, layout, edges, c++, y, caption, CellAlign::Spread);
    }
    DrawHorizontalRule(device, edges.front(), edges.back(), y);
    DrawDateHeadingRules(device, edges, y, layout.rowH);
}
