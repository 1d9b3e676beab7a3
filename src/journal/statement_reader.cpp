#include "journal/statement_reader.h"

#include <QStringDecoder>
#include <array>

#include "book/amount_text.h"
#include "book/cp932.h"
#include "book/typed_input.h"

QString StatementHeaderKey(const QString& name) {
    QString key = name.normalized(QString::NormalizationForm_KC);
    key.remove(u' ');
    if (const qsizetype bracket = key.indexOf(u'('); bracket > 0) {
        key.truncate(bracket);
    }
    return key;
}

namespace {

bool NameIsOneOf(const QString& key, std::initializer_list<const char16_t*> names) {
    for (const char16_t* name : names) {
        if (key == QStringView(name)) {
            return true;
        }
    }
    return false;
}

// The first column whose header is one of `names`, or -1.
int ColumnNamed(const QStringList& keys, std::initializer_list<const char16_t*> names) {
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (NameIsOneOf(keys[i], names)) {
            return int(i);
        }
    }
    return -1;
}

QString Cell(const QStringList& row, int column) {
    return column >= 0 && column < row.size() ? row[column].trimmed() : QString();
}

// An amount as statements print it: "1,234", "￥1,234", "1,234円", "△1,234"
// (the accountant's minus), full-width digits.
enum class CellAmount { Empty, Ok, NotAnAmount, TooLarge };
CellAmount ReadAmountCell(const QString& cell, Currency* value) {
    QString text = HalfWidthNumberText(cell);
    text.remove(u' ');
    text.remove(u'¥');
    text.remove(u'￥');
    text.remove(u'\\');
    text.remove(u'円');
    if (text.isEmpty()) {
        return CellAmount::Empty;
    }
    if (text.startsWith(u'△') || text.startsWith(u'▲')) {
        text.replace(0, 1, u'-');
    }
    if (!IsNumericText(text)) {
        return CellAmount::NotAnAmount;
    }
    const std::optional<Currency> parsed = ParseAmount(text);
    if (!parsed) {
        return CellAmount::TooLarge;
    }
    *value = *parsed;
    return CellAmount::Ok;
}

bool HasControlBytes(QByteArrayView bytes) {
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u == 0 || (u < 0x20 && u != '\t' && u != '\n' && u != '\r' && u != 0x1a)) {
            return true;
        }
    }
    return false;
}

std::optional<QString> DecodeUtf8(QByteArrayView bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

// Tab when the first lines hold one, else comma: amounts in a TSV may hold
// unquoted commas, a tab never stands in a CSV field unquoted.
QChar GuessDelimiter(const QString& text) {
    int lines = 0;
    for (qsizetype i = 0; i < text.size() && lines < 5; ++i) {
        if (text[i] == u'\t') {
            return u'\t';
        }
        if (text[i] == u'\n') {
            ++lines;
        }
    }
    return u',';
}

}  // namespace

QString EncodingName(StatementEncoding encoding) {
    switch (encoding) {
        case StatementEncoding::Utf8:
            return u"UTF-8"_qs;
        case StatementEncoding::Utf8WithBom:
            return u"UTF-8 (BOM付き)"_qs;
        case StatementEncoding::Cp932:
            return u"Shift_JIS"_qs;
    }
    return QString();
}

QString StatementProblem::text() const {
    return line > 0 ? QString::number(line) + u"行目: "_qs + why : why;
}

StatementReadResult ReadStatementTable(QByteArrayView bytes) {
    StatementReadResult result;
    if (bytes.size() > kMaxStatementBytes) {
        result.problem.why = u"ファイルが大きすぎます（明細として読めるのは32MBまでです）。"_qs;
        return result;
    }
    StatementTable table;
    QByteArrayView body = bytes;
    if (body.startsWith("\xEF\xBB\xBF")) {
        table.encoding = StatementEncoding::Utf8WithBom;
        body = body.sliced(3);
    }
    while (body.endsWith('\x1a')) {  // the end mark of old DOS files
        body.chop(1);
    }
    if (HasControlBytes(body)) {
        result.problem.why =
            u"文字のファイルではありません（バイナリのデータが含まれています）。"_qs;
        return result;
    }
    std::optional<QString> text = DecodeUtf8(body);
    if (!text) {
        if (table.encoding == StatementEncoding::Utf8WithBom || !(text = cp932::Decode(body))) {
            result.problem.why = u"文字コードを読めません（Shift_JISでもUTF-8でもありません）。"_qs;
            return result;
        }
        table.encoding = StatementEncoding::Cp932;
    }
    table.delimiter = GuessDelimiter(*text);

    QStringList row;
    QString field;
    int line = 1;
    int rowLine = 1;
    int quoteLine = 0;
    bool quoted = false;      // inside a quoted field
    bool afterQuote = false;  // a quoted field just closed
    auto endRow = [&] {
        row.push_back(field);
        field.clear();
        bool blank = true;
        for (const QString& f : row) {
            blank = blank && f.trimmed().isEmpty();
        }
        if (!blank) {
            table.rows.push_back(row);
            table.lines.push_back(rowLine);
        }
        row.clear();
    };
    const QString& s = *text;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < s.size() && s[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                    afterQuote = true;
                }
            } else {
                if (c == u'\n') {
                    ++line;
                }
                field += c;
            }
            continue;
        }
        if (c == table.delimiter) {
            row.push_back(field);
            field.clear();
            afterQuote = false;
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n') {
                ++i;
            }
            endRow();
            afterQuote = false;
            rowLine = ++line;
        } else if (afterQuote) {
            result.problem = {line, u"引用符（\"）で囲んだ欄のあとに文字があります。"_qs};
            return result;
        } else if (c == u'"' && field.trimmed().isEmpty()) {
            field.clear();
            quoted = true;
            quoteLine = line;
        } else {
            field += c;
        }
    }
    if (quoted) {
        result.problem = {quoteLine, u"引用符（\"）が閉じられていません。"_qs};
        return result;
    }
    if (!field.isEmpty() || !row.isEmpty()) {
        endRow();
    }
    result.table = std::move(table);
    return result;
}

