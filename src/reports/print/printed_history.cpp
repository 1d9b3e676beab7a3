#include "reports/print/printed_history.h"

#include <QStringList>
#include <algorithm>

#include "book/amount_text.h"
#include "book/book.h"
#include "book/date_text.h"
#include "reports/print/page_device.h"
#include "reports/print/page_layout.h"

namespace {

constexpr float kLeft = 10;
constexpr float kTableWidth = 277;  // landscape A4 less 10 mm on either side
constexpr float kBodyPoints = 9;
constexpr float kHeadPoints = 9;
constexpr float kTitlePoints = 16;
constexpr float kPadding = 1.2f;  // above and below the lines of a row

const QString& FieldOf(const JournalEntry& e, HistoryField f) {
    switch (f) {
        case HistoryField::Date:
            return e.date;
        case HistoryField::DebitAccount:
            return e.debitAccount;
        case HistoryField::DebitAmount:
            return e.debitAmount;
        case HistoryField::CreditAccount:
            return e.creditAccount;
        case HistoryField::CreditAmount:
            return e.creditAmount;
        case HistoryField::Description:
            break;
    }
    return e.description;
}

enum Column { Serial, Time, Kind, Side, FirstField, Note = FirstField + kHistoryFieldCount, Count };

struct ColumnSpec {
    QString header;
    CellAlign align;
    QString sample;  // the widest text the column is made for; empty: the rest of the width
};

const ColumnSpec& Spec(int c) {
    static const ColumnSpec specs[Count] = {
        {QStringLiteral("連番"), CellAlign::Right, QStringLiteral("0000000")},
        {QStringLiteral("変更日時"), CellAlign::Left, QStringLiteral("0000/00/00 00:00:00")},
        {QStringLiteral("種別"), CellAlign::Center, QStringLiteral("伝票訂正")},
        {QStringLiteral("前後"), CellAlign::Center, QStringLiteral("前後")},
        {QStringLiteral("日付"), CellAlign::Left, QStringLiteral("0000/00/00")},
        {QStringLiteral("借方"), CellAlign::Left, QStringLiteral("あああああああ")},
        {QStringLiteral("借方金額"), CellAlign::Right, QStringLiteral("-000,000,000,000")},
        {QStringLiteral("貸方"), CellAlign::Left, QStringLiteral("あああああああ")},
        {QStringLiteral("貸方金額"), CellAlign::Right, QStringLiteral("-000,000,000,000")},
        {QStringLiteral("適用"), CellAlign::Left, QString()},
        {QStringLiteral("備考"), CellAlign::Left, QStringLiteral("遅延入力・由来不明")},
    };
    return specs[c];
}

// `text` broken into lines no wider than `width`; surrogate pairs stay whole.
QStringList BreakLines(PageDevice& device, const QString& text, float width) {
    if (text.isEmpty() || device.textWidth(text) <= width) {
        return {text};
    }
    QStringList lines;
    QString line;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype n =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2
                                                                                             : 1;
        const QString character = text.mid(i, n);
        if (!line.isEmpty() && device.textWidth(line + character) > width) {
            lines.append(line);
            line.clear();
        }
        line += character;
        i += n - 1;
    }
    lines.append(line);
    return lines;
}

struct PrintedRow {
    QString cells[Count];
    bool underlined[Count] = {};
    bool continuesChange = false;  // the second row of one change
};

class HistoryPrinter {
  public:
    HistoryPrinter(PageDevice& device, const Book& book, const HistoryFilter& filter,
                   const QDate& printedOn)
        : device_(device), book_(book), printedOn_(printedOn), filter_(HistoryFilterText(filter)) {
        SetUpPage(device_, kBodyPoints, 5);
        device_.setPaperA4Landscape();
        device_.setFontSize(kBodyPoints);
        inset_ = device_.textWidth(QStringLiteral("5")) / 2;
        lineH_ = device_.textHeight(QStringLiteral("あ"));
        float fixed = 0;
        float widths[Count] = {};
        for (int c = 0; c < Count; ++c) {
            if (!Spec(c).sample.isEmpty()) {
                widths[c] =
                    std::max(device_.textWidth(Spec(c).sample), device_.textWidth(Spec(c).header)) +
                    2 * inset_;
                fixed += widths[c];
            }
        }
        widths[FirstField + int(HistoryField::Description)] = kTableWidth - fixed;
        edges_.push_back(kLeft);
        for (const float w : widths) {
            edges_.push_back(edges_.back() + w);
        }
        pageHeight_ = device_.printableHeight();
    }

