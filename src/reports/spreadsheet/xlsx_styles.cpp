#include "reports/spreadsheet/xlsx_styles.h"

#include <QRegularExpression>
#include <cmath>

namespace xlsx {

double Points(const QString& length) {
    static const QRegularExpression pattern(QStringLiteral("^\\s*(-?[0-9.]+)\\s*([a-z%]*)\\s*$"));
    const QRegularExpressionMatch m = pattern.match(length);
    if (!m.hasMatch()) {
        return 0;
    }
    const double v = m.captured(1).toDouble();
    const QString unit = m.captured(2);
    if (unit == QStringLiteral("mm")) {
        return v * 72 / 25.4;
    }
    if (unit == QStringLiteral("cm")) {
        return v * 72 / 2.54;
    }
    if (unit == QStringLiteral("in") || unit == QStringLiteral("inch")) {
        return v * 72;
    }
    if (unit == QStringLiteral("pc")) {
        return v * 12;
    }
    if (unit == QStringLiteral("px")) {
        return v * 0.75;
    }
    return v;  // pt, or no unit
}

namespace {

bool IsHexDigit(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// "_xHHHH_" at `k`: how the format spells a character, so a text that has
// one literally must keep its underscore.
bool LooksLikeCode(const QString& text, qsizetype k) {
    if (k + 6 >= text.size() || text.at(k + 1) != u'x' || text.at(k + 6) != u'_') {
        return false;
    }
    for (qsizetype d = k + 2; d < k + 6; ++d) {
        if (!IsHexDigit(text.at(d))) {
            return false;
        }
    }
    return true;
}

void Append(QByteArray* out, const QString& text, bool cellText) {
    QString escaped;
    escaped.reserve(text.size());
    for (qsizetype k = 0; k < text.size(); ++k) {
        const QChar c = text.at(k);
        switch (c.unicode()) {
            case u'&':
                escaped += QLatin1String("&amp;");
                break;
            case u'<':
                escaped += QLatin1String("&lt;");
                break;
            case u'>':
                escaped += QLatin1String("&gt;");
                break;
            case u'"':
                escaped += QLatin1String("&quot;");
                break;
            case u'\n':
                escaped += QLatin1String("&#10;");
                break;
            case u'\r':
                escaped += QLatin1String("&#13;");
                break;
            case u'\t':
                escaped += QLatin1String("&#9;");
                break;
            default:
                if (c.unicode() < 0x20 || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF) {
                    // XML cannot hold these at all; a cell's text spells them.
                    if (cellText) {
                        escaped +=
                            QStringLiteral("_x%1_").arg(c.unicode(), 4, 16, QLatin1Char('0'));
                    }
                } else if (cellText && c == u'_' && LooksLikeCode(text, k)) {
                    escaped += QLatin1String("_x005F_");
                } else {
                    escaped += c;
                }
        }
    }
    out->append(escaped.toUtf8());
}

}  // namespace

void AppendXml(QByteArray* out, const QString& text) {
    Append(out, text, false);
}

void AppendCellText(QByteArray* out, const QString& text) {
    Append(out, text, true);
}

namespace {

QByteArray Attr(const char* name, const QString& value) {
    QByteArray out = " ";
    out += name;
    out += "=\"";
    AppendXml(&out, value);
    out += '"';
    return out;
}

// "#rrggbb" as the workbook's ARGB; empty for "transparent" or anything else.
QString Argb(const QString& color) {
    static const QRegularExpression hex(QStringLiteral("^#([0-9a-fA-F]{6})$"));
    const QRegularExpressionMatch m = hex.match(color.trimmed());
    return m.hasMatch() ? QStringLiteral("FF") + m.captured(1).toUpper() : QString();
}

// One side's line, "0.5pt solid #000000", as the workbook's style and color.
QByteArray BorderSide(const char* element, const QString& line) {
    QByteArray out = "<";
    out += element;
    const QStringList parts = line.simplified().split(u' ', Qt::SkipEmptyParts);
    QString style;
    QString color;
    double width = 0.75;
    for (const QString& p : parts) {
        if (p.startsWith(u'#')) {
            color = Argb(p);
        } else if (p.front().isDigit() || p.front() == u'.') {
            width = Points(p);
        } else {
            style = p;
        }
    }
    if (style.isEmpty() || style == QStringLiteral("none") || style == QStringLiteral("hidden") ||
        width <= 0) {
        return out + "/>";
    }
    // The widths where .xls and .xlsx make a line hairline, thin, medium, thick.
    const char* kind = width < 0.73   ? "hair"
                       : width <= 1.7 ? "thin"
                       : width <= 3   ? "medium"
                                      : "thick";
    if (style.startsWith(QStringLiteral("double"))) {
        kind = "double";
    } else if (style == QStringLiteral("dotted")) {
        kind = width > 1.7 ? "mediumDashDotDot" : "dotted";
    } else if (style.startsWith(QStringLiteral("dash"))) {
        kind = width > 1.7 ? "mediumDashed" : "dashed";
    }
    out += " style=\"";
    out += kind;
    out += "\"><color rgb=\"";
    out += (color.isEmpty() ? QStringLiteral("FF000000") : color).toLatin1();
    out += "\"/></";
    out += element;
    out += ">";
    return out;
}

const char* BuiltInCode(const QString& code) {
    static const std::pair<const char*, const char*> builtIn[] = {
        {"General", "0"}, {"0", "1"}, {"0.00", "2"}, {"#,##0", "3"}, {"#,##0.00", "4"}};
    for (const auto& [text, id] : builtIn) {
        if (code == QLatin1String(text)) {
            return id;
        }
    }
    return nullptr;
}

QString QuotedLiteral(const QString& text) {
    if (text.isEmpty()) {
        return {};
    }
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        out += c == u'"' ? QStringLiteral("\\\"") : QString(c);
    }
    return out + u'"';
}

}  // namespace

void StyleSheet::addFontFaces(const FlatNode& declarations) {
    for (const FlatNode& face : declarations.children) {
        if (face.name != QStringLiteral("style:font-face")) {
            continue;
        }
        QString family = face.attribute(QStringLiteral("svg:font-family"));
        if (family.size() >= 2 && (family.front() == u'\'' || family.front() == u'"')) {
            family = family.mid(1, family.size() - 2);
        }
        fontFamilies_[face.attribute(QStringLiteral("style:name"))] =
            family.isEmpty() ? face.attribute(QStringLiteral("style:name")) : family;
    }
}

void StyleSheet::addStyles(const FlatNode& section) {
    kept_.push_back(section);
    const FlatNode& kept = kept_.back();
    for (const FlatNode& node : kept.children) {
        const bool isDefault = node.name == QStringLiteral("style:default-style");
        if (node.name.startsWith(QStringLiteral("number:")) &&
            node.name.endsWith(QStringLiteral("-style"))) {
            numberStyles_[node.attribute(QStringLiteral("style:name"))] = &node;
            continue;
        }
        if ((node.name != QStringLiteral("style:style") && !isDefault) ||
            node.attribute(QStringLiteral("style:family")) != QStringLiteral("table-cell")) {
            continue;
        }
        Style style;
        style.parent = node.attribute(QStringLiteral("style:parent-style-name"));
        style.dataStyle = node.attribute(QStringLiteral("style:data-style-name"));
        for (const FlatNode& p : node.children) {
            const char* kind = p.name == QStringLiteral("style:table-cell-properties")  ? "c|"
                               : p.name == QStringLiteral("style:paragraph-properties") ? "p|"
                               : p.name == QStringLiteral("style:text-properties")      ? "t|"
                                                                                        : nullptr;
            if (kind == nullptr) {
                continue;
            }
            for (const auto& [name, value] : p.attributes) {
                style.properties[QLatin1String(kind) + name] = value;
            }
        }
        if (isDefault) {
            defaultStyle_ = std::move(style);
        } else {
            styles_[node.attribute(QStringLiteral("style:name"))] = std::move(style);
        }
    }
}

// The style's properties with its parents' and the default's beneath them.
std::map<QString, QString> StyleSheet::folded(const QString& styleName, QString* dataStyle) const {
    std::vector<const Style*> chain;
    QString name = styleName.isEmpty() ? QStringLiteral("Default") : styleName;
    for (int depth = 0; depth < 32 && !name.isEmpty(); ++depth) {
        const auto it = styles_.find(name);
        if (it == styles_.end()) {
            break;
        }
        chain.push_back(&it->second);
        // Every cell style stands on "Default" whether it says so or not.
        name = it->second.parent.isEmpty() && name != QStringLiteral("Default")
                   ? QStringLiteral("Default")
                   : it->second.parent;
    }
    chain.push_back(&defaultStyle_);
    std::map<QString, QString> props;
    dataStyle->clear();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        for (const auto& [key, value] : (*it)->properties) {
            props[key] = value;
        }
        if (!(*it)->dataStyle.isEmpty()) {
            *dataStyle = (*it)->dataStyle;
        }
    }
    return props;
}

