/*
 * ReadXlsx turns the bytes of a workbook into plain structs that a test can compare with what it
 * expects. ReadZip unpacks the container first, then one pass parses each part for form alone, and
 * later passes collect the shared strings, the styles, the sheet list and last the content of each
 * sheet. That order is needed: a sheet's part is found through its relationship id, and a text
 * cell holds only an index into the shared strings. Failures come back as a sentence in problem,
 * to be looked at before anything else, since the remaining fields may then be half filled.
 */
#pragma once

// A strict reader of the .xlsx workbooks our writer makes, for tests: the
// ZIP container checked entry by entry (local header against the central
// directory, sizes and CRC-32 after inflating), every part well-formed XML,
// and the parts read back into sheets, cells, styles, merges and links.
#include <zlib.h>
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>
#include <cstdint>
#include <map>
#include <vector>

namespace xlsx_test {

// Little-endian, so the bytes 34 12 give 0x1234. The casts to an unsigned byte keep values from
// 0x80 up from being sign-extended into the upper bits. The caller makes sure that at + 1 lies
// inside the array.
inline std::uint32_t U16(const QByteArray& b, qsizetype at) {
    return std::uint8_t(b[at]) | std::uint32_t(std::uint8_t(b[at + 1])) << 8;
}
// Low half first: the bytes 50 4b 03 04 give 0x4b50 and 0x0403, together 0x04034b50.
inline std::uint32_t U32(const QByteArray& b, qsizetype at) {
    return U16(b, at) | U16(b, at + 2) << 16;
}

// The map sorts by name, so the archive's own sequence survives only in order. If a name comes
// twice, parts keeps the later content while order lists both.
struct Zip {
    std::map<QString, QByteArray> parts;
    QStringList order;  // as the central directory lists them
    QString problem;    // empty when the archive is sound
};

// Inflates one raw deflate stream, the form ZIP entries hold, without zlib's header and trailer;
// the negative window bits ask for that. The buffer has exactly the promised size, so a single
// Z_FINISH call has to end the stream and fill it: longer data never reaches Z_STREAM_END, shorter
// data misses total_out, and surplus input stays in avail_in. The returned bytes count only when
// *ok is true.
inline QByteArray Inflate(const QByteArray& raw, std::uint32_t size, bool* ok) {
    QByteArray out(qsizetype(size), '\0');
    z_stream s{};
    *ok = inflateInit2(&s, -MAX_WBITS) == Z_OK;
    if (!*ok) {
        return {};
    }
    // zlib may declare next_in without const; inflate only reads from it.
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.constData()));
    s.avail_in = uInt(raw.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = uInt(out.size());
    const int rc = inflate(&s, Z_FINISH);
    *ok = rc == Z_STREAM_END && s.total_out == size && s.avail_in == 0;
    // Reached after a failed inflate too, so zlib's state is freed whenever the init succeeded.
    inflateEnd(&s);
    return out;
}

