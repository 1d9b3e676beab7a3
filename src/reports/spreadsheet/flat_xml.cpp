#include "reports/spreadsheet/flat_xml.h"

#include <QLocale>
#include <algorithm>

QString FlatNode::attribute(const QString& qualifiedName) const {
    for (const auto& [name, value] : attributes) {
        if (name == qualifiedName) {
            return value;
        }
    }
    return {};
}

bool FlatNode::hasAttribute(const QString& qualifiedName) const {
    return std::any_of(attributes.begin(), attributes.end(),
                       [&](const auto& a) { return a.first == qualifiedName; });
}

void FlatNode::setAttribute(const QString& qualifiedName, const QString& value) {
    for (auto& [name, v] : attributes) {
        if (name == qualifiedName) {
            v = value;
            return;
        }
    }
    attributes.emplace_back(qualifiedName, value);
}

void FlatNode::removeAttribute(const QString& qualifiedName) {
    attributes.erase(std::remove_if(attributes.begin(), attributes.end(),
                                    [&](const auto& a) { return a.first == qualifiedName; }),
                     attributes.end());
}

FlatNode* FlatNode::child(const QString& qualifiedName) {
    for (FlatNode& c : children) {
        if (c.name == qualifiedName) {
            return &c;
        }
    }
    return nullptr;
}

namespace flat {

// Containers whose rows count as the table's rows, in order.
bool IsRowGroup(const QString& name) {
    return name == QStringLiteral("table:table-header-rows") ||
           name == QStringLiteral("table:table-rows") ||
           name == QStringLiteral("table:table-row-group");
}

bool IsColumnGroup(const QString& name) {
    return name == QStringLiteral("table:table-header-columns") ||
           name == QStringLiteral("table:table-columns") ||
           name == QStringLiteral("table:table-column-group");
}

int Repeat(const FlatNode& node, const QString& attribute) {
    bool ok = false;
    const int n = node.attribute(attribute).toInt(&ok);
    return ok && n > 0 ? n : 1;
}

// ---- reading

namespace {
// A start tag as a node: its name, the namespaces it declares (written back
// as attributes) and its attributes.
FlatNode StartedNode(const QXmlStreamReader& reader) {
    FlatNode node;
    node.name = reader.qualifiedName().toString();
    for (const QXmlStreamNamespaceDeclaration& ns : reader.namespaceDeclarations()) {
        node.attributes.emplace_back(ns.prefix().isEmpty()
                                         ? QStringLiteral("xmlns")
                                         : QStringLiteral("xmlns:") + ns.prefix().toString(),
                                     ns.namespaceUri().toString());
    }
    for (const QXmlStreamAttribute& a : reader.attributes()) {
        node.attributes.emplace_back(a.qualifiedName().toString(), a.value().toString());
    }
    return node;
}
}  // namespace

FlatNode ReadElement(QXmlStreamReader& reader) {
    FlatNode root = StartedNode(reader);
    std::vector<FlatNode*> open{&root};
    while (!open.empty() && !reader.atEnd()) {
        switch (reader.readNext()) {
            case QXmlStreamReader::StartElement: {
                FlatNode* parent = open.back();
                parent->children.push_back(StartedNode(reader));
                open.push_back(&parent->children.back());
                break;
            }
            case QXmlStreamReader::EndElement:
                open.pop_back();
                break;
            case QXmlStreamReader::Characters: {
                FlatNode* parent = open.back();
                // Layout between elements means nothing; inside text it does.
                if (reader.isWhitespace() && !parent->name.startsWith(QStringLiteral("text:"))) {
                    break;
                }
                if (!parent->children.empty() && parent->children.back().isText()) {
                    parent->children.back().text += reader.text();
                } else {
                    FlatNode text;
                    text.text = reader.text().toString();
                    parent->children.push_back(std::move(text));
                }
                break;
            }
            default:
                break;
        }
    }
    return root;
}

bool ReadTree(QXmlStreamReader& reader, FlatNode* root) {
    bool seenRoot = false;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        if (seenRoot) {
            return false;
        }
        *root = ReadElement(reader);
        seenRoot = true;
    }
    return !reader.hasError() && seenRoot;
}

// A paragraph's text: spaces, tabs and line breaks as the format keeps them;
// notes and shapes are no text. The target of the first link met goes to
// `link` when asked.
void CollectText(const FlatNode& node, QString* text, QString* link) {
    for (const FlatNode& c : node.children) {
        if (c.isText()) {
            *text += c.text;
        } else if (c.name == QStringLiteral("text:s")) {
            *text += QString(std::min(Repeat(c, QStringLiteral("text:c")), 32767), u' ');
        } else if (c.name == QStringLiteral("text:tab")) {
            *text += u'\t';
        } else if (c.name == QStringLiteral("text:line-break")) {
            *text += u'\n';
        } else if (c.name == QStringLiteral("office:annotation") ||
                   c.name.startsWith(QStringLiteral("draw:")) ||
                   c.name == QStringLiteral("text:note")) {
            continue;
        } else {
            if (link != nullptr && c.name == QStringLiteral("text:a") && link->isEmpty()) {
                *link = c.attribute(QStringLiteral("xlink:href"));
            }
            CollectText(c, text, link);
        }
    }
}

QString CellText(const FlatNode& cell, QString* link) {
    QString text;
    bool first = true;
    for (const FlatNode& c : cell.children) {
        if (c.name == QStringLiteral("text:p") || c.name == QStringLiteral("text:h")) {
            if (!first) {
                text += u'\n';
            }
            first = false;
            CollectText(c, &text, link);
        }
    }
    return text;
}

// ---- writing

