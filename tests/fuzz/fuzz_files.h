#pragma once

#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

// A private scratch folder for the file-reading targets: in /dev/shm when there
// is one, so that a million runs do not wear a disk.
namespace fuzz {

inline const QString& ScratchFolder() {
    // Removed again when the run ends; a plain buffer, since it is read while
    // static objects are being destroyed.
    static char removeAtExit[4096];
    static const QString folder = [] {
        const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm")
                                                                       : QDir::tempPath();
        const QString path = base + QStringLiteral("/torivo-fuzz-%1").arg(::getpid());
        QDir().mkpath(path);
        const QByteArray name = QFile::encodeName(path);
        std::snprintf(removeAtExit, sizeof removeAtExit, "%s", name.constData());
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(removeAtExit, ignored);
        });
        return path;
    }();
    return folder;
}

inline bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

inline QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline int OpenFileCount() {
    return int(QDir(QStringLiteral("/proc/self/fd"))
                   .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)
                   .size());
}

}  // namespace fuzz
