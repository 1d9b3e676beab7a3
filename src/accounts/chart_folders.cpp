#include "accounts/chart_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

QString UserChartFolder() {
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                           QStringLiteral("/torivo/charts"));
}

QStringList ChartFolders() {
    QStringList folders;
    const QString programDir = QCoreApplication::applicationDirPath();
    if (!programDir.isEmpty()) {
        folders.append(programDir + QStringLiteral("/charts"));
        folders.append(QDir::cleanPath(programDir + QStringLiteral("/../share/torivo/charts")));
    }
#ifdef TORIVO_DATA_DIR
    const QString installed = QStringLiteral(TORIVO_DATA_DIR "/charts");
    if (!folders.contains(installed)) {
        folders.append(installed);
    }
#endif
    const QString user = UserChartFolder();
    if (!folders.contains(user)) {
        folders.append(user);
    }
    return folders;
}
