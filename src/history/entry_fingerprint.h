#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <vector>

struct JournalEntry;

// A 64-bit fingerprint of a journal row's seven texts: FNV-1a over each text's
// length and UTF-16 code units, so it is the same on every machine and run
// (qHash is seeded and differs by CPU).
quint64 EntryFingerprint(const JournalEntry& entry);

// Little-endian 64-bit values, the history's blob layout.
QByteArray PackValues(const std::vector<quint64>& values);
std::vector<quint64> UnpackValues(const QByteArray& blob);

// SHA-256 of the packed fingerprints in journal order: the book's content hash.
QByteArray ContentHash(const std::vector<quint64>& fingerprints);
