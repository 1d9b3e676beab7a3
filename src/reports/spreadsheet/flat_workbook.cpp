#include "reports/spreadsheet/flat_workbook.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <algorithm>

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
    // An .xls keeps the template's rows to its last, as the format has them.
    const QByteArray text = template_.render(*book_, {}, SaveFormatRows(path));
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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw SpreadsheetError(QStringLiteral("ひな形ファイル「") + path +
                               QStringLiteral("」を読めませんでした。"));
    }
    const QByteArray bytes = file.readAll();
    // An empty file (a copy cut short, a disk that was full) is no template:
    // the office would open it as an empty sheet and fill that.
    if (bytes.isEmpty()) {
        throw SpreadsheetError(TemplateDamagedMessage(path));
    }
    const QString identity = office_->identity();
    FlatTemplate parsed;
    QString error;
    const QByteArray cached = CachedFlatTemplate(bytes, identity);
    if (!cached.isEmpty() && FlatTemplate::Parse(cached, &parsed, &error)) {
        office_->prepare();  // wanted at the save or print; starts meanwhile
    } else {
        const QByteArray flat = office_->exportTemplate(path);
        if (!FlatTemplate::Parse(flat, &parsed, &error)) {
            throw SpreadsheetError(TemplateDamagedMessage(path));
        }
        CacheFlatTemplate(bytes, identity, flat);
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

namespace {

QString CachedTemplatePath(const QByteArray& templateBytes, const QString& officeIdentity) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (folder.isEmpty() || officeIdentity.isEmpty()) {
        return {};
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(templateBytes);
    hash.addData(QByteArrayView("\0", 1));
    hash.addData(officeIdentity.toUtf8());
    return folder + QStringLiteral("/torivo/templates/") +
           QString::fromLatin1(hash.result().toHex()) + QStringLiteral(".fods");
}

}  // namespace

QByteArray CachedFlatTemplate(const QByteArray& templateBytes, const QString& officeIdentity) {
    const QString path = CachedTemplatePath(templateBytes, officeIdentity);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

void CacheFlatTemplate(const QByteArray& templateBytes, const QString& officeIdentity,
                       const QByteArray& flatText) {
    const QString path = CachedTemplatePath(templateBytes, officeIdentity);
    if (path.isEmpty() || !QDir().mkpath(QFileInfo(path).absolutePath())) {
        return;
    }
    // Whole or not at all, so a reader never meets half a template.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(flatText) == flatText.size()) {
        file.commit();
    }
}