QString StyleSheet::numberCode(const QString& dataStyle, int depth) const {
    const auto found = numberStyles_.find(dataStyle);
    if (found == numberStyles_.end() || depth > 4) {
        return QStringLiteral("General");
    }
    const FlatNode& style = *found->second;
    QString code;
    for (const FlatNode& part : style.children) {
        if (part.name == QStringLiteral("number:number")) {
            const int decimals = part.attribute(QStringLiteral("number:decimal-places")).toInt();
            const QString minInt = part.attribute(QStringLiteral("number:min-integer-digits"));
            const bool grouping =
                part.attribute(QStringLiteral("number:grouping")) == QLatin1String("true");
            code += QLatin1String(grouping ? (minInt == QStringLiteral("0") ? "#,###" : "#,##0")
                                           : (minInt == QStringLiteral("0") ? "#" : "0"));
            if (decimals > 0) {
                code += u'.' + QString(decimals, u'0');
            }
        } else if (part.name == QStringLiteral("number:text")) {
            QString text;
            for (const FlatNode& t : part.children) {
                text += t.text;
            }
            code += QuotedLiteral(text);
        } else if (part.name == QStringLiteral("number:year")) {
            code += QLatin1String(
                part.attribute(QStringLiteral("number:style")) == QLatin1String("long") ? "yyyy"
                                                                                        : "yy");
        } else if (part.name == QStringLiteral("number:month")) {
            code += QLatin1String(
                part.attribute(QStringLiteral("number:style")) == QLatin1String("long") ? "mm"
                                                                                        : "m");
        } else if (part.name == QStringLiteral("number:day")) {
            code += QLatin1String(
                part.attribute(QStringLiteral("number:style")) == QLatin1String("long") ? "dd"
                                                                                        : "d");
        } else if (part.name == QStringLiteral("number:hours")) {
            code += QLatin1String(
                part.attribute(QStringLiteral("number:style")) == QLatin1String("long") ? "hh"
                                                                                        : "h");
        } else if (part.name == QStringLiteral("number:minutes")) {
            code += QLatin1String(
                part.attribute(QStringLiteral("number:style")) == QLatin1String("long") ? "mm"
                                                                                        : "m");
        } else if (part.name == QStringLiteral("number:seconds")) {
            code += QLatin1String(
                part.attribute(QStringLiteral("number:style")) == QLatin1String("long") ? "ss"
                                                                                        : "s");
        } else if (part.name == QStringLiteral("number:text-content")) {
            code += u'@';
        } else if (part.name == QStringLiteral("style:text-properties")) {
            const QString color = part.attribute(QStringLiteral("fo:color")).toLower();
            if (color == QStringLiteral("#ff0000")) {
                code.prepend(QStringLiteral("[RED]"));
            }
        }
    }
    if (style.name == QStringLiteral("number:percentage-style")) {
        code += u'%';
    }
    if (code.isEmpty()) {
        code = QStringLiteral("General");
    }
    // A style shown for the positive values first, this one for the rest.
    for (const FlatNode& part : style.children) {
        if (part.name == QStringLiteral("style:map") &&
            part.attribute(QStringLiteral("style:condition"))
                .startsWith(QStringLiteral("value()>"))) {
            return numberCode(part.attribute(QStringLiteral("style:apply-style-name")), depth + 1) +
                   u';' + code;
        }
    }
    return code;
}

