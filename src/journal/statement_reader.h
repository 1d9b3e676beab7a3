#pragma once

#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "book/currency.h"

// Bank and card statements as their companies offer them for download: CSV or
// TSV, in code page 932 or UTF-8. Reading is in two steps: the bytes into rows
// of fields (the encoding and delimiter found out and reported), then the rows
// into statement lines by the columns a profile names. Nothing here writes the
// book; every refusal names the line and why, and no text of the file is ever
// taken for anything but text.

enum class StatementEncoding { Utf8, Utf8WithBom, Cp932 };
QString EncodingName(StatementEncoding encoding);  // "UTF-8", "UTF-8 (BOM付き)", "Shift_JIS"

struct StatementProblem {
    int line = 0;  // 1-based line of the file; 0: the file as a whole
    QString why;
    QString text() const;  // "N行目: why" or just why
};

struct StatementTable {
    StatementEncoding encoding = StatementEncoding::Utf8;
    QChar delimiter = u',';
    std::vector<QStringList> rows;  // blank lines left out
    std::vector<int> lines;         // the file line each row starts on (1-based)
};

// The largest statement read: a year of a busy account is far below it, and a
// file beyond it is refused before it is read into memory.
constexpr qint64 kMaxStatementBytes = 32 * 1024 * 1024;

// The bytes as rows of fields: encoding by BOM, else UTF-8 when the bytes are
// valid UTF-8, else code page 932; delimiter tab or comma, whichever the first
// lines use; fields quoted with '"' may hold delimiters, line breaks and "".
// Refused: binary data (NUL bytes), text in neither encoding, a quote left open.
struct StatementReadResult {
    std::optional<StatementTable> table;
    StatementProblem problem;
};
StatementReadResult ReadStatementTable(QByteArrayView bytes);

// Which column holds what (0-based; -1: none). Amounts come as one signed
// column or as two, paid out and paid in.
struct StatementColumns {
    int date = -1;
    int text = -1;
    int amount = -1;  // signed
    int out = -1;     // お支払金額, 出金, お引出し
    int in = -1;      // お預り金額, 入金, お預入れ
    int balance = -1;
    // A signed column's positive figures: money paid in (a bank's 入出金) or
    // paid out (a card's ご利用金額).
    bool positiveIsIn = true;
};

// A header name as compared: width folded, blanks and a bracketed unit
// ("（円）") left out.
QString StatementHeaderKey(const QString& name);

// The header row, and the columns its names say, of the first row that names a
// date column and an amount column; nullopt when no row does.
struct StatementHeader {
    int row = -1;  // index into StatementTable::rows
    StatementColumns columns;
};
std::optional<StatementHeader> FindStatementHeader(const StatementTable& table);

struct StatementLine {
    int line = 0;  // file line
    QDate date;
    QString text;
    Currency amount;  // positive: paid into the account; negative: paid out
    std::optional<Currency> balance;
};

// The statement's lines below `headerRow` by `columns`. Rows before the first
// dated row and after the last (totals, notes) are skipped; a row between them
// whose date or amount cannot be read refuses the whole statement, so that
// nothing of a statement half understood is written.
struct StatementLinesResult {
    std::vector<StatementLine> lines;
    std::vector<StatementProblem> problems;  // empty when every line was read
    int skipped = 0;                         // header, trailer and note rows
};
StatementLinesResult ReadStatementLines(const StatementTable& table, int headerRow,
                                        const StatementColumns& columns);