void AppendEscaped(QString* out, QStringView text, bool attribute) {
    qsizetype run = 0;  // start of the characters that go out as they are
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        const bool plain = u >= 0x20 ? (u != u'&' && u != u'<' && u != u'>' &&
                                        (u != u'"' || !attribute) && u != 0xFFFE && u != 0xFFFF)
                                     : (!attribute && (u == u'\t' || u == u'\n' || u == u'\r'));
        if (plain) {
            continue;
        }
        out->append(text.mid(run, i - run));
        run = i + 1;
        switch (u) {
            case u'&':
                *out += QLatin1String("&amp;");
                break;
            case u'<':
                *out += QLatin1String("&lt;");
                break;
            case u'>':
                *out += QLatin1String("&gt;");
                break;
            case u'"':
                *out += QLatin1String("&quot;");
                break;
            case u'\t':
            case u'\n':
            case u'\r':
                *out += QStringLiteral("&#%1;").arg(int(u));
                break;
            default:
                break;  // characters XML cannot carry at all are left out
        }
    }
    out->append(text.mid(run));
}

void OpenTag(QString* out, const QString& name,
             const std::vector<std::pair<QString, QString>>& attributes) {
    *out += u'<';
    *out += name;
    for (const auto& [n, v] : attributes) {
        *out += u' ';
        *out += n;
        *out += QLatin1String("=\"");
        AppendEscaped(out, v, true);
        *out += u'"';
    }
}

void Write(QString* out, const FlatNode& node) {
    if (node.isText()) {
        AppendEscaped(out, node.text, false);
        return;
    }
    OpenTag(out, node.name, node.attributes);
    if (node.children.empty()) {
        *out += QLatin1String("/>");
        return;
    }
    *out += u'>';
    for (const FlatNode& c : node.children) {
        Write(out, c);
    }
    *out += QLatin1String("</");
    *out += node.name;
    *out += u'>';
}

void WriteChildren(QString* out, const FlatNode& node) {
    for (const FlatNode& c : node.children) {
        Write(out, c);
    }
}

// A text as paragraphs: runs of spaces, tabs and line ends the way the
// format keeps them (plain runs of spaces would shrink to one).
void AppendParagraphs(QString* out, const QString& text, const QString& linkTarget) {
    const QString normalised = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList lines = normalised.split(u'\n');
    for (const QString& line : lines) {
        *out += QLatin1String("<text:p>");
        if (!linkTarget.isEmpty()) {
            *out += QLatin1String("<text:a xlink:type=\"simple\" xlink:href=\"");
            AppendEscaped(out, linkTarget, true);
            *out += QLatin1String("\">");
        }
        qsizetype i = 0;
        while (i < line.size()) {
            const QChar c = line.at(i);
            if (c == u'\t') {
                *out += QLatin1String("<text:tab/>");
                ++i;
                continue;
            }
            if (c == u' ' || c == u'\r') {
                qsizetype j = i;
                while (j < line.size() && (line.at(j) == u' ' || line.at(j) == u'\r')) {
                    ++j;
                }
                qsizetype run = j - i;
                // One space between words stays a space; any other run is counted.
                if (i > 0 && j < line.size() && run == 1) {
                    *out += u' ';
                } else {
                    *out += run == 1 ? QStringLiteral("<text:s/>")
                                     : QStringLiteral("<text:s text:c=\"%1\"/>").arg(run);
                }
                i = j;
                continue;
            }
            qsizetype j = i;
            while (j < line.size() && line.at(j) != u' ' && line.at(j) != u'\t' &&
                   line.at(j) != u'\r') {
                ++j;
            }
            AppendEscaped(out, line.mid(i, j - i), false);
            i = j;
        }
        if (!linkTarget.isEmpty()) {
            *out += QLatin1String("</text:a>");
        }
        *out += QLatin1String("</text:p>");
    }
}

QString NumberText(double value) {
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

const QStringList& ValueAttributes() {
    static const QStringList names = {
        QStringLiteral("office:value-type"),    QStringLiteral("office:value"),
        QStringLiteral("office:date-value"),    QStringLiteral("office:time-value"),
        QStringLiteral("office:boolean-value"), QStringLiteral("office:string-value"),
        QStringLiteral("office:currency"),      QStringLiteral("calcext:value-type"),
        QStringLiteral("table:formula")};
    return names;
}

// "$'name'." — how references inside the text name a sheet.
QString QuotedSheet(const QString& name) {
    return u'\'' + QString(name).replace(u'\'', QStringLiteral("''")) + u'\'';
}

// References to the template sheet `from` made to name `to` instead.
QString RenameReferences(const QString& text, const QString& from, const QString& to) {
    if (from == to) {
        return text;
    }
    QString out = text;
    const QString target = QuotedSheet(to) + u'.';
    for (const QString& old : {QuotedSheet(from) + u'.', from + u'.'}) {
        qsizetype at = 0;
        while ((at = out.indexOf(old, at)) >= 0) {
            // Only where a sheet name can start: after "$", a blank, ":", ";" or "(".
            const QChar before = at > 0 ? out.at(at - 1) : QChar(u' ');
            if (before == u'$' || before == u' ' || before == u':' || before == u';' ||
                before == u'(' || at == 0) {
                out.replace(at, old.size(), target);
                at += target.size();
            } else {
                at += old.size();
            }
        }
    }
    return out;
}

void RenameReferencesIn(FlatNode& node, const QString& from, const QString& to) {
    for (auto& [name, value] : node.attributes) {
        if (name == QStringLiteral("table:cell-range-address") ||
            name == QStringLiteral("table:base-cell-address") ||
            name == QStringLiteral("table:expression") ||
            name == QStringLiteral("table:print-ranges")) {
            value = RenameReferences(value, from, to);
        }
    }
    for (FlatNode& c : node.children) {
        RenameReferencesIn(c, from, to);
    }
}

}  // namespace flat
