#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Files compressed as gzip streams (RFC 1952), so a user can open any backup
// with gunzip. Large inputs are compressed in pieces on several threads, each
// piece its own gzip member; gunzip and GunzipFile read the members one after
// the other as one file.

struct GzipHeader {
    QByteArray name;     // the original file name (gunzip -N restores it)
    QByteArray comment;  // free text: here, the full path of the book
};

// Compresses `size` bytes of the file open as `fd`, read from offset 0, into
// the new file `outPath` (created, never replaced; mode 0600), flushed to
// disk. Empty on success, else why; a failed output is removed.
QString GzipFile(int fd, qint64 size, const QString& outPath, const GzipHeader& header);

// Decompresses every member of `gzPath` into the new file `outPath`, flushed.
// Empty on success, else why; a failed output is removed.
QString GunzipFile(const QString& gzPath, const QString& outPath);

// The first member's header, or nullopt when `path` is no gzip file.
std::optional<GzipHeader> ReadGzipHeader(const QString& path);
