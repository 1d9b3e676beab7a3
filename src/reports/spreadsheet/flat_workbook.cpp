#include "reports/spreadsheet/flat_workbook.h"

#include <QFileInfo>

FlatDocumentOffice::~FlatDocumentOffice() = default;

FlatWorkbook::FlatWorkbook(FlatTemplate flatTemplate, FlatDocumentOffice& office)
    : template_(std::move(flatTemplate)),
      office_(office),
      app_([this](const QString&, MemoryWorkbook& workbook) {
          int index = 0;
          for (const FlatTemplateSheet& s : template_.sheets()) {
              MemorySheet& sheet = workbook.addSheet(s.name);
              sheet.templateSheet = ++index;
              sheet.values = s.values;
          }
      }) {
    app_.openTemplate(QString());
    book_ = app_.workbook();
}

void FlatWorkbook::printSheets(const std::vector<int>& indices) {
    book_->printSheets(indices);  // refuses a sheet that is not there
    if (indices.empty()) {
        return;
    }
    office_.print(template_.render(*book_, indices), indices.front());
}

void FlatWorkbook::saveAs(const QString& path) {
    book_->saveAs(path);  // refuses rows the format cannot hold
    const QByteArray text = template_.render(*book_);
    ReplaceFileWith(path, [&](const QString& temporary) {
        office_.save(text, book_->activeSheet(), path, temporary);
    });
}

FlatSpreadsheetApp::FlatSpreadsheetApp(std::unique_ptr<FlatDocumentOffice> office)
    : office_(std::move(office)) {}

FlatSpreadsheetApp::~FlatSpreadsheetApp() {
    quit();
}

Workbook& FlatSpreadsheetApp::openTemplate(const QString& path) {
    if (!QFileInfo(path).isFile()) {
        throw SpreadsheetError(QStringLiteral("ひな形ファイル「") + path +
                               QStringLiteral("」が見つかりません。"));
    }
    for (auto& opened : workbooks_) {
        opened->end();
    }
    FlatTemplate parsed;
    QString error;
    if (!FlatTemplate::Parse(office_->exportTemplate(path), &parsed, &error)) {
        throw SpreadsheetError(TemplateDamagedMessage(path));
    }
    workbooks_.push_back(std::make_unique<FlatWorkbook>(std::move(parsed), *office_));
    return *workbooks_.back();
}

void FlatSpreadsheetApp::quit() {
    for (auto& opened : workbooks_) {
        opened->end();
    }
    office_->quit();
}