int StyleSheet::numberFormat(const QString& dataStyle) {
    if (dataStyle.isEmpty()) {
        return 0;
    }
    const QString code = numberCode(dataStyle);
    if (const char* id = BuiltInCode(code)) {
        return QByteArray(id).toInt();
    }
    const auto [it, added] = codes_.emplace(code, 164 + int(codes_.size()));
    return it->second;
}

int StyleSheet::Intern(std::map<QByteArray, int>& table, std::vector<QByteArray>& order,
                       const QByteArray& item) {
    const auto [it, added] = table.emplace(item, int(order.size()));
    if (added) {
        order.push_back(item);
    }
    return it->second;
}

int StyleSheet::cellFormat(const QString& styleName) {
    if (formatOrder_.empty() && !styleName.isEmpty()) {
        cellFormat(QString());  // the default comes first, as format 0
    }
    if (const auto it = byName_.find(styleName); it != byName_.end()) {
        return it->second;
    }
    if (fillOrder_.empty()) {
        // The two fills every workbook begins with.
        Intern(fills_, fillOrder_, "<fill><patternFill patternType=\"none\"/></fill>");
        Intern(fills_, fillOrder_, "<fill><patternFill patternType=\"gray125\"/></fill>");
    }
    QString dataStyle;
    const std::map<QString, QString> p = folded(styleName, &dataStyle);
    const auto get = [&p](const char* key) {
        const auto it = p.find(QLatin1String(key));
        return it == p.end() ? QString() : it->second;
    };

    CellFormat f;
    f.numberFormat = numberFormat(dataStyle);

    QByteArray font = "<font>";
    if (get("t|fo:font-weight") == QStringLiteral("bold") ||
        get("t|style:font-weight-asian") == QStringLiteral("bold")) {
        font += "<b/>";
    }
    if (get("t|fo:font-style") == QStringLiteral("italic")) {
        font += "<i/>";
    }
    if (const QString s = get("t|style:text-line-through-style");
        !s.isEmpty() && s != QLatin1String("none")) {
        font += "<strike/>";
    }
    if (const QString u = get("t|style:text-underline-style");
        !u.isEmpty() && u != QLatin1String("none")) {
        font += get("t|style:text-underline-type") == QStringLiteral("double")
                    ? "<u val=\"double\"/>"
                    : "<u/>";
    }
    QString size = get("t|style:font-size-asian");
    if (size.isEmpty() || size.endsWith(u'%')) {
        size = get("t|fo:font-size");
    }
    const double points = Points(size);
    font += "<sz val=\"" + QByteArray::number(points > 0 ? points : 10.0) + "\"/>";
    if (const QString color = Argb(get("t|fo:color")); !color.isEmpty()) {
        font += "<color rgb=\"" + color.toLatin1() + "\"/>";
    }
    // The text is Japanese: the Asian font is the one that shows.
    QString face = get("t|style:font-name-asian");
    if (face.isEmpty()) {
        face = get("t|style:font-name");
    }
    QString family = fontFamilies_.count(face) ? fontFamilies_.at(face) : face;
    if (family.isEmpty()) {
        family = get("t|fo:font-family");
    }
    if (!family.isEmpty()) {
        font += "<name" + Attr("val", family) + "/>";
    }
    font += "<charset val=\"128\"/></font>";
    f.font = Intern(fonts_, fontOrder_, font);

    if (const QString color = Argb(get("c|fo:background-color")); !color.isEmpty()) {
        f.fill =
            Intern(fills_, fillOrder_,
                   "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"" + color.toLatin1() +
                       "\"/><bgColor indexed=\"64\"/></patternFill></fill>");
    }

    const QString all = get("c|fo:border");
    const auto side = [&](const char* key) {
        const QString own = get(key);
        return own.isEmpty() ? all : own;
    };
    QByteArray border = "<border>";
    border += BorderSide("left", side("c|fo:border-left"));
    border += BorderSide("right", side("c|fo:border-right"));
    border += BorderSide("top", side("c|fo:border-top"));
    border += BorderSide("bottom", side("c|fo:border-bottom"));
    border += "<diagonal/></border>";
    f.border = Intern(borders_, borderOrder_, border);

    QByteArray alignment;
    if (get("c|style:text-align-source") != QStringLiteral("value-type")) {
        const QString align = get("p|fo:text-align");
        const char* h =
            align == QStringLiteral("center")                                    ? "center"
            : align == QStringLiteral("end") || align == QLatin1String("right")  ? "right"
            : align == QStringLiteral("start") || align == QLatin1String("left") ? "left"
            : align == QStringLiteral("justify")
                ? (get("p|css3t:text-justify") == QLatin1String("distribute") ? "distributed"
                                                                              : "justify")
                : nullptr;
        if (h != nullptr) {
            alignment += QByteArray(" horizontal=\"") + h + '"';
        }
    }
    const QString vertical = get("c|style:vertical-align");
    if (vertical == QStringLiteral("middle")) {
        alignment += " vertical=\"center\"";
    } else if (vertical == QStringLiteral("top")) {
        alignment += " vertical=\"top\"";
    }
    if (get("c|fo:wrap-option") == QStringLiteral("wrap")) {
        alignment += " wrapText=\"1\"";
    }
    if (get("c|style:shrink-to-fit") == QStringLiteral("true")) {
        alignment += " shrinkToFit=\"1\"";
    }
    // One indent level is about 10 points of margin.
    if (const double margin = Points(get("p|fo:margin-left")); margin > 0.5) {
        alignment +=
            " indent=\"" + QByteArray::number(std::max(1, int(std::lround(margin / 10)))) + '"';
    }
    if (!alignment.isEmpty()) {
        f.alignment = "<alignment" + alignment + "/>";
    }

    const auto [it, added] = formats_.emplace(f, int(formatOrder_.size()));
    if (added) {
        formatOrder_.push_back(f);
    }
    byName_[styleName] = it->second;
    return it->second;
}