    PrintResult print(const std::vector<HistoryChange>& changes) {
        startPage();
        int rows = 0;
        for (const HistoryChange& change : changes) {
            if (device_.failed()) {
                break;
            }
            const std::vector<PrintedRow> group = rowsOf(change);
            float height = 0;
            for (const PrintedRow& r : group) {
                height += rowHeight(r);
            }
            if (y_ + height > bottom() && y_ > tableTop_ + headerH_) {
                closePage();
                device_.newPage();
                startPage();
            }
            for (const PrintedRow& r : group) {
                const float h = rowHeight(r);
                if (y_ + h > bottom() && y_ > tableTop_ + headerH_) {
                    closePage();
                    device_.newPage();
                    startPage();
                }
                drawRow(r, h);
                ++rows;
            }
        }
        if (device_.failed()) {
            return DeviceFailure(device_);
        }
        closePage();
        device_.setFontSize(kBodyPoints);
        textLine(kLeft, y_ + kPadding,
                 QStringLiteral("以上　%1件の変更（%2行）")
                     .arg(FormatCount(qint64(changes.size())), FormatCount(rows)));
        return FinishDocument(device_);
    }

  private:
    float bottom() const { return pageHeight_ - (lineH_ + 2 * kPadding); }  // room for the end line

    std::vector<PrintedRow> rowsOf(const HistoryChange& change) const {
        const std::vector<bool> changed = ChangedFields(change);
        QStringList marks;
        if (change.late) {
            marks << QStringLiteral("遅延入力");
        }
        if (change.unknownOrigin) {
            marks << QStringLiteral("由来不明");
        }
        std::vector<PrintedRow> rows;
        if (change.subject == HistoryChange::Subject::Voucher) {
            return voucherRowsOf(change, marks);
        }
        const auto add = [&](const JournalEntry& e, const QString& side) {
            PrintedRow r;
            r.continuesChange = !rows.empty();
            if (!r.continuesChange) {
                r.cells[Serial] = QString::number(change.serial);
                r.cells[Time] =
                    change.time.toLocalTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
                r.cells[Kind] = change.kind;
                r.cells[Note] = marks.join(QStringLiteral("・"));
            }
            r.cells[Side] = side;
            for (int f = 0; f < kHistoryFieldCount; ++f) {
                r.cells[FirstField + f] = FieldOf(e, HistoryField(f));
                r.underlined[FirstField + f] = changed[size_t(f)];
            }
            rows.push_back(std::move(r));
        };
        if (change.before) {
            add(*change.before, QStringLiteral("前"));
        }
        if (change.after) {
            add(*change.after, QStringLiteral("後"));
        }
        return rows;
    }

    // A voucher's change: its number where an entry's serial stands, then
    // every line before and after it, each with its place (前1, 後1, ...); a
    // field that differs from the same line on the other side is underlined.
    std::vector<PrintedRow> voucherRowsOf(const HistoryChange& change,
                                          const QStringList& marks) const {
        std::vector<PrintedRow> rows;
        const auto add = [&](const JournalEntry& e, const QString& side,
                             const std::vector<bool>& changed) {
            PrintedRow r;
            r.continuesChange = !rows.empty();
            if (!r.continuesChange) {
                r.cells[Serial] = QStringLiteral("伝票") + QString::number(change.voucherNumber);
                r.cells[Time] =
                    change.time.toLocalTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
                r.cells[Kind] = change.kind;
                r.cells[Note] = marks.join(QStringLiteral("・"));
            }
            r.cells[Side] = side;
            for (int f = 0; f < kHistoryFieldCount; ++f) {
                const QString& text = FieldOf(e, HistoryField(f));
                r.cells[FirstField + f] = text;
                r.underlined[FirstField + f] = changed[size_t(f)];
            }
            rows.push_back(std::move(r));
        };
        for (size_t l = 0; l < change.linesBefore.size(); ++l) {
            add(change.linesBefore[l], QStringLiteral("前") + QString::number(l + 1),
                ChangedLineFields(change, false, l));
        }
        for (size_t l = 0; l < change.linesAfter.size(); ++l) {
            add(change.linesAfter[l], QStringLiteral("後") + QString::number(l + 1),
                ChangedLineFields(change, true, l));
        }
        return rows;
    }

