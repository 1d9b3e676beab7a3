#include "reports/spreadsheet/memory_workbook.h"

#include <QFileInfo>
#include <algorithm>

CellValue MemorySheet::value(int row, int column) const {
    const auto it = values.find({row, column});
    return it == values.end() ? CellValue{} : it->second;
}

MemoryCellFormat MemorySheet::format(int row, int column) const {
    const auto it = formats.find({row, column});
    return it == formats.end() ? MemoryCellFormat{} : it->second;
}

int MemorySheet::lastUsedRow() const {
    int last = 0;
    for (const auto& [cell, v] : values) {
        if (!v.isEmpty()) {
            last = std::max(last, cell.first);
        }
    }
    return last;
}

int MemorySheet::lastTouchedRow() const {
    int last = values.empty() ? 0 : values.rbegin()->first.first;
    if (!formats.empty()) {
        last = std::max(last, formats.rbegin()->first.first);
    }
    for (const CellRange& m : merges) {
        last = std::max(last, m.lastRow);
    }
    for (const MemoryHyperlink& link : links) {
        last = std::max(last, link.row);
    }
    return last;
}

namespace {

void CheckRange(const CellRange& range) {
    if (range.firstRow < 1 || range.firstColumn < 1 || range.lastRow < range.firstRow ||
        range.lastColumn < range.firstColumn) {
        throw SpreadsheetError(QStringLiteral("セル範囲の指定が正しくありません。"));
    }
}

template <typename F>
void ForEachCell(const CellRange& range, F f) {
    for (int r = range.firstRow; r <= range.lastRow; ++r) {
        for (int c = range.firstColumn; c <= range.lastColumn; ++c) {
            f(r, c);
        }
    }
}

}  // namespace

class MemoryWorksheet final : public Worksheet {
  public:
    MemoryWorksheet(MemoryWorkbook* book, std::shared_ptr<MemorySheet> sheet)
        : book_(book), sheet_(std::move(sheet)) {}

    MemorySheet& data() const {
        if (sheet_->deleted) {
            throw SpreadsheetError(QStringLiteral("削除されたシートは使えません。"));
        }
        return *sheet_;
    }
    const MemorySheet* raw() const { return sheet_.get(); }

    QString name() const override { return data().name; }

    void setName(const QString& name) override {
        book_->app_->touch(QStringLiteral("setName"));
        QStringList others;
        for (const auto& s : book_->sheets_) {
            if (s != sheet_) {
                others.append(s->name);
            }
        }
        const QString problem = SheetNameProblem(name, others);
        if (!problem.isEmpty()) {
            throw SpreadsheetError(problem);
        }
        data().name = name;
    }

    void setValues(int row, int column,
                   const std::vector<std::vector<CellValue>>& values) override {
        book_->app_->touch(QStringLiteral("setValues"));
        CheckRange(CellRange::Cell(row, column));
        MemorySheet& s = data();
        for (size_t r = 0; r < values.size(); ++r) {
            for (size_t c = 0; c < values[r].size(); ++c) {
                const std::pair<int, int> key{row + int(r), column + int(c)};
                if (values[r][c].kind == CellValue::Kind::Keep) {
                    continue;
                }
                if (values[r][c].isEmpty()) {
                    s.values.erase(key);
                } else {
                    s.values[key] = values[r][c];
                }
            }
        }
    }

    CellValue value(int row, int column) const override {
        book_->app_->touch(QStringLiteral("value"));
        return data().value(row, column);
    }

    void setShrinkToFit(const CellRange& range) override {
        Format(QStringLiteral("setShrinkToFit"), range,
               [](MemoryCellFormat& f) { f.shrinkToFit = true; });
    }
    void setHorizontalAlignment(const CellRange& range, HorizontalAlignment align) override {
        Format(QStringLiteral("setHorizontalAlignment"), range,
               [align](MemoryCellFormat& f) { f.horizontal = align; });
    }
    void setVerticalAlignment(const CellRange& range, VerticalAlignment align) override {
        Format(QStringLiteral("setVerticalAlignment"), range,
               [align](MemoryCellFormat& f) { f.vertical = align; });
    }
    void setIndent(const CellRange& range) override {
        Format(QStringLiteral("setIndent"), range, [](MemoryCellFormat& f) { f.indent = true; });
    }
    void setDistributedIndented(const CellRange& range) override {
        Format(QStringLiteral("setDistributedIndented"), range, [](MemoryCellFormat& f) {
            f.horizontal = HorizontalAlignment::Distributed;
            f.vertical = VerticalAlignment::Center;
            f.indent = true;
        });
    }
    void merge(const CellRange& range) override {
        book_->app_->touch(QStringLiteral("merge"));
        CheckRange(range);
        data().merges.push_back(range);
    }

