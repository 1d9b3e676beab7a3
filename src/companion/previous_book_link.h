#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "companion/companion_store.h"

// The link of a book made by carrying a year over to the book it came from,
// kept in the new book's companion: the old book's path and a fingerprint of
// its file (size and SHA-256), so that an old book that was moved, replaced
// or changed since is noticed and said rather than compared unawares.

struct PreviousBookLink {
    QString path;  // absolute
    qint64 size = -1;
    QByteArray sha256;  // of the whole file
};

// The fingerprint of the book file at `path` as it is now; nullopt when it
// cannot be read.
std::optional<PreviousBookLink> FingerprintPreviousBook(const QString& path);

struct PreviousBookLinkLoad {
    std::optional<PreviousBookLink> link;  // none: the book has no remembered old book
    CompanionProblem problem = CompanionProblem::None;
    QString message;  // what could not be read, for the user
};
// Reads only; a book without a companion has no link.
PreviousBookLinkLoad LoadPreviousBookLink(const QString& bookPath);

struct PreviousBookLinkSave {
    bool ok = true;
    CompanionProblem problem = CompanionProblem::None;
    QString message;
};
// Remembers `link` for the book at `bookPath`, replacing the one it had.
PreviousBookLinkSave SavePreviousBookLink(const QString& bookPath, const PreviousBookLink& link);

// How the remembered old book stands now.
enum class PreviousBookState {
    Same,     // where it was, byte for byte
    Missing,  // not at its path (moved, renamed or deleted)
    Changed,  // at its path, but not the file that was remembered
};
PreviousBookState CheckPreviousBook(const PreviousBookLink& link);
// What the user is told of a state other than Same (empty for Same).
QString PreviousBookStateText(PreviousBookState state, const QString& path);
