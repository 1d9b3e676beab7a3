#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "reports/spreadsheet/spreadsheet.h"

// A spreadsheet application that keeps its workbooks in memory and records
// every value and format, so tests can check exactly what a writer left in
// the workbook. Borders are kept per cell and side, the way workbook files
// keep them.

struct MemoryCellFormat {
    bool shrinkToFit = false;
    std::optional<HorizontalAlignment> horizontal;
    std::optional<VerticalAlignment> vertical;
    bool indent = false;
    BorderLine top, bottom, left, right;
    // The sides given a line (set even when the line is none), kTop...kRight.
    unsigned bordersSet = 0;
    static constexpr unsigned kTop = 1, kBottom = 2, kLeft = 4, kRight = 8;
};

struct MemoryHyperlink {
    int row = 0;
    int column = 0;
    QString address;
    QString subAddress;
    QString textToDisplay;
};

struct MemorySheet {
    QString name;
    std::map<std::pair<int, int>, CellValue> values;
    std::map<std::pair<int, int>, MemoryCellFormat> formats;
    std::vector<CellRange> merges;
    std::vector<MemoryHyperlink> links;
    bool deleted = false;
    // The template sheet this one began as (1-based; copies keep it), 0 for
    // a sheet of no template.
    int templateSheet = 0;

    CellValue value(int row, int column) const;
    MemoryCellFormat format(int row, int column) const;
    // The highest row holding a value, 0 when there is none.
    int lastUsedRow() const;
    // The highest row holding a value, a format, a merge or a link.
    int lastTouchedRow() const;
};

class MemorySpreadsheetApp;

class MemoryWorkbook final : public Workbook {
  public:
    explicit MemoryWorkbook(MemorySpreadsheetApp* app) : app_(app) {}

    // Test set-up and inspection.
    MemorySheet& addSheet(const QString& name);
    const MemorySheet& sheetData(int index) const { return *sheets_.at(size_t(index - 1)); }
    QStringList sheetNames() const override;
    int activeSheet() const { return active_; }
    std::pair<int, int> selection() const { return selection_; }
    const std::vector<std::vector<QString>>& printJobs() const { return printJobs_; }
    const std::vector<QString>& savedPaths() const { return savedPaths_; }

    int sheetCount() const override;
    std::unique_ptr<Worksheet> sheet(int index) override;
    void copySheetAfter(const Worksheet& source, const Worksheet& after) override;
    void deleteSheet(const Worksheet& sheet) override;
    void addHyperlinkAtSelection(const QString& subAddress, const QString& textToDisplay) override;
    void printSheets(const std::vector<int>& indices) override;
    void saveAs(const QString& path) override;

  private:
    friend class MemoryWorksheet;
    int indexOf(const MemorySheet* sheet) const;  // 1-based, 0 when absent

    MemorySpreadsheetApp* app_;
    std::vector<std::shared_ptr<MemorySheet>> sheets_;
    int active_ = 1;
    std::pair<int, int> selection_{1, 1};
    std::vector<std::vector<QString>> printJobs_;
    std::vector<QString> savedPaths_;
};

class MemorySpreadsheetApp final : public SpreadsheetApp {
  public:
    // Builds the workbook a template path opens as; by default one sheet
    // "Sheet1", or "目次" and "元帳" for the ledger template.
    using TemplateMaker = std::function<void(const QString& path, MemoryWorkbook& workbook)>;
    // Called before every operation with its name ("openTemplate",
    // "setValues", "saveAs", "printSheets", ...); may throw SpreadsheetError
    // to play a failing application.
    using Hook = std::function<void(const QString& operation)>;

    MemorySpreadsheetApp() = default;
    explicit MemorySpreadsheetApp(TemplateMaker maker) : maker_(std::move(maker)) {}

    void setHook(Hook hook) { hook_ = std::move(hook); }
    void touch(const QString& operation) const;

    bool displayAlerts() const { return displayAlerts_; }
    bool visible() const { return visible_; }
    bool quitCalled() const { return quit_; }
    const SpreadsheetPrintTarget& printTarget() const { return printTarget_; }
    QString openedPath() const { return openedPath_; }
    MemoryWorkbook* workbook() { return workbook_.get(); }

    void setDisplayAlerts(bool on) override;
    void setVisible(bool on) override;
    void setPrintTarget(const SpreadsheetPrintTarget& target) override;
    Workbook& openTemplate(const QString& path) override;
    void quit() override;

  private:
    TemplateMaker maker_;
    Hook hook_;
    bool displayAlerts_ = true;
    bool visible_ = true;
    bool quit_ = false;
    SpreadsheetPrintTarget printTarget_;
    QString openedPath_;
    std::unique_ptr<MemoryWorkbook> workbook_;
};
