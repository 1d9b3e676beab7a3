#include "reports/spreadsheet/flat_workbook.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>

#include "reports/spreadsheet/xlsx_writer.h"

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
    const QByteArray text = template_.render(*book_, indices);
    checkHandOver();
    office_.print(text, indices.front());
}

namespace {

// Copies the file `from` into the existing file `to`; a full disk is said as
// such, for the file the user named (`target`).
void CopyInto(const QString& from, const QString& to, const QString& target) {
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly)) {
        throw SpreadsheetError(QStringLiteral("ファイル「") + target +
                               QStringLiteral("」に保存できませんでした。"));
    }
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw SpreadsheetError(QStringLiteral("フォルダ「") + QFileInfo(to).absolutePath() +
                               QStringLiteral("」に書き込めません。"));
    }
    const auto failed = [&] {
        const bool full =
            errno == ENOSPC || errno == EDQUOT || out.error() == QFileDevice::ResourceError;
        throw SpreadsheetError(full ? DiskFullMessage(target)
                                    : QStringLiteral("ファイル「") + target +
                                          QStringLiteral("」に保存できませんでした。"));
    };
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError) {
            failed();
        }
        errno = 0;
        if (out.write(chunk) != chunk.size()) {
            failed();
        }
    }
    errno = 0;
    if (!out.flush()) {
        failed();
    }
    out.close();
    if (out.error() != QFileDevice::NoError) {
        failed();
    }
}

// Writes `bytes` into the existing file `to`, failing the way CopyInto does.
void WriteInto(const QByteArray& bytes, const QString& to, const QString& target) {
    QFile out(to);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw SpreadsheetError(QStringLiteral("フォルダ「") + QFileInfo(to).absolutePath() +
                               QStringLiteral("」に書き込めません。"));
    }
    errno = 0;
    const bool written = out.write(bytes) == bytes.size() && out.flush();
    out.close();
    if (!written || out.error() != QFileDevice::NoError) {
        const bool full =
            errno == ENOSPC || errno == EDQUOT || out.error() == QFileDevice::ResourceError;
        throw SpreadsheetError(full ? DiskFullMessage(target)
                                    : QStringLiteral("ファイル「") + target +
                                          QStringLiteral("」に保存できませんでした。"));
    }
}

// Our own flat text of a template: the template itself when it is one
// (.fods), else the .fods of the same name beside it, which the .xls was
// made from. Empty when there is none.
QByteArray OwnFlatTemplate(const QString& path) {
    const QFileInfo info(path);
    const QString flat =
        info.suffix().compare(QStringLiteral("fods"), Qt::CaseInsensitive) == 0
            ? path
            : info.dir().filePath(info.completeBaseName() + QStringLiteral(".fods"));
    QFile file(flat);
    if (!QFileInfo(flat).isFile() || !file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray text = file.readAll();
    if (text.isEmpty()) {
        throw SpreadsheetError(TemplateDamagedMessage(flat));
    }
    // A row written without cells holds cells of the default style, not of
    // its columns' styles: so the office reads such a row (and so it went
    // into the .xls), and a text written there keeps the default look.
    static const QRegularExpression emptyRow(
        QStringLiteral("<table:table-row([^>]*[^/>])?(?:/>|>\\s*</table:table-row>)"));
    QString own = QString::fromUtf8(text);
    // The fill may justify a cell (css3t:text-justify): its namespace must
    // be declared where the template does not.
    if (!own.contains(QStringLiteral("xmlns:css3t="))) {
        own.replace(QStringLiteral("<office:document "),
                    QStringLiteral("<office:document "
                                   "xmlns:css3t=\"http://www.w3.org/TR/css3-text/\" "));
    }
    if (!own.contains(QStringLiteral("style:name=\"Default\""))) {
        return own.toUtf8();
    }
    own.replace(emptyRow, QStringLiteral("<table:table-row\\1><table:table-cell "
                                         "table:style-name=\"Default\" "
                                         "table:number-columns-repeated=\"1024\"/>"
                                         "</table:table-row>"));
    return own.toUtf8();
}

}  // namespace

void FlatWorkbook::saveAs(const QString& path) {
    book_->saveAs(path);  // refuses rows the format cannot hold
    // Refused before the office spends its time on it.
    const QString problem = SaveTargetProblem(path);
    if (!problem.isEmpty()) {
        throw SpreadsheetError(problem);
    }
    // An .xlsx is ours to write: the office is not asked at all.
    if (IsXlsxPath(path)) {
        QByteArray workbook;
        QString error;
        if (!WriteXlsxWorkbook(template_.render(*book_), book_->activeSheet(), &workbook, &error)) {
            throw SpreadsheetError(error);
        }
        ReplaceFileWith(
            path, [&](const QString& temporary) { WriteInto(workbook, temporary, path); },
            [this] {
                checkHandOver();
                return true;
            });
        return;
    }
    // An .xls keeps the template's rows to its last, as the format has them.
    const QByteArray text = template_.render(*book_, {}, SaveFormatRows(path));
    // The office writes into a work folder of ours: the target's folder gets
    // a temporary file only for the copy that follows, so a program killed
    // while the office works leaves nothing there, neither an empty file nor
    // the office's lock of it.
    QTemporaryDir work(OfficeTemporaryFolderPattern());
    if (!work.isValid()) {
        throw SpreadsheetError(QStringLiteral("作業用のフォルダを作れませんでした（") +
                               QDir::tempPath() + QStringLiteral("）。"));
    }
    const QString made = work.filePath(QStringLiteral("workbook.") + QFileInfo(path).suffix());
    office_.save(text, book_->activeSheet(), path, made);
    ReplaceFileWith(
        path, [&](const QString& temporary) { CopyInto(made, temporary, path); },
        [this] {
            checkHandOver();
            return true;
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
    // A workbook we write ourselves needs no office: its template is our own
    // flat text when there is one, whatever the .xls beside it holds.
    const bool ownWriter = IsXlsxPath(saveTarget_);
    if (const QByteArray own = ownWriter ? OwnFlatTemplate(path) : QByteArray(); !own.isEmpty()) {
        FlatTemplate parsed;
        QString error;
        if (!FlatTemplate::Parse(own, &parsed, &error)) {
            throw SpreadsheetError(TemplateDamagedMessage(path));
        }
        workbooks_.push_back(std::make_unique<FlatWorkbook>(std::move(parsed), *office_));
        return *workbooks_.back();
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
    FlatTemplate parsed;
    QString error;
    const QString identity = office_->identity();
    const QByteArray cached = CachedFlatTemplate(bytes, identity);
    if (!cached.isEmpty() && FlatTemplate::Parse(cached, &parsed, &error)) {
        if (!ownWriter) {
            office_->prepare();  // wanted at the save or print; starts meanwhile
        }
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
