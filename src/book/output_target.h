#pragma once

#include <QString>

// A file the program writes a report into (a PDF, a workbook) under the name
// the user gave. A link is written through to the file it names, as the book
// writer does, so the link stays a link. A name that exists and is not a
// regular file (a folder, a device such as /dev/full, a named pipe, a socket)
// is refused: replacing it would destroy it (the superuser may replace even a
// system device), and writing into it would block or go nowhere.
struct OutputTarget {
    // Where to write: absolute, every link followed (a dangling one too: the
    // file it names is created).
    QString path;
    // Empty when the file may be written; else a sentence that names it.
    QString problem;
};

OutputTarget ResolveOutputTarget(const QString& path);