    void setBorders(const CellRange& range, const BorderLine& line) override {
        Format(QStringLiteral("setBorders"), range, [line](MemoryCellFormat& f) {
            f.top = f.bottom = f.left = f.right = line;
            f.bordersSet = MemoryCellFormat::kTop | MemoryCellFormat::kBottom |
                           MemoryCellFormat::kLeft | MemoryCellFormat::kRight;
        });
    }
    using Worksheet::setBorderEdge;
    void setBorderEdge(const std::vector<CellRange>& ranges, BorderEdge edge,
                       const BorderLine& line) override {
        book_->app_->touch(QStringLiteral("setBorderEdge"));
        for (const CellRange& range : ranges) {
            CheckRange(range);
            const int row = edge == BorderEdge::Top ? range.firstRow : range.lastRow;
            for (int c = range.firstColumn; c <= range.lastColumn; ++c) {
                MemoryCellFormat& f = data().formats[{row, c}];
                (edge == BorderEdge::Top ? f.top : f.bottom) = line;
                f.bordersSet |=
                    edge == BorderEdge::Top ? MemoryCellFormat::kTop : MemoryCellFormat::kBottom;
            }
        }
    }

    void activate() override {
        book_->app_->touch(QStringLiteral("activate"));
        book_->active_ = book_->indexOf(&data());
    }
    void selectCell(int row, int column) override {
        book_->app_->touch(QStringLiteral("selectCell"));
        if (book_->indexOf(&data()) != book_->active_) {
            throw SpreadsheetError(QStringLiteral("作業中でないシートのセルは選べません。"));
        }
        book_->selection_ = {row, column};
    }

  private:
    template <typename F>
    void Format(const QString& operation, const CellRange& range, F f) {
        book_->app_->touch(operation);
        CheckRange(range);
        MemorySheet& s = data();
        ForEachCell(range, [&](int r, int c) { f(s.formats[{r, c}]); });
    }

    MemoryWorkbook* book_;
    std::shared_ptr<MemorySheet> sheet_;
};

MemorySheet& MemoryWorkbook::addSheet(const QString& name) {
    sheets_.push_back(std::make_shared<MemorySheet>());
    sheets_.back()->name = name;
    return *sheets_.back();
}

QStringList MemoryWorkbook::sheetNames() const {
    QStringList names;
    for (const auto& s : sheets_) {
        names.append(s->name);
    }
    return names;
}

int MemoryWorkbook::indexOf(const MemorySheet* sheet) const {
    for (size_t i = 0; i < sheets_.size(); ++i) {
        if (sheets_[i].get() == sheet) {
            return int(i) + 1;
        }
    }
    return 0;
}

int MemoryWorkbook::sheetCount() const {
    app_->touch(QStringLiteral("sheetCount"));
    return int(sheets_.size());
}

std::unique_ptr<Worksheet> MemoryWorkbook::sheet(int index) {
    app_->touch(QStringLiteral("sheet"));
    if (index < 1 || index > int(sheets_.size())) {
        throw SpreadsheetError(QStringLiteral("ブックに%1番目のシートがありません。").arg(index));
    }
    return std::make_unique<MemoryWorksheet>(this, sheets_[size_t(index - 1)]);
}

