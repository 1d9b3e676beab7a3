#pragma once

#include <QDir>
#include <QString>
#include <cstdint>
#include <string>

#include "book/book.h"

// Books and folders for the reliability tests.
namespace reliability {

// A deterministic, plausible book: `accounts` accounts (names and codes of the
// usual classes), `entries` journal rows over one year in priorityKey order.
// Different seeds give different texts throughout, so two books never agree by
// accident.
Book MakeBook(std::uint32_t seed, int accounts, int entries);

// Empty when equal, else the first difference ("journal row 17: date ...").
std::string BookDifference(const Book& a, const Book& b);

// Open file descriptors of this process (entries of /proc/self/fd).
int OpenFileCount();

// File names in a folder other than "." and "..", sorted.
QStringList FolderEntries(const QString& folder);

// Bytes of a file, or an empty array when it cannot be read.
QByteArray FileBytes(const QString& path);
bool WriteBytes(const QString& path, const QByteArray& bytes);
// The book a backup holds: a compressed backup unpacked, an uncompressed
// copy as it is.
QByteArray BackupBytes(const QString& path);

}  // namespace reliability
