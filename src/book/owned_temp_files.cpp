#include "book/owned_temp_files.h"

#include <signal.h>
#include <unistd.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace {
QString Prefix(const QString& fileName) {
    return QStringLiteral(".torivo-") + fileName + u'.';
}

}  // namespace

bool ProcessRuns(qint64 pid) {
    if (pid <= 0 || pid != qint64(pid_t(pid))) {
        return false;
    }
    // EPERM: it runs, under another user.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

QString OwnedTempFilePath(const QString& target, quint32 random) {
    const QFileInfo info(target);
    return info.absolutePath() + u'/' + Prefix(info.fileName()) + QString::number(::getpid()) +
           u'.' + QStringLiteral("%1").arg(random, 8, 16, QLatin1Char('0')) +
           QStringLiteral(".tmp");
}

int RemoveStaleTempFiles(const QString& target) {
    const QFileInfo info(target);
    const QString prefix = Prefix(info.fileName());
    const QDir folder(info.absolutePath());
    const QStringList names = folder.entryList({QStringLiteral(".torivo-*.tmp")},
                                               QDir::Files | QDir::Hidden | QDir::System);
    int removed = 0;
    // Earlier versions named them ".NAME.XXXXXXXX.tmp", without the process:
    // one untouched for an hour belongs to no save that still runs.
    const QString legacyPrefix = u'.' + info.fileName() + u'.';
    const QDateTime anHourAgo = QDateTime::currentDateTimeUtc().addSecs(-3600);
    for (const QString& name :
         folder.entryList({legacyPrefix + QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden)) {
        const QString middle = name.mid(legacyPrefix.size()).chopped(4);
        bool hex = middle.size() == 8;
        for (const QChar c : middle) {
            hex = hex && ((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'));
        }
        if (hex && QFileInfo(folder.filePath(name)).lastModified().toUTC() < anHourAgo &&
            ::unlink(QFile::encodeName(folder.filePath(name)).constData()) == 0) {
            ++removed;
        }
    }
    for (const QString& name : names) {
        if (!name.startsWith(prefix)) {
            continue;
        }
        // What follows the prefix is "PID.RANDOM.tmp"; anything else is not ours.
        const QStringList parts = name.mid(prefix.size()).split(u'.');
        if (parts.size() != 3 || parts[2] != u"tmp" || parts[1].size() != 8) {
            continue;
        }
        bool ok = false;
        const qint64 pid = parts[0].toLongLong(&ok);
        if (!ok || ProcessRuns(pid)) {
            continue;
        }
        if (::unlink(QFile::encodeName(folder.filePath(name)).constData()) == 0) {
            ++removed;
        }
    }
    return removed;
}