QByteArray StyleSheet::xml() {
    if (formatOrder_.empty()) {
        cellFormat(QString());
    }
    QByteArray out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    if (!codes_.empty()) {
        out += "<numFmts count=\"" + QByteArray::number(qsizetype(codes_.size())) + "\">";
        for (const auto& [code, id] : codes_) {
            out += "<numFmt numFmtId=\"" + QByteArray::number(id) + '"' + Attr("formatCode", code) +
                   "/>";
        }
        out += "</numFmts>";
    }
    const auto list = [&out](const char* element, const std::vector<QByteArray>& items) {
        out += QByteArray("<") + element + " count=\"" +
               QByteArray::number(qsizetype(items.size())) + "\">";
        for (const QByteArray& item : items) {
            out += item;
        }
        out += QByteArray("</") + element + ">";
    };
    list("fonts", fontOrder_);
    list("fills", fillOrder_);
    list("borders", borderOrder_);
    out +=
        "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
        "borderId=\"0\"/></cellStyleXfs>";
    out += "<cellXfs count=\"" + QByteArray::number(qsizetype(formatOrder_.size())) + "\">";
    for (const CellFormat& f : formatOrder_) {
        out += "<xf numFmtId=\"" + QByteArray::number(f.numberFormat) + "\" fontId=\"" +
               QByteArray::number(f.font) + "\" fillId=\"" + QByteArray::number(f.fill) +
               "\" borderId=\"" + QByteArray::number(f.border) +
               "\" xfId=\"0\" applyNumberFormat=\"1\" applyFont=\"1\" applyFill=\"1\" "
               "applyBorder=\"1\" applyAlignment=\"1\"";
        if (f.alignment.isEmpty()) {
            out += "/>";
        } else {
            out += ">" + f.alignment + "</xf>";
        }
    }
    out +=
        "</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" "
        "builtinId=\"0\"/></cellStyles></styleSheet>";
    return out;
}

}  // namespace xlsx
