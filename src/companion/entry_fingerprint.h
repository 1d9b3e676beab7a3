#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <vector>

class Journal;
struct Account;
struct CompanyInfo;
struct JournalEntry;

// A 64-bit fingerprint of a journal row's seven texts: each text's length and
// its UTF-16 code units, four to a 64-bit word, through a fixed multiply-and-
// shift mix, so it is the same on every machine and run (qHash is seeded and
// differs by CPU). Not a cryptographic hash: it tells changed entries apart.
quint64 EntryFingerprint(const JournalEntry& entry);
// The same of row i of a journal, read from its store without building the entry.
quint64 RowFingerprint(const Journal& journal, qsizetype i);
// The same over the basic information's three texts, and over an account's
// texts and opening balance.
quint64 CompanyFingerprint(const CompanyInfo& company);
quint64 AccountFingerprint(const Account& account);
// The same mix over bytes.
quint64 BlobHash(const QByteArray& blob);

// Little-endian 64-bit values, the history's blob layout.
QByteArray PackValues(const std::vector<quint64>& values);

// The book's content hash over its packed fingerprints: SHA-256 of the
// SHA-256 of each quarter of the bytes followed by their length (64-bit little
// endian).
QByteArray ContentHash(const QByteArray& packed);