// Walks the directory and the entries in step. Entries must lie back to back from offset 0 in the
// order the directory lists them, which leaves no room for hidden bytes or overlapping data.
inline Zip ReadZip(const QByteArray& z) {
    Zip zip;
    // Returns a copy of zip with the reason set; entries read before the failure are still in it.
    const auto fail = [&zip](const QString& why) {
        zip.problem = why;
        return zip;
    };
    // 22 bytes is the end record without a comment. The length is tested first, so the signature
    // is not read from a negative offset.
    if (z.size() < 22 || U32(z, z.size() - 22) != 0x06054b50) {
        return fail(QStringLiteral("no end record where a comment-less archive has it"));
    }
    const qsizetype end = z.size() - 22;
    const std::uint32_t count = U16(z, end + 10);
    const std::uint32_t dirSize = U32(z, end + 12);
    const std::uint32_t dirStart = U32(z, end + 16);
    // The directory has to end exactly where the end record starts, and both entry counts in that
    // record must agree. The sum starts from a qsizetype so that, where that has 64 bits, two
    // large 32-bit values cannot wrap around.
    if (U16(z, end + 8) != count || qsizetype(dirStart) + dirSize != end) {
        return fail(QStringLiteral("central directory size or place wrong"));
    }
    // at moves through the directory records while expectedLocal moves through the entries
    // themselves.
    qsizetype at = dirStart;
    qsizetype expectedLocal = 0;
    for (std::uint32_t k = 0; k < count; ++k) {
        // 46 bytes is the fixed part of a central record; the fields below are read only once all
        // of it is known to lie before the end record.
        if (at + 46 > end || U32(z, at) != 0x02014b50) {
            return fail(QStringLiteral("central record %1 broken").arg(k));
        }
        const std::uint32_t method = U16(z, at + 10);
        const std::uint32_t crc = U32(z, at + 16);
        const std::uint32_t packed = U32(z, at + 20);
        const std::uint32_t size = U32(z, at + 24);
        const std::uint32_t nameLength = U16(z, at + 28);
        const std::uint32_t extra = U16(z, at + 30), comment = U16(z, at + 32);
        const std::uint32_t local = U32(z, at + 42);
        const QByteArray name = z.mid(at + 46, nameLength);
        // Moves on to the next record at once; everything needed from this one is already in
        // locals.
        at += 46 + nameLength + extra + comment;
        // The comparison comes first for a reason: expectedLocal never passes dirStart, and a
        // whole central record lies from there on, so the 30 header bytes read here and below are
        // inside the archive.
        if (local != expectedLocal || U32(z, local) != 0x04034b50) {
            return fail(
                QStringLiteral("local header of %1 not where listed").arg(QString::fromUtf8(name)));
        }
        // Flag bit 3 (value 8) would move the CRC and sizes into a descriptor behind the data.
        // Such entries are refused, because the local header could not be compared and the next
        // entry would not start where computed.
        if (U16(z, local + 8) != method || U32(z, local + 14) != crc ||
            U32(z, local + 18) != packed || U32(z, local + 22) != size ||
            z.mid(local + 30, U16(z, local + 26)) != name || (U16(z, local + 6) & 8) != 0) {
            return fail(QStringLiteral("local header of %1 disagrees with the directory")
                            .arg(QString::fromUtf8(name)));
        }
        // The local header has an extra field length of its own, so the directory's is not used
        // here. With a 19-byte name, no extra field and 8 packed bytes, an entry at 0 has its data
        // at 49 and the next header at 57.
        const qsizetype data = local + 30 + U16(z, local + 26) + U16(z, local + 28);
        expectedLocal = data + packed;
        if (expectedLocal > dirStart) {
            return fail(QStringLiteral("%1 runs into the directory").arg(QString::fromUtf8(name)));
        }
        const QByteArray raw = z.mid(data, packed);
        bool ok = true;
        // Method 0 is stored, 8 is deflated. Any other leaves ok true with empty content, which is
        // why the method is tested again below.
        const QByteArray content = method == 0   ? raw
                                   : method == 8 ? Inflate(raw, size, &ok)
                                                 : QByteArray();
        if (!ok || (method != 0 && method != 8) || std::uint32_t(content.size()) != size) {
            return fail(
                QStringLiteral("%1 does not inflate to its size").arg(QString::fromUtf8(name)));
        }
        // The checksum covers the unpacked bytes, for stored and deflated entries alike; the inner
        // call with a null pointer yields zlib's starting value.
        const auto actual = std::uint32_t(crc32(crc32(0, nullptr, 0),
                                                reinterpret_cast<const Bytef*>(content.constData()),
                                                uInt(content.size())));
        if (actual != crc) {
            return fail(QStringLiteral("CRC of %1 wrong").arg(QString::fromUtf8(name)));
        }
        zip.parts[QString::fromUtf8(name)] = content;
        zip.order.append(QString::fromUtf8(name));
    }
    // Also settles the archive without entries: its directory must then start at 0.
    if (expectedLocal != dirStart) {
        return fail(QStringLiteral("bytes between the last entry and the directory"));
    }
    return zip;
}

// One c element of a sheet. The type stays 0 when the element has a style but no value, so such
// cells are present in the map yet count as empty.
struct Cell {
    char type = 0;  // 's' text, 'n' number, 'b' truth value, 0 empty
    QString text;
    double number = 0;
    // ReadXlsx stores -1 when the element names no style, which keeps that apart from style 0.
    int style = 0;
};

