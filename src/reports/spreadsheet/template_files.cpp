#include "reports/spreadsheet/template_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString TemplateFileName(std::uint8_t kind) {
    switch (kind) {
        case 0:
        case 4:
            return QStringLiteral("trvoprintfile.xls");
        case 1:
            return QStringLiteral("plfile.xls");
        case 2:
            return QStringLiteral("bsfile.xls");
        case 3:
            return QStringLiteral("siwake.xls");
        case 5:
            return QStringLiteral("tbfile.xls");
        case 6:
            return QStringLiteral("trendfile.xls");
        default:
            return {};
    }
}

int TemplateSheetIndex(std::uint8_t kind) {
    return kind == 0 || kind == 4 ? 2 : 1;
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
