#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

#include "reports/spreadsheet/flat_document.h"
#include "reports/spreadsheet/memory_workbook.h"

// What the workbooks need of the office: a template written out as flat text
// (once, before any sheet is filled), and the finished document opened once
// to be saved or printed. Every call throws SpreadsheetError on failure.
class FlatDocumentOffice {
  public:
    virtual ~FlatDocumentOffice();
    // The template at `path` as flat text; the template itself is never written.
    virtual QByteArray exportTemplate(const QString& path) = 0;
    // Writes `document` to the new file `temporary` in the format the
    // extension of `path` (where it will go) names, opening at sheet
    // `activeSheet`.
    virtual void save(const QByteArray& document, int activeSheet, const QString& path,
                      const QString& temporary) = 0;
    // Prints the sheets `document` shows as one job.
    virtual void print(const QByteArray& document, int activeSheet) = 0;
    virtual void setPrintTarget(const SpreadsheetPrintTarget& target) = 0;
    // Ends the office; safe to call twice.
    virtual void quit() = 0;
    // Which office writes the templates out (its program and version): a
    // template written out by one office is reused only with that office.
    virtual QString identity() const = 0;
    // The office will be wanted soon: it may start now, alongside the work
    // before the first call.
    virtual void prepare() {}
};

// The flat text of a template the office wrote before, kept in the user's
// cache folder under the hash of the template's bytes and the office's
// identity; empty when there is none. Opening a template then needs no office.
QByteArray CachedFlatTemplate(const QByteArray& templateBytes, const QString& officeIdentity);
// Keeps `flatText` for the next time; a cache that cannot be written is
// passed over.
void CacheFlatTemplate(const QByteArray& templateBytes, const QString& officeIdentity,
                       const QByteArray& flatText);

// A workbook filled in memory from a flat template, handed to the office
// whole when it is saved or printed. Sheets, values, formats, merges and
// links behave as in the office's own workbook.
class FlatWorkbook final : public Workbook {
  public:
    FlatWorkbook(FlatTemplate flatTemplate, FlatDocumentOffice& office);

    int sheetCount() const override { return book_->sheetCount(); }
    QStringList sheetNames() const override { return book_->sheetNames(); }
    std::unique_ptr<Worksheet> sheet(int index) override { return book_->sheet(index); }
    void copySheetAfter(const Worksheet& source, const Worksheet& after) override {
        book_->copySheetAfter(source, after);
    }
    void deleteSheet(const Worksheet& sheet) override { book_->deleteSheet(sheet); }
    void addHyperlinkAtSelection(const QString& subAddress, const QString& textToDisplay) override {
        book_->addHyperlinkAtSelection(subAddress, textToDisplay);
    }
    void printSheets(const std::vector<int>& indices) override;
    void saveAs(const QString& path) override;

    // After this every call on the workbook or its sheets throws: the office is gone.
    void end() { app_.quit(); }

    // The document as it would go to the office now.
    QByteArray document(const std::vector<int>& shown = {}, int lastRow = 0) const {
        return template_.render(*book_, shown, lastRow);
    }

  private:
    FlatTemplate template_;
    FlatDocumentOffice& office_;
    MemorySpreadsheetApp app_;
    MemoryWorkbook* book_ = nullptr;
};

// The spreadsheet application made of an office that only converts: the
// templates come from it as flat text, the sheets are filled here, and the
// finished workbook goes back to it once.
class FlatSpreadsheetApp final : public SpreadsheetApp {
  public:
    explicit FlatSpreadsheetApp(std::unique_ptr<FlatDocumentOffice> office);
    ~FlatSpreadsheetApp() override;

    void setDisplayAlerts(bool) override {}  // the office never asks
    void setVisible(bool) override {}        // and is never shown
    void setPrintTarget(const SpreadsheetPrintTarget& target) override {
        office_->setPrintTarget(target);
    }
    Workbook& openTemplate(const QString& path) override;
    void setSaveTarget(const QString& path) override { saveTarget_ = path; }
    void quit() override;

  private:
    std::unique_ptr<FlatDocumentOffice> office_;
    QString saveTarget_;
    // Every workbook opened, kept to the end so the sheet handles given out
    // stay valid and say the office has ended.
    std::vector<std::unique_ptr<FlatWorkbook>> workbooks_;
};