std::optional<StatementHeader> FindStatementHeader(const StatementTable& table) {
    for (size_t r = 0; r < table.rows.size() && r < 30; ++r) {
        QStringList keys;
        for (const QString& name : table.rows[r]) {
            keys.push_back(StatementHeaderKey(name));
        }
        StatementColumns c;
        c.date = ColumnNamed(keys, {u"日付", u"取引日", u"お取引日", u"ご利用日", u"利用日",
                                    u"年月日", u"取扱日", u"入出金日", u"お取扱日"});
        c.text = ColumnNamed(
            keys, {u"摘要", u"お取引内容", u"取引内容", u"内容", u"ご利用店名", u"利用店名",
                   u"ご利用先", u"利用先", u"お取引先", u"摘要内容", u"備考"});
        c.out = ColumnNamed(keys, {u"お支払金額", u"支払金額", u"出金", u"出金金額", u"お引出し",
                                   u"お引出金額", u"引出金額", u"支払"});
        c.in = ColumnNamed(keys, {u"お預り金額", u"預り金額", u"入金", u"入金金額", u"お預入れ",
                                  u"お預入金額", u"預入金額"});
        c.balance = ColumnNamed(keys, {u"残高", u"差引残高", u"お取引後残高", u"現在残高"});
        c.amount = ColumnNamed(keys, {u"金額", u"入出金", u"入出金額", u"取引金額"});
        if (c.amount < 0) {
            // A card statement's one column: what was spent.
            c.amount = ColumnNamed(
                keys, {u"ご利用金額", u"利用金額", u"ご請求金額", u"請求金額", u"お支払い金額"});
            c.positiveIsIn = c.amount < 0;
        }
        if (c.out >= 0 || c.in >= 0) {
            c.amount = -1;
        }
        if (c.date >= 0 && (c.amount >= 0 || c.out >= 0 || c.in >= 0)) {
            return StatementHeader{int(r), c};
        }
    }
    return std::nullopt;
}

StatementLinesResult ReadStatementLines(const StatementTable& table, int headerRow,
                                        const StatementColumns& columns) {
    StatementLinesResult result;
    const int first = headerRow + 1;
    const int count = int(table.rows.size());
    result.skipped = first;
    // The dated block: rows before its first and after its last dated row are
    // titles, totals and notes.
    int firstDated = -1;
    int lastDated = -1;
    for (int r = first; r < count; ++r) {
        if (ParseFullDate(Cell(table.rows[size_t(r)], columns.date))) {
            firstDated = firstDated < 0 ? r : firstDated;
            lastDated = r;
        }
    }
    if (firstDated < 0) {
        result.problems.push_back({0, u"日付の読める明細の行がありません。"_qs});
        return result;
    }
    result.skipped += (firstDated - first) + (count - 1 - lastDated);
    for (int r = firstDated; r <= lastDated; ++r) {
        const QStringList& row = table.rows[size_t(r)];
        const int fileLine = table.lines[size_t(r)];
        auto fail = [&](const QString& why) { result.problems.push_back({fileLine, why}); };
        const QString dateCell = Cell(row, columns.date);
        const std::optional<QDate> date = ParseFullDate(dateCell);
        StatementLine line;
        line.line = fileLine;
        line.text = Cell(row, columns.text);
        bool ok = true;
        if (!date) {
            fail(dateCell.isEmpty() ? u"日付がありません。"_qs
                                    : u"日付「"_qs + dateCell + u"」を読めません。"_qs);
            ok = false;
        } else {
            line.date = *date;
        }
        auto amountOf = [&](int column, Currency* value) {
            const QString cell = Cell(row, column);
            const CellAmount read = ReadAmountCell(cell, value);
            if (read == CellAmount::NotAnAmount) {
                fail(u"金額「"_qs + cell + u"」を読めません。"_qs);
                ok = false;
            } else if (read == CellAmount::TooLarge) {
                fail(u"金額「"_qs + cell + u"」が大きすぎます。"_qs);
                ok = false;
            }
            return read == CellAmount::Ok;
        };
        if (columns.amount >= 0) {
            Currency value;
            if (amountOf(columns.amount, &value)) {
                line.amount = columns.positiveIsIn ? value : -value;
            } else if (ok) {
                fail(u"金額がありません。"_qs);
                ok = false;
            }
        } else {
            Currency out;
            Currency in;
            const bool hasOut = columns.out >= 0 && amountOf(columns.out, &out);
            const bool hasIn = columns.in >= 0 && amountOf(columns.in, &in);
            if (ok && !hasOut && !hasIn) {
                fail(u"金額がありません。"_qs);
                ok = false;
            } else if (ok && hasOut && hasIn && !out.isZero() && !in.isZero()) {
                fail(u"出金と入金の両方に金額があります。"_qs);
                ok = false;
            } else if (ok) {
                line.amount = hasIn && !in.isZero() ? in : -out;
            }
        }
        if (columns.balance >= 0) {
            Currency balance;
            if (amountOf(columns.balance, &balance)) {
                line.balance = balance;
            }
        }
        if (ok) {
            result.lines.push_back(std::move(line));
        }
    }
    if (!result.problems.empty()) {
        result.lines.clear();
    }
    return result;
}
