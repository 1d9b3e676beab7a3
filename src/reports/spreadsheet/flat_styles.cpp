#include "reports/spreadsheet/flat_styles.h"

#include <algorithm>

namespace flat {

const char* BorderText(const BorderLine& line) {
    switch (line.style) {
        case LineStyle::None:
            return "none";
        case LineStyle::Continuous:
            // Below 0.73 pt a line is a hairline in .xls, up to 1.7 pt a thin one.
            return line.weight == LineWeight::Hairline ? "0.26pt solid #000000"
                                                       : "0.99pt solid #000000";
        case LineStyle::Double:
            return "1.5pt double-thin #000000";
    }
    return "none";
}

// Every format the writers can set, packed: the key of a made style with
// the cell's own style.
std::uint32_t FormatBits(const MemoryCellFormat& f) {
    const auto line = [](const BorderLine& l) {
        const std::uint32_t style = l.style == LineStyle::None         ? 0u
                                    : l.style == LineStyle::Continuous ? 1u
                                                                       : 2u;
        return style << 2 | std::uint32_t(l.weight);  // weights 0 to 2
    };
    std::uint32_t bits = f.shrinkToFit ? 1u : 0u;
    bits |= (f.horizontal ? (*f.horizontal == HorizontalAlignment::Center ? 1u : 2u) : 0u) << 1;
    bits |= (f.vertical ? 1u : 0u) << 3;
    bits |= (f.indent ? 1u : 0u) << 4;
    bits |= std::uint32_t(f.bordersSet & 0xF) << 5;
    bits |= line(f.top) << 9 | line(f.bottom) << 13 | line(f.left) << 17 | line(f.right) << 21;
    return bits;
}

bool HasFormat(const MemoryCellFormat& f) {
    return f.shrinkToFit || f.horizontal || f.vertical || f.indent || f.bordersSet != 0;
}

FlatNode& PropertiesChild(FlatNode& style, const QString& name) {
    if (FlatNode* found = style.child(name)) {
        return *found;
    }
    // Cell, then paragraph, then text properties: the order the format asks.
    static const QStringList order = {QStringLiteral("style:table-cell-properties"),
                                      QStringLiteral("style:paragraph-properties"),
                                      QStringLiteral("style:text-properties")};
    const qsizetype rank = order.indexOf(name);
    auto at = style.children.begin();
    while (at != style.children.end() && order.indexOf(at->name) >= 0 &&
           order.indexOf(at->name) < rank) {
        ++at;
    }
    FlatNode node;
    node.name = name;
    return *style.children.insert(at, std::move(node));
}

void ApplyFormat(FlatNode& style, const MemoryCellFormat& f) {
    // Both made first: adding one moves the other.
    PropertiesChild(style, QStringLiteral("style:table-cell-properties"));
    if (f.horizontal || f.indent) {
        PropertiesChild(style, QStringLiteral("style:paragraph-properties"));
    }
    FlatNode& cell = *style.child(QStringLiteral("style:table-cell-properties"));
    if (f.shrinkToFit) {
        cell.setAttribute(QStringLiteral("style:shrink-to-fit"), QStringLiteral("true"));
    }
    if (f.vertical) {
        cell.setAttribute(QStringLiteral("style:vertical-align"), QStringLiteral("middle"));
    }
    if (f.bordersSet != 0) {
        static const char* sides[] = {"top", "bottom", "left", "right"};
        static const unsigned bits[] = {MemoryCellFormat::kTop, MemoryCellFormat::kBottom,
                                        MemoryCellFormat::kLeft, MemoryCellFormat::kRight};
        const BorderLine* lines[] = {&f.top, &f.bottom, &f.left, &f.right};
        // One line for all sides becomes four, so each can change alone.
        const QString all = cell.attribute(QStringLiteral("fo:border"));
        const QString allWidths = cell.attribute(QStringLiteral("style:border-line-width"));
        cell.removeAttribute(QStringLiteral("fo:border"));
        cell.removeAttribute(QStringLiteral("style:border-line-width"));
        for (int k = 0; k < 4; ++k) {
            const QString side = QLatin1String(sides[k]);
            const QString border = QStringLiteral("fo:border-") + side;
            const QString widths = QStringLiteral("style:border-line-width-") + side;
            if (!all.isEmpty() && !cell.hasAttribute(border)) {
                cell.setAttribute(border, all);
                if (!allWidths.isEmpty()) {
                    cell.setAttribute(widths, allWidths);
                }
            }
            if ((f.bordersSet & bits[k]) == 0) {
                continue;
            }
            cell.setAttribute(border, QLatin1String(BorderText(*lines[k])));
            if (lines[k]->style == LineStyle::Double) {
                cell.setAttribute(widths, QStringLiteral("0.0071in 0.0071in 0.0071in"));
            } else {
                cell.removeAttribute(widths);
            }
        }
    }
    if (f.horizontal || f.indent) {
        FlatNode& paragraph = *style.child(QStringLiteral("style:paragraph-properties"));
        if (f.horizontal) {
            cell.setAttribute(QStringLiteral("style:text-align-source"), QStringLiteral("fix"));
            if (*f.horizontal == HorizontalAlignment::Center) {
                paragraph.setAttribute(QStringLiteral("fo:text-align"), QStringLiteral("center"));
            } else {
                paragraph.setAttribute(QStringLiteral("fo:text-align"), QStringLiteral("justify"));
                paragraph.setAttribute(QStringLiteral("css3t:text-justify"),
                                       QStringLiteral("distribute"));
            }
        }
        if (f.indent) {
            // One indent level: 10 pt.
            paragraph.setAttribute(QStringLiteral("fo:margin-left"), QStringLiteral("0.139in"));
        }
    }
    if (cell.attributes.empty() && cell.children.empty()) {
        style.children.erase(std::find_if(style.children.begin(), style.children.end(),
                                          [&](const FlatNode& n) { return &n == &cell; }));
    }
}

}  // namespace flat
