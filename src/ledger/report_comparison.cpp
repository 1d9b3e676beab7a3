/*
 * Sets last year's figures and each figure's share of a whole beside a finished report table,
 * working from the text in its cells and not from the books' entries. A layout of column positions
 * per kind says where labels and figures stand; by it the rows of both tables are split to one
 * figure each and parsed into lists that run parallel to the rows. Rows of the two years are then
 * paired by keys, and each pair, or a row that last year alone has, is written to a new table. The
 * caller's table is replaced only when everything has succeeded, so a refusal or an overflow
 * leaves it as it was.
 */
#include "ledger/report_comparison.h"

#include <optional>
#include <vector>

#include "accounts/class_table.h"
#include "book/amount_text.h"
#include "ledger/amount_places.h"

namespace {

// 128 bits hold a raw amount times 1000, and twice that again for the rounding in PercentText.
// __extension__ keeps a pedantic build from objecting to the non-standard type.
__extension__ using Wide = __int128;

// Where a kind's table holds its labels and figures.
struct Layout {
    int labels = 0;         // leading label columns
    int accountColumn = 0;  // the account's name on an account row
    int figure = 0;         // an account's figure (or a row's only figure)
    int total = -1;         // a group's total beside it; -1: none
    int firstMonth = -1;    // the trend's months run [firstMonth, figure)
};

// The positions are fixed column numbers, so they must change together with the computation that
// fills the table. nullopt means the kind takes no extras: AddReportExtras then leaves this year's
// table alone, but refuses last year's.
std::optional<Layout> LayoutOf(ReportKind kind, const ReportTable& table) {
    switch (kind) {
        case ReportKind::IncomeStatement:
            return Layout{2, 1, 2, 3, -1};
        case ReportKind::BalanceSheet:
            return Layout{4, 3, 4, 5, -1};
        case ReportKind::TrialBalance:
            // Only column 5 is compared. Columns 2 to 4 are carried over as they stand, and with
            // no total column no row of this kind is split.
            return Layout{2, 1, 5, -1, -1};
        case ReportKind::MonthlyTrend:
            // The year's total is the column so headed: columns may come before it.
            for (int c = table.columnCount() - 1; c >= 2; --c) {
                if (table.columns()[size_t(c)].header == u"合計") {
                    // Months begin at column 2 and end before c; anything to the right of the 合計
                    // column is left out of the 前年同月 rows.
                    return Layout{2, 1, c, -1, 2};
                }
            }
            return std::nullopt;
        case ReportKind::Ledger:
        case ReportKind::Journal:
        case ReportKind::AllLedgers:
        case ReportKind::TaxSummary:
        case ReportKind::TaxByAccount:
        case ReportKind::TaxReturn:
            return std::nullopt;
    }
    return std::nullopt;
}

// A group heading whose total the statement writes on the heading row itself
// (a group without accounts).
bool IsGroupHeading(ReportKind kind, const QStringList& row) {
    const ClassTable& classes = ClassTable::Instance();
    // Reached only for a row with a total and no figure of its own, and only for the two
    // statements, since the other layouts have no total column. Whatever is not the income
    // statement is therefore read as a balance sheet.
    if (kind == ReportKind::IncomeStatement) {
        for (int t = 4; t <= 6; ++t) {
            if (classes.SecondLevels(t).contains(row[0])) {
                return true;
            }
        }
        return false;
    }
    if (!row[1].isEmpty()) {
        return true;
    }
    if (row[2].isEmpty()) {
        return false;
    }
    for (int t = 1; t <= 3; ++t) {
        const int seconds = int(classes.SecondLevels(t).size());
        // Second levels are counted from 2 here, so three of them are asked for as s = 2, 3 and 4.
        for (int s = 2; s < seconds + 2; ++s) {
            if (classes.ThirdLevels(t, s).contains(row[2])) {
                return true;
            }
        }
    }
    return false;
}

// The statements put a group's total on its last row (an account or the
// heading): such a row becomes the row and a total row of its own, so that
// every row has one figure.
std::vector<QStringList> OneFigurePerRow(ReportKind kind, const Layout& layout,
                                         const ReportTable& table) {
    std::vector<QStringList> rows;
    rows.reserve(size_t(table.rowCount()));
    for (int r = 0; r < table.rowCount(); ++r) {
        QStringList row = table.row(r);
        // An account row with figure 300 and group total 500 becomes a row with 300 and an
        // unlabelled row with 500. A row that holds only a total and is no heading already has one
        // figure and passes unchanged.
        if (layout.total >= 0 && !row[layout.total].isEmpty() &&
            (!row[layout.figure].isEmpty() || IsGroupHeading(kind, row))) {
            QStringList totalRow(row.size());
            // The total is copied before the next line clears it. The new row's labels stay empty,
            // and by that RowKeys knows it as the total of the group above.
            totalRow[layout.total] = row[layout.total];
            row[layout.total].clear();
            rows.push_back(std::move(row));
            rows.push_back(std::move(totalRow));
        } else {
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

// The result refers to a cell of `row`, so the row must outlive it. After OneFigurePerRow no row
// fills both cells, so looking at the total first hides no figure.
const QString& FigureText(const Layout& layout, const QStringList& row) {
    if (layout.total >= 0 && !row[layout.total].isEmpty()) {
        return row[layout.total];
    }
    return row[layout.figure];
}

// A row's identity across the two years: an account by this year's name, any
// other row by its labels (and, for a total without labels, the group it
// closes), counted when the same labels come again.
class RowKeys {
  public:
    // A null `match` is for this year's table, whose account names are the keys themselves; for
    // last year's table it maps that year's names to this year's. Use one object per table, since
    // the context and the counts belong to that table.
    RowKeys(const Layout& layout, const Book& book, const AccountMatch* match)
        : layout_(layout), book_(book), match_(match) {}

    // Call it once for each row, from the top down: the answer depends on the rows before. Account
    // rows return early and leave context_ alone, so a total below them is still filed under the
    // last labelled row.
    QString keyOf(const QStringList& row) {
        const QString& name = row[layout_.accountColumn];
        if (!name.isEmpty() && book_.findAccount(name) >= 0) {
            if (match_ == nullptr) {
                return u"A\x1f"_qs + name;
            }
            const auto found = match_->constFind(name);
            // An account without a match gets the prefix P, so it cannot pair with an account of
            // this year that merely has the same name.
            return found == match_->constEnd() ? u"P\x1f"_qs + name : u"A\x1f"_qs + *found;
        }
        QString labels;
        for (int c = 0; c < layout_.labels; ++c) {
            labels += row[c] + QChar(0x1f);
        }
        // Each label column adds at least its separator, so a length equal to the number of
        // columns means that all the labels are empty.
        const bool unlabelled = labels.size() == layout_.labels;
        if (!unlabelled) {
            context_ = labels;
        }
        const QString base = unlabelled ? u"T\x1f"_qs + context_ : u"L\x1f"_qs + labels;
        // The first row with a given base gets 0, the next 1, so repeated labels pair in order:
        // first with first, second with second.
        const int seen = seen_[base]++;
        return base + QChar(0x1e) + QString::number(seen);
    }

  private:
    const Layout& layout_;
    const Book& book_;
    const AccountMatch* match_;
    QString context_;
    QHash<QString, int> seen_;
};

struct Figures {
    std::vector<std::optional<Currency>> values;  // per row; nullopt: none
};

bool ReadFigures(const Layout& layout, const std::vector<QStringList>& rows, Figures* figures,
                 ReportAmounts* amounts, LedgerError* error) {
    figures->values.reserve(rows.size());
    for (const QStringList& row : rows) {
        const QString& text = FigureText(layout, row);
        if (text.isEmpty()) {
            // A row without a figure still takes a place, because values[r] must belong to
            // rows[r].
            figures->values.emplace_back();
            continue;
        }
        const std::optional<Currency> value = ParseAmount(text);
        if (!value) {
            *error = LedgerError::Refused(u"金額を読めません: "_qs + text);
            return false;
        }
        amounts->see(*value);
        figures->values.push_back(value);
    }
    return true;
}

// 売上高's total in the income statement, 資産合計 in the balance sheet.
std::optional<Currency> CompositionBase(ReportKind kind, const Layout& layout,
                                        const std::vector<QStringList>& rows,
                                        const Figures& figures) {
    const ClassTable& classes = ClassTable::Instance();
    if (kind == ReportKind::IncomeStatement) {
        const QString& sales = classes.cell(4, 2, 1);
        for (size_t r = 0; r < rows.size(); ++r) {
            if (rows[r][0] != sales) {
                continue;
            }
            // The search starts on the heading's own row, which holds the total when it was not
            // split off, and stops at the next text in column 0, so another group's total is never
            // taken.
            for (size_t k = r; k < rows.size(); ++k) {
                if (k > r && !rows[k][0].isEmpty()) {
                    break;
                }
                if (!rows[k][layout.total].isEmpty()) {
                    return figures.values[k];
                }
            }
            // The heading is there but has no total: the base is 0, and PercentText leaves every
            // share empty.
            return Currency();
        }
        return std::nullopt;
    }
    const QString assets = classes.cell(1, 1, 1) + u"合計"_qs;
    for (size_t r = 0; r < rows.size(); ++r) {
        if (rows[r][2] == assets) {
            return figures.values[r];
        }
    }
    return std::nullopt;
}

}  // namespace

// These are the four kinds LayoutOf can place. AddReportExtras goes by LayoutOf, so the two lists
// must stay in step.
bool KindTakesPreviousYear(ReportKind kind) {
    return kind == ReportKind::IncomeStatement || kind == ReportKind::BalanceSheet ||
           kind == ReportKind::TrialBalance || kind == ReportKind::MonthlyTrend;
}

// AddReportExtras drops the composition for any other kind. It has to, because CompositionBase
// reads whatever is not an income statement as a balance sheet.
bool KindTakesComposition(ReportKind kind) {
    return kind == ReportKind::IncomeStatement || kind == ReportKind::BalanceSheet;
}

ReportRequest PreviousYearRequest(const ReportRequest& request) {
    ReportRequest previous = request;
    if (request.periodKind == ReportRequest::All) {
        return previous;
    }
    // The open ends (1900/01/01, 9999/12/31) stay open.
    const auto back = [](const QDate& date) {
        // An invalid date also comes back unchanged. Each end is judged alone, so a request open
        // at one end still has its other date moved.
        if (!date.isValid() || date.year() <= 1900 || date.year() >= 9999) {
            return date;
        }
        return date.addYears(-1);
    };
    previous.startDate = back(request.startDate);
    previous.endDate = back(request.endDate);
    return previous;
}

// Found by header text, so these must match the headers AddReportExtras writes. A table that
// gained only 前年同月 rows has no added column and gives -1.
int FirstAddedColumn(const ReportTable& table) {
    for (int c = 0; c < table.columnCount(); ++c) {
        const QString& header = table.columns()[size_t(c)].header;
        if (header == u"構成比" || header == u"前期") {
            return c;
        }
    }
    return -1;
}

QString PreviousOnlyMark() {
    return QStringLiteral("（前期のみ）");
}

QString SameMonthLabel() {
    return QStringLiteral("前年同月");
}

QString PercentText(Currency value, Currency base) {
    if (base.isZero()) {
        return {};
    }
    // Exact: a raw amount times 1000 may leave 64 bits.
    const Wide numerator = Wide(value.raw()) * 1000;
    // Widened before the sign is turned, since the lowest 64-bit value has no positive counterpart
    // in 64 bits.
    const Wide size = base.raw() < 0 ? -Wide(base.raw()) : Wide(base.raw());
    const bool negative = numerator < 0;
    const Wide magnitude = negative ? -numerator : numerator;
    // Adding half the divisor rounds to the nearest tenth. For 1 of 16 the magnitude is 1000, and
    // (2000 + 16) / 32 gives 63, so 6.25 becomes "6.3%". Working on magnitudes makes negative
    // halves round away from zero too.
    const Wide tenths = (2 * magnitude + size) / (2 * size);
    QString whole;
    // The test for an empty text makes the loop run at least once, so a share below one percent
    // still gets its leading 0.
    for (Wide units = tenths / 10; whole.isEmpty() || units > 0; units /= 10) {
        whole.prepend(QChar(u'0' + int(units % 10)));
    }
    const QString digits = whole + u'.' + QChar(u'0' + int(tenths % 10)) + u'%';
    // A value that rounds to nothing loses its sign: -1 of 10000 is "0.0%", not "-0.0%".
    return negative && tenths != 0 ? u'-' + digits : digits;
}

bool AddReportExtras(ReportKind kind, const ReportExtras& requested, const Book& current,
                     const Book* previousBook, const ReportTable* previous,
                     const AccountMatch& match, ReportTable* table, LedgerError* error) {
    ReportExtras extras = requested;
    extras.composition = extras.composition && KindTakesComposition(kind);
    extras.sameMonth = extras.sameMonth && kind == ReportKind::MonthlyTrend;
    const bool comparing = extras.previousYear || extras.sameMonth;
    // Asked before the kind is looked at, so a comparison requested without last year's book is
    // refused even for a report that has no layout.
    if (comparing && (previous == nullptr || previousBook == nullptr)) {
        *error = LedgerError::Refused(u"前期の帳簿がありません。"_qs);
        return false;
    }
    const std::optional<Layout> found = LayoutOf(kind, *table);
    if (!found || !extras.any()) {
        return true;  // nothing this report takes
    }
    const Layout layout = *found;
    std::optional<Layout> previousLayout;
    if (comparing) {
        previousLayout = LayoutOf(kind, *previous);
        // The same column count is needed because last year's label and month cells are later read
        // by this year's positions.
        if (!previousLayout || previous->columnCount() != table->columnCount()) {
            *error = LedgerError::Refused(u"前期の表の形が当期と違います。"_qs);
            return false;
        }
    }

    const std::vector<QStringList> rows = OneFigurePerRow(kind, layout, *table);
    std::vector<QStringList> previousRows;
    ReportAmounts amounts;
    Figures figures, previousFigures;
    if (!ReadFigures(layout, rows, &figures, &amounts, error)) {
        return false;
    }
    if (comparing) {
        previousRows = OneFigurePerRow(kind, *previousLayout, *previous);
        // Both years go through the same `amounts`, and both are read to the end before the first
        // figure is formatted.
        if (!ReadFigures(*previousLayout, previousRows, &previousFigures, &amounts, error)) {
            return false;
        }
    }

    // Last year's row of each of this year's, and where the rows of last year
    // alone go: after this year's row that their predecessor matched.
    std::vector<int> counterpart(rows.size(), -1);
    std::vector<std::vector<int>> previousOnlyAfter(rows.size() + 1);  // [0]: before all
    if (comparing) {
        RowKeys keys(layout, current, nullptr);
        QHash<QString, int> rowOfKey;
        for (size_t r = 0; r < rows.size(); ++r) {
            rowOfKey.insert(keys.keyOf(rows[r]), int(r));
        }
        RowKeys previousKeys(*previousLayout, *previousBook, &match);
        int after = 0;
        for (size_t p = 0; p < previousRows.size(); ++p) {
            const auto it = rowOfKey.constFind(previousKeys.keyOf(previousRows[p]));
            // A row of this year is paired once. If two old accounts match the same account, the
            // second goes among last year's own rows.
            if (it != rowOfKey.constEnd() && counterpart[size_t(*it)] < 0) {
                counterpart[size_t(*it)] = int(p);
                // Slot n holds the rows to print after row n - 1. If last year's row was just
                // paired with row 1, `after` is 2 and an unmatched account below it is printed
                // after row 1. Unmatched rows without a figure are dropped.
                after = *it + 1;
            } else if (previousFigures.values[p]) {
                previousOnlyAfter[size_t(after)].push_back(int(p));
            }
        }
    }

    std::optional<Currency> base, previousBase;
    if (extras.composition) {
        base = CompositionBase(kind, layout, rows, figures);
        if (comparing) {
            previousBase = CompositionBase(kind, *previousLayout, previousRows, previousFigures);
        }
    }

    ReportTable result;
    result.setCaption(table->caption());
    if (extras.previousYear && !previous->caption().isEmpty()) {
        result.setCaption(table->caption() + u"（前期 "_qs + previous->caption() + u'）');
    }
    for (const ReportTable::Column& column : table->columns()) {
        result.addColumn(column.header, column.align, column.widthTwips);
    }
    using Align = ReportTable::Align;
    // The columns are added in the order in which `append` adds its cells; a change to one needs
    // the same change to the other.
    if (extras.composition) {
        result.addColumn(u"構成比"_qs, Align::Right, 900);
    }
    if (extras.previousYear) {
        result.addColumn(u"前期"_qs, Align::Right);
        if (extras.composition) {
            result.addColumn(u"前期構成比"_qs, Align::Right, 900);
        }
        result.addColumn(u"増減"_qs, Align::Right);
        result.addColumn(u"増減率"_qs, Align::Right, 900);
    }

    bool bareHeading = false;  // the last row is a heading without a figure
    // `now` is this year's figure, if there is one, and `p` the index of last year's row in
    // previousRows, or -1. False means that *error is set and the whole rewrite stops.
    const auto append = [&](QStringList cells, std::optional<Currency> now, int p) -> bool {
        std::optional<Currency> before;
        if (p >= 0) {
            before = previousFigures.values[size_t(p)];
        }
        if (extras.composition) {
            cells.append(now && base ? PercentText(*now, *base) : QString());
        }
        if (extras.previousYear) {
            cells.append(before ? amounts.format(*before) : QString());
            if (extras.composition) {
                cells.append(before && previousBase ? PercentText(*before, *previousBase)
                                                    : QString());
            }
            if (now || before) {
                try {
                    // A missing side counts as 0, so an account with 500 last year and none now
                    // shows -500 and "-100.0%". A new account has a change but no rate. The rate
                    // is taken against the size of last year's figure: from -200 to 100 is 300, or
                    // "150.0%".
                    const Currency change = now.value_or(Currency()) - before.value_or(Currency());
                    cells.append(amounts.format(change));
                    cells.append(before ? PercentText(change, *before) : QString());
                } catch (const CurrencyOverflow&) {
                    *error = LedgerError::Overflow(u"増減"_qs);
                    return false;
                }
            }
        }
        // A group without accounts keeps its total on its heading's row.
        const auto labelled = [&](const QStringList& row) {
            for (int c = 0; c < layout.labels; ++c) {
                if (!row[c].isEmpty()) {
                    return true;
                }
            }
            return false;
        };
        const auto figured = [&](const QStringList& row) {
            for (qsizetype c = layout.labels; c < row.size(); ++c) {
                if (!row[c].isEmpty()) {
                    return true;
                }
            }
            return false;
        };
        // Undoes the split for a group without accounts, after heading and total were each paired
        // with last year by their own key. If last year's accounts were written in between, the
        // flag is already off and the total keeps its own row.
        if (bareHeading && !labelled(cells) && figured(cells)) {
            for (qsizetype c = layout.labels; c < cells.size(); ++c) {
                result.setLastRowCell(int(c), cells[c]);
            }
            bareHeading = false;
            return true;
        }
        // Worked out before the cells are moved into the table on the next line. An account's row
        // never counts as a bare heading, even without figures, so a total is not written onto it.
        bareHeading = layout.total >= 0 && labelled(cells) && !figured(cells) &&
                      cells[layout.accountColumn].isEmpty();
        result.appendRow(std::move(cells));
        if (extras.sameMonth && p >= 0) {
            const QStringList& old = previousRows[size_t(p)];
            QStringList month(table->columnCount());
            month[0] = SameMonthLabel();
            // The end is included, so last year's 合計 is copied along with its months. The texts
            // are taken as they stand, without new formatting.
            for (int c = layout.firstMonth; c <= layout.figure; ++c) {
                month[c] = old[c];
            }
            result.appendRow(std::move(month));
        }
        return true;
    };
    const auto appendPreviousOnly = [&](int p) -> bool {
        QStringList cells(table->columnCount());
        const QStringList& old = previousRows[size_t(p)];
        for (int c = 0; c < layout.labels; ++c) {
            cells[c] = old[c];
        }
        // An account this year has too (without a figure) comes under this
        // year's name; one it lacks is marked.
        const QString& name = old[layout.accountColumn];
        // Only a name that last year's book knows as an account is replaced or marked; other label
        // text in that column stays as it is.
        if (!name.isEmpty() && previousBook->findAccount(name) >= 0) {
            const auto matched = match.constFind(name);
            cells[layout.accountColumn] =
                matched == match.constEnd() ? name + PreviousOnlyMark() : *matched;
        }
        return append(std::move(cells), std::nullopt, p);
    };

    for (const int p : previousOnlyAfter[0]) {
        if (!appendPreviousOnly(p)) {
            return false;
        }
    }
    for (size_t r = 0; r < rows.size(); ++r) {
        if (!append(rows[r], figures.values[r], counterpart[r])) {
            return false;
        }
        // Slot r + 1 belongs after row r; slot 0 was written before the loop.
        for (const int p : previousOnlyAfter[r + 1]) {
            if (!appendPreviousOnly(p)) {
                return false;
            }
        }
    }
    *table = std::move(result);
    return true;
}