    float cellWidth(int c) const { return edges_[size_t(c) + 1] - edges_[size_t(c)] - 2 * inset_; }

    float rowHeight(const PrintedRow& r) {
        device_.setFontSize(kBodyPoints);
        qsizetype lines = 1;
        for (int c = 0; c < Count; ++c) {
            lines = std::max(lines, BreakLines(device_, r.cells[c], cellWidth(c)).size());
        }
        return float(lines) * lineH_ + 2 * kPadding;
    }

    void textLine(float x, float top, const QString& text) { device_.drawText(x, top, text); }

    // The lines of one cell, placed by the column's alignment; underlined when
    // a correction changed it.
    void drawCell(int c, float top, const QString& text, bool underline) {
        device_.setFontSize(kBodyPoints);
        const float left = edges_[size_t(c)] + inset_;
        const float width = cellWidth(c);
        float ty = top + kPadding;
        for (const QString& line : BreakLines(device_, text, width)) {
            const float w = device_.textWidth(line);
            float x = left;
            if (Spec(c).align == CellAlign::Right) {
                x = left + width - w;
            } else if (Spec(c).align == CellAlign::Center) {
                x = left + (width - w) / 2;
            }
            if (!line.isEmpty()) {
                device_.drawText(x, ty, line);
                if (underline) {
                    device_.drawLine(x, ty + lineH_ + 0.2f, x + w, ty + lineH_ + 0.2f);
                }
            }
            ty += lineH_;
        }
    }

    void drawRow(const PrintedRow& r, float height) {
        // The rows of one change share its number, time and kind: no rule
        // between them there.
        const float from = r.continuesChange ? edges_[Side] : edges_.front();
        DrawHorizontalRule(device_, from, edges_.back(), y_);
        for (int c = 0; c < Count; ++c) {
            drawCell(c, y_, r.cells[c], r.underlined[c]);
        }
        y_ += height;
    }

    void startPage() {
        ++page_;
        y_ = 0;
        // Title, centred, and the page number at the right.
        const QString title = page_ == 1 ? QStringLiteral("訂正・削除履歴")
                                         : QStringLiteral("訂正・削除履歴（続き）");
        device_.setFontSize(kTitlePoints);
        const float titleH = device_.textHeight(title);
        textLine(kLeft + (kTableWidth - device_.textWidth(title)) / 2, y_, title);
        device_.setFontSize(kHeadPoints);
        const QString number = QStringLiteral("%1頁").arg(page_);
        textLine(kLeft + kTableWidth - device_.textWidth(number), y_ + titleH - lineH_, number);
        y_ += titleH + kPadding;
        // The company and the day of printing.
        textLine(kLeft, y_, book_.company.companyName);
        const QString printed = QStringLiteral("印刷日 ") + FormatDate(printedOn_);
        textLine(kLeft + kTableWidth - device_.textWidth(printed), y_, printed);
        y_ += lineH_ + kPadding;
        // The conditions the list was made with, and what the underline says.
        const QString legend = QStringLiteral("下線：訂正で変わった項目");
        const float legendW = device_.textWidth(legend);
        for (const QString& line : BreakLines(device_, QStringLiteral("抽出条件：") + filter_,
                                              kTableWidth - legendW - 5)) {
            textLine(kLeft, y_, line);
            y_ += lineH_;
        }
        textLine(kLeft + kTableWidth - legendW, y_ - lineH_, legend);
        y_ += kPadding * 2;
        // The column headings.
        tableTop_ = y_;
        DrawHorizontalRule(device_, edges_.front(), edges_.back(), y_);
        for (int c = 0; c < Count; ++c) {
            const float w = device_.textWidth(Spec(c).header);
            const float left = edges_[size_t(c)];
            textLine(left + (edges_[size_t(c) + 1] - left - w) / 2, y_ + kPadding, Spec(c).header);
        }
        headerH_ = lineH_ + 2 * kPadding;
        y_ += headerH_;
    }

