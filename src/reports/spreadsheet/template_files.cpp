#include "reports/spreadsheet/template_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "ledger/report_catalogue.h"

QString TemplateFileName(ReportKind kind) {
    return ReportEntry(kind).templateFile;
}

int TemplateSheetIndex(ReportKind kind) {
    return ReportEntry(kind).templateSheet;
}

QStringList TemplateFolders() {
    QStringList folders;
    const QString programDir = QCoreApplication::applicationDirPath();
    if (!programDir.isEmpty()) {
        folders.append(programDir);
        folders.append(QDir::cleanPath(programDir + QStringLiteral("/../share/torivo")));
    }
#ifdef TORIVO_DATA_DIR
    const QString installed = QStringLiteral(TORIVO_DATA_DIR);
    if (!folders.contains(installed)) {
        folders.append(installed);
    }
#endif
    return folders;
}

QString FindTemplate(const QString& fileName, const QStringList& folders) {
    if (fileName.isEmpty()) {
        return {};
    }
    for (const QString& folder : folders) {
        const QFileInfo info(QDir(folder), fileName);
        if (info.isFile()) {
            return info.absoluteFilePath();
        }
    }
    return {};
}