// The maps hold just what the sheet's XML states: a missing key means that nothing was said about
// that row, column or cell, not that its value is zero.
struct Sheet {
    QString name;
    bool hidden = false;
    bool selected = false;
    std::map<std::pair<int, int>, Cell> cells;  // (row, column), 1-based
    QStringList merges;
    std::map<QString, QString> links;  // cell → location inside the workbook
    std::map<int, double> widths;      // column → characters
    std::map<int, int> columnStyles;
    std::map<int, double> heights;  // row → points
    std::map<QString, QString> pageSetup, margins;
    QString footer;
    int rows = 0;  // the last row listed
    bool formula = false;
};

// Serves twice: as a partly filled font, fill or border while styles.xml is read, and as the cell
// format put together from those three.
struct Style {
    bool bold = false;
    double size = 0;
    QString font, fill, numberFormat;
    QString left, right, top, bottom;  // line styles, empty: none
    QString horizontal, vertical;
    bool shrink = false, wrap = false;
    int indent = 0;
};

// The position in styles is the number that cells and columns use as their style, and sheets keeps
// the sequence of workbook.xml.
struct Workbook {
    QString problem;
    std::vector<Sheet> sheets;
    std::vector<Style> styles;
    int activeTab = 0;
    std::map<QString, QString> names;  // "name@sheet index" → formula text
    QByteArray workbookXml;

    // An unknown name gives an empty sheet instead of a failure, so a test should check that
    // something is in it. The reference stays good only while sheets is left unchanged.
    const Sheet& sheet(const QString& name) const {
        for (const Sheet& s : sheets) {
            if (s.name == name) {
                return s;
            }
        }
        static const Sheet none;
        return none;
    }
};

// The letters are digits in base 26 running from 1 to 26: for "AB12", A gives 1, B gives 1 * 26 +
// 2 = 28, and the result is {12, 28}. Expects upper-case letters.
inline std::pair<int, int> CellAt(QStringView ref) {
    int column = 0;
    qsizetype k = 0;
    for (; k < ref.size() && ref[k].isLetter(); ++k) {
        column = column * 26 + (ref[k].unicode() - u'A' + 1);
    }
    return {ref.mid(k).toInt(), column};
}

// "_xHHHH_" as the character it spells.
inline QString DecodeCodes(const QString& text) {
    // Each code is consumed whole and its result is not scanned again, so "_x005F_x0041_" becomes
    // the literal "_x0041_" and not "A".
    QString out;
    for (qsizetype k = 0; k < text.size(); ++k) {
        bool ok = false;
        if (text.at(k) == u'_' && k + 6 < text.size() && text.at(k + 1) == u'x' &&
            text.at(k + 6) == u'_') {
            const ushort code = text.mid(k + 2, 4).toUShort(&ok, 16);
            if (ok) {
                out += QChar(code);
                // Six here and one from the loop skip the seven characters of the code.
                k += 6;
                continue;
            }
        }
        out += text.at(k);
    }
    return out;
}

inline QString Attr(const QXmlStreamReader& r, const char* name) {
    return r.attributes().value(QLatin1String(name)).toString();
}