    void closePage() {
        DrawHorizontalRule(device_, edges_.front(), edges_.back(), y_);
        DrawVerticalRules(device_, edges_, tableTop_, y_);
    }

    PageDevice& device_;
    const Book& book_;
    QDate printedOn_;
    QString filter_;
    ColumnEdges edges_;
    float inset_ = 0;
    float lineH_ = 0;
    float pageHeight_ = 0;
    float tableTop_ = 0;
    float headerH_ = 0;
    float y_ = 0;
    int page_ = 0;
};

}  // namespace

std::vector<bool> ChangedFields(const HistoryChange& change) {
    std::vector<bool> changed(kHistoryFieldCount, false);
    if (change.before && change.after) {
        for (int f = 0; f < kHistoryFieldCount; ++f) {
            changed[size_t(f)] =
                FieldOf(*change.before, HistoryField(f)) != FieldOf(*change.after, HistoryField(f));
        }
    }
    return changed;
}

std::vector<bool> ChangedLineFields(const HistoryChange& change, bool after, size_t line) {
    std::vector<bool> changed(kHistoryFieldCount, false);
    const std::vector<JournalEntry>& own = after ? change.linesAfter : change.linesBefore;
    const std::vector<JournalEntry>& other = after ? change.linesBefore : change.linesAfter;
    if (line < own.size() && line < other.size()) {
        for (int f = 0; f < kHistoryFieldCount; ++f) {
            changed[size_t(f)] =
                FieldOf(own[line], HistoryField(f)) != FieldOf(other[line], HistoryField(f));
        }
    }
    return changed;
}

std::vector<std::vector<bool>> ChangedFieldsByRow(const std::vector<HistoryChange>& changes) {
    std::vector<std::vector<bool>> rows;
    for (const HistoryChange& change : changes) {
        if (change.subject == HistoryChange::Subject::Voucher) {
            for (size_t l = 0; l < change.linesBefore.size(); ++l) {
                rows.push_back(ChangedLineFields(change, false, l));
            }
            for (size_t l = 0; l < change.linesAfter.size(); ++l) {
                rows.push_back(ChangedLineFields(change, true, l));
            }
            continue;
        }
        const std::vector<bool> fields = ChangedFields(change);
        for (int side = 0; side < int(change.before.has_value()) + int(change.after.has_value());
             ++side) {
            rows.push_back(fields);
        }
    }
    return rows;
}

QString HistoryFilterText(const HistoryFilter& f) {
    QStringList parts;
    const auto range = [&](const QString& name, const QString& from, const QString& to) {
        if (!from.isEmpty() || !to.isEmpty()) {
            parts << name + u' ' + from + QStringLiteral("～") + to;
        }
    };
    // A day of change is a whole day of local time: its last moment is on it.
    const auto day = [](const std::optional<QDateTime>& d) {
        return d ? FormatDate(d->date()) : QString();
    };
    const auto date = [](const std::optional<QDate>& d) { return d ? FormatDate(*d) : QString(); };
    const auto amount = [](const std::optional<Currency>& a) {
        return a ? FormatAmount(*a) : QString();
    };
    range(QStringLiteral("変更日"), day(f.changedFrom), day(f.changedTo));
    range(QStringLiteral("仕訳の日付"), date(f.entryFrom), date(f.entryTo));
    range(QStringLiteral("金額"), amount(f.amountMin), amount(f.amountMax));
    if (!f.text.isEmpty()) {
        parts << QStringLiteral("勘定科目・適用「") + f.text + QStringLiteral("」を含む");
    }
    if (f.serial) {
        parts << QStringLiteral("連番 ") + QString::number(*f.serial);
    }
    QString text =
        parts.isEmpty() ? QStringLiteral("すべての変更") : parts.join(QStringLiteral("、"));
    text += f.registrations ? QStringLiteral("（最初の保存での登録を含む）")
                            : QStringLiteral("（最初の保存での登録を除く）");
    return text;
}

PrintResult PrintHistory(PageDevice& device, const Book& book,
                         const std::vector<HistoryChange>& changes, const HistoryFilter& filter,
                         const QDate& printedOn) {
    return HistoryPrinter(device, book, filter, printedOn).print(changes);
}
