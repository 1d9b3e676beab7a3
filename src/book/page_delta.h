#pragma once

#include <QString>

#include <optional>

// The blocks in which a file differs from another, as a gzip file of its own:
// how an older copy of the companion is kept beside a newer one at the cost of
// the few blocks a save changed (the history only gains records, so nearly all
// of it stays byte for byte the same from one save to the next).

// Writes to the new file `deltaPath` the 4 KiB blocks of `older` that differ
// from `newer` (and those past its end), with `older`'s size and a checksum of
// each file. Empty on success, else why; `olderSum` receives `older`'s
// checksum (as FileSum gives it).
QString WritePageDelta(const QString& older, const QString& newer, const QString& deltaPath,
                       quint64* olderSum);

// The checksums a delta records: of the file it was made from (`older`) and
// of the one it applies to (`newer`); nullopt when `deltaPath` is no delta.
struct PageDeltaSums {
    quint64 older = 0;
    quint64 newer = 0;
};
std::optional<PageDeltaSums> ReadPageDeltaSums(const QString& deltaPath);

// Makes `out` (a new file) from `base` with the delta's blocks put in:
// `older` again. Refused (empty file removed) when `base` is not the file the
// delta was made against or the result is not `older`. Empty on success.
QString ApplyPageDelta(const QString& deltaPath, const QString& base, const QString& out);

// A 64-bit checksum of a whole file; nullopt when it cannot be read.
std::optional<quint64> FileSum(const QString& path);