inline Workbook ReadXlsx(const QByteArray& bytes) {
    Workbook book;
    const Zip zip = ReadZip(bytes);
    if (!zip.problem.isEmpty()) {
        book.problem = zip.problem;
        return book;
    }
    // The later passes run until atEnd without asking for errors. They can do so because each part
    // has already been parsed to its end here.
    for (const auto& [name, content] : zip.parts) {
        QXmlStreamReader r(content);
        while (!r.atEnd()) {
            r.readNext();
        }
        if (r.hasError()) {
            book.problem = name + QStringLiteral(": ") + r.errorString();
            return book;
        }
    }
    // Checked up front, since the at() calls below would throw on a missing part.
    for (const char* required : {"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml",
                                 "xl/_rels/workbook.xml.rels", "xl/styles.xml"}) {
        if (!zip.parts.count(QLatin1String(required))) {
            book.problem = QStringLiteral("no ") + QLatin1String(required);
            return book;
        }
    }
    std::vector<QString> shared;
    // This part is optional; without it the table stays empty, and a cell that refers to it makes
    // shared.at throw.
    if (zip.parts.count(QStringLiteral("xl/sharedStrings.xml"))) {
        QXmlStreamReader r(zip.parts.at(QStringLiteral("xl/sharedStrings.xml")));
        while (!r.atEnd()) {
            if (r.readNext() == QXmlStreamReader::StartElement && r.name() == u"si") {
                // One entry for each si, even an empty one, or all later indices would shift.
                shared.push_back({});
            } else if (r.isStartElement() && r.name() == u"t") {
                // Appends, because one string may be split over several t elements.
                shared.back() += DecodeCodes(r.readElementText());
            }
        }
    }
    // Styles: fonts, fills, borders, number formats, then the cell formats.
    {
        QXmlStreamReader r(zip.parts.at(QStringLiteral("xl/styles.xml")));
        // The two formats known by number without a numFmt element. Any other undeclared number
        // reads as an empty format.
        std::map<int, QString> codes = {{0, QStringLiteral("General")},
                                        {3, QStringLiteral("#,##0")}};
        std::vector<Style> fonts, fills, borders;
        QString section;
        QString side;
        while (!r.atEnd()) {
            if (r.readNext() != QXmlStreamReader::StartElement) {
                continue;
            }
            const QStringView n = r.name();
            // The section stays in force until the next of these elements. cellStyleXfs is listed
            // so that its xf elements are not taken for cell formats, which would shift the style
            // numbers.
            if (n == u"fonts" || n == u"fills" || n == u"borders" || n == u"cellXfs" ||
                n == u"cellStyleXfs") {
                section = n.toString();
            } else if (n == u"numFmt") {
                codes[Attr(r, "numFmtId").toInt()] = Attr(r, "formatCode");
            } else if (section == u"fonts") {
                if (n == u"font") {
                    fonts.push_back({});
                } else if (n == u"b") {
                    fonts.back().bold = true;
                } else if (n == u"sz") {
                    fonts.back().size = Attr(r, "val").toDouble();
                } else if (n == u"name") {
                    fonts.back().font = Attr(r, "val");
                }
            } else if (section == u"fills") {
                if (n == u"fill") {
                    fills.push_back({});
                } else if (n == u"fgColor") {
                    fills.back().fill = Attr(r, "rgb");
                }
            } else if (section == u"borders") {
                if (n == u"border") {
                    borders.push_back({});
                } else if (n == u"left" || n == u"right" || n == u"top" || n == u"bottom") {
                    Style& b = borders.back();
                    (n == u"left"    ? b.left
                     : n == u"right" ? b.right
                     : n == u"top"   ? b.top
                                     : b.bottom) = Attr(r, "style");
                }
            } else if (section == u"cellXfs") {
                if (n == u"xf") {
                    // Resolves the three indices at once, so the fonts, fills and borders must
                    // precede cellXfs in the part. An index out of range leaves the defaults in
                    // place.
                    Style s;
                    const size_t font = size_t(Attr(r, "fontId").toInt());
                    const size_t fill = size_t(Attr(r, "fillId").toInt());
                    const size_t border = size_t(Attr(r, "borderId").toInt());
                    if (font < fonts.size()) {
                        s.bold = fonts[font].bold;
                        s.size = fonts[font].size;
                        s.font = fonts[font].font;
                    }
                    if (fill < fills.size()) {
                        s.fill = fills[fill].fill;
                    }
                    if (border < borders.size()) {
                        s.left = borders[border].left;
                        s.right = borders[border].right;
                        s.top = borders[border].top;
                        s.bottom = borders[border].bottom;
                    }
                    s.numberFormat = codes[Attr(r, "numFmtId").toInt()];
                    book.styles.push_back(s);
                } else if (n == u"alignment") {
                    // alignment is a child of xf, so it belongs to the format pushed last.
                    Style& s = book.styles.back();
                    s.horizontal = Attr(r, "horizontal");
                    s.vertical = Attr(r, "vertical");
                    s.shrink = Attr(r, "shrinkToFit") == QStringLiteral("1");
                    s.wrap = Attr(r, "wrapText") == QStringLiteral("1");
                    s.indent = Attr(r, "indent").toInt();
                }
            }
        }
    }
    book.workbookXml = zip.parts.at(QStringLiteral("xl/workbook.xml"));
    QXmlStreamReader w(book.workbookXml);
    QStringList targets;
    while (!w.atEnd()) {
        if (w.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        if (w.name() == u"workbookView") {
            book.activeTab = Attr(w, "activeTab").toInt();
        } else if (w.name() == u"sheet") {
            Sheet s;
            s.name = Attr(w, "name");
            s.hidden = Attr(w, "state") == QStringLiteral("hidden");
            book.sheets.push_back(s);
            // The id is looked up with its prefix as written. targets runs parallel to book.sheets
            // and is joined to it by position below.
            targets.append(w.attributes().value(QStringLiteral("r:id")).toString());
        } else if (w.name() == u"definedName") {
            // The attributes are read before readElementText moves the reader past them. A name
            // for the whole workbook gets a key that ends in "@".
            const QString key = Attr(w, "name") + u'@' + Attr(w, "localSheetId");
            book.names[key] = w.readElementText();
        }
    }
    // Relationship ids to parts.
    std::map<QString, QString> partOf;
    QXmlStreamReader rels(zip.parts.at(QStringLiteral("xl/_rels/workbook.xml.rels")));
    while (!rels.atEnd()) {
        if (rels.readNext() == QXmlStreamReader::StartElement && rels.name() == u"Relationship") {
            // Targets are taken as relative to xl/: "worksheets/sheet1.xml" becomes
            // "xl/worksheets/sheet1.xml".
            partOf[Attr(rels, "Id")] = QStringLiteral("xl/") + Attr(rels, "Target");
        }
    }
    for (size_t k = 0; k < book.sheets.size(); ++k) {
        Sheet& s = book.sheets[k];
        // An unknown id yields an empty part name, which the check below reports.
        const QString part = partOf[targets[qsizetype(k)]];
        if (!zip.parts.count(part)) {
            book.problem = QStringLiteral("no part ") + part;
            return book;
        }
        QXmlStreamReader r(zip.parts.at(part));
        std::pair<int, int> at;
        QString inFooter;
        while (!r.atEnd()) {
            if (r.readNext() != QXmlStreamReader::StartElement) {
                continue;
            }
            const QStringView n = r.name();
            if (n == u"sheetView") {
                s.selected = Attr(r, "tabSelected") == QStringLiteral("1");
            } else if (n == u"col") {
                // One col element may cover a range; min 2 and max 3 fill the entries 2 and 3
                // alike.
                for (int c = Attr(r, "min").toInt(); c <= Attr(r, "max").toInt(); ++c) {
                    s.widths[c] = Attr(r, "width").toDouble();
                    s.columnStyles[c] = Attr(r, "style").toInt();
                }
            } else if (n == u"row") {
                s.rows = Attr(r, "r").toInt();
                if (!Attr(r, "ht").isEmpty()) {
                    s.heights[s.rows] = Attr(r, "ht").toDouble();
                }
            } else if (n == u"c") {
                // Remembered for the v element that follows inside this cell. The entry is made
                // even if none does.
                at = CellAt(Attr(r, "r"));
                Cell& c = s.cells[at];
                c.style = Attr(r, "s").isEmpty() ? -1 : Attr(r, "s").toInt();
                c.type = Attr(r, "t") == QStringLiteral("s")   ? 's'
                         : Attr(r, "t") == QStringLiteral("b") ? 'b'
                                                               : 0;
            } else if (n == u"v") {
                Cell& c = s.cells[at];
                const QString v = r.readElementText();
                if (c.type == 's') {
                    // at() throws on an index beyond the table, so a broken reference cannot pass
                    // as empty text.
                    c.text = shared.at(size_t(v.toInt()));
                } else {
                    // A truth value keeps its type 'b' and has 1 or 0 as its number; an untyped
                    // cell becomes a number only now that a value is there.
                    c.number = v.toDouble();
                    if (c.type == 0) {
                        c.type = 'n';
                    }
                }
            } else if (n == u"f") {
                s.formula = true;
            } else if (n == u"mergeCell") {
                s.merges.append(Attr(r, "ref"));
            } else if (n == u"hyperlink") {
                s.links[Attr(r, "ref")] = Attr(r, "location");
            } else if (n == u"pageSetup" || n == u"pageMargins") {
                // Kept as the strings written, so tests choose how to convert them.
                for (const QXmlStreamAttribute& a : r.attributes()) {
                    (n == u"pageSetup" ? s.pageSetup : s.margins)[a.name().toString()] =
                        a.value().toString();
                }
            } else if (n == u"oddFooter") {
                s.footer = r.readElementText();
            }
        }
    }
    return book;
}

}  // namespace xlsx_test