void MemoryWorkbook::copySheetAfter(const Worksheet& source, const Worksheet& after) {
    app_->touch(QStringLiteral("copySheetAfter"));
    const auto& src = dynamic_cast<const MemoryWorksheet&>(source);
    const auto& dst = dynamic_cast<const MemoryWorksheet&>(after);
    const int at = indexOf(dst.raw());
    if (indexOf(src.raw()) == 0 || at == 0) {
        throw SpreadsheetError(QStringLiteral("コピーするシートがブックにありません。"));
    }
    auto copy = std::make_shared<MemorySheet>(src.data());
    copy->links.clear();
    // Named as the application names copies: the source's name made unique.
    copy->name = UsableSheetName(src.data().name, sheetNames());
    sheets_.insert(sheets_.begin() + at, std::move(copy));
}

void MemoryWorkbook::deleteSheet(const Worksheet& sheet) {
    app_->touch(QStringLiteral("deleteSheet"));
    const auto& s = dynamic_cast<const MemoryWorksheet&>(sheet);
    const int at = indexOf(s.raw());
    if (at == 0) {
        throw SpreadsheetError(QStringLiteral("削除するシートがブックにありません。"));
    }
    if (sheets_.size() == 1) {
        throw SpreadsheetError(QStringLiteral("ブックの最後のシートは削除できません。"));
    }
    sheets_[size_t(at - 1)]->deleted = true;
    sheets_.erase(sheets_.begin() + (at - 1));
    active_ = std::min(active_, int(sheets_.size()));
}

void MemoryWorkbook::addHyperlinkAtSelection(const QString& subAddress,
                                             const QString& textToDisplay) {
    app_->touch(QStringLiteral("addHyperlinkAtSelection"));
    MemorySheet& s = *sheets_.at(size_t(active_ - 1));
    s.links.push_back({selection_.first, selection_.second, QString(), subAddress, textToDisplay});
    s.values[selection_] = CellValue::Text(textToDisplay);
}

void MemoryWorkbook::printSheets(const std::vector<int>& indices) {
    app_->touch(QStringLiteral("printSheets"));
    std::vector<QString> job;
    for (const int i : indices) {
        if (i < 1 || i > int(sheets_.size())) {
            throw SpreadsheetError(QStringLiteral("ブックに%1番目のシートがありません。").arg(i));
        }
        job.push_back(sheets_[size_t(i - 1)]->name);
    }
    checkHandOver();
    printJobs_.push_back(std::move(job));
}

void MemoryWorkbook::saveAs(const QString& path) {
    app_->touch(QStringLiteral("saveAs"));
    int lastRow = 0;
    for (const auto& sheet : sheets_) {
        lastRow = std::max(lastRow, sheet->lastUsedRow());
    }
    const QString problem = SaveFormatProblem(path, lastRow);
    if (!problem.isEmpty()) {
        throw SpreadsheetError(problem);
    }
    checkHandOver();
    savedPaths_.push_back(path);
}

void MemorySpreadsheetApp::touch(const QString& operation) const {
    if (quit_) {
        throw SpreadsheetError(QStringLiteral("表計算ソフトはすでに終了しています。"));
    }
    if (hook_) {
        hook_(operation);
    }
}

void MemorySpreadsheetApp::setDisplayAlerts(bool on) {
    touch(QStringLiteral("setDisplayAlerts"));
    displayAlerts_ = on;
}

void MemorySpreadsheetApp::setVisible(bool on) {
    touch(QStringLiteral("setVisible"));
    visible_ = on;
}

void MemorySpreadsheetApp::setPrintTarget(const SpreadsheetPrintTarget& target) {
    touch(QStringLiteral("setPrintTarget"));
    printTarget_ = target;
}

Workbook& MemorySpreadsheetApp::openTemplate(const QString& path) {
    touch(QStringLiteral("openTemplate"));
    workbook_ = std::make_unique<MemoryWorkbook>(this);
    openedPath_ = path;
    if (maker_) {
        maker_(path, *workbook_);
    } else if (QFileInfo(path).fileName() == QStringLiteral("trvoprintfile.xls")) {
        workbook_->addSheet(QStringLiteral("目次"));
        workbook_->addSheet(QStringLiteral("元帳"));
    } else {
        workbook_->addSheet(QStringLiteral("Sheet1"));
    }
    return *workbook_;
}

void MemorySpreadsheetApp::quit() {
    quit_ = true;
}
