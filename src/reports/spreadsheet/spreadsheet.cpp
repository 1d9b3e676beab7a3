#include "reports/spreadsheet/spreadsheet.h"

#include <QFileInfo>

SpreadsheetError::SpreadsheetError(const QString& message)
    : std::runtime_error(message.toStdString()), message_(message) {}

Worksheet::~Worksheet() = default;
Workbook::~Workbook() = default;
SpreadsheetApp::~SpreadsheetApp() = default;

QString SheetNameProblem(const QString& name, const QStringList& otherSheetNames) {
    const QString quoted = QStringLiteral("「") + name + QStringLiteral("」");
    if (name.isEmpty()) {
        return QStringLiteral("空のシート名は使えません。");
    }
    if (name.size() > 31) {
        return QStringLiteral("シート名") + quoted +
               QStringLiteral("は31文字を超えるため使えません。");
    }
    static const QString kForbidden = QStringLiteral(":\\/?*[]");
    for (const QChar c : name) {
        if (kForbidden.contains(c)) {
            return QStringLiteral("シート名") + quoted +
                   QStringLiteral("には使えない文字（: \\ / ? * [ ]）が含まれています。");
        }
    }
    if (name.startsWith(u'\'') || name.endsWith(u'\'')) {
        return QStringLiteral("シート名") + quoted +
               QStringLiteral("は先頭や末尾に「'」があるため使えません。");
    }
    for (const QString& other : otherSheetNames) {
        if (other.compare(name, Qt::CaseInsensitive) == 0) {
            return QStringLiteral("シート名") + quoted +
                   QStringLiteral("は同じブックの別のシートで使われています。");
        }
    }
    return {};
}

QString SaveFormatProblem(const QString& path, int lastRow) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    const bool excel97 = suffix != QStringLiteral("xlsx") && suffix != QStringLiteral("ods");
    constexpr int kExcel97Rows = 65536;
    if (excel97 && lastRow > kExcel97Rows) {
        return QStringLiteral("Excel 97形式（.xls）のシートは65,536行までのため、%1行の表は「")
                   .arg(lastRow) +
               path +
               QStringLiteral("」に保存できません。拡張子 .xlsx または .ods で保存してください。");
    }
    return {};
}
