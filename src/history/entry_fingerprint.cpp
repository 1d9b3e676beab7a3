#include "history/entry_fingerprint.h"

#include <QCryptographicHash>
#include <QtEndian>

#include "book/book.h"

namespace {
constexpr quint64 kOffset = 14695981039346656037ULL;
constexpr quint64 kPrime = 1099511628211ULL;

inline void Mix(quint64& h, quint8 byte) {
    h ^= byte;
    h *= kPrime;
}

inline void MixText(quint64& h, const QString& text) {
    const auto n = quint32(text.size());
    for (int i = 0; i < 4; ++i) {
        Mix(h, quint8(n >> (8 * i)));
    }
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        Mix(h, quint8(u & 0xFF));
        Mix(h, quint8(u >> 8));
    }
}
}  // namespace

quint64 EntryFingerprint(const JournalEntry& e) {
    quint64 h = kOffset;
    MixText(h, e.date);
    MixText(h, e.debitAccount);
    MixText(h, e.debitAmount);
    MixText(h, e.creditAccount);
    MixText(h, e.creditAmount);
    MixText(h, e.description);
    MixText(h, e.priorityKey);
    return h;
}

QByteArray PackValues(const std::vector<quint64>& values) {
    QByteArray blob(qsizetype(values.size() * 8), Qt::Uninitialized);
    char* out = blob.data();
    for (const quint64 v : values) {
        qToLittleEndian(v, out);
        out += 8;
    }
    return blob;
}

std::vector<quint64> UnpackValues(const QByteArray& blob) {
    std::vector<quint64> values(size_t(blob.size() / 8));
    const char* in = blob.constData();
    for (quint64& v : values) {
        v = qFromLittleEndian<quint64>(in);
        in += 8;
    }
    return values;
}

QByteArray ContentHash(const std::vector<quint64>& fingerprints) {
    return QCryptographicHash::hash(PackValues(fingerprints), QCryptographicHash::Sha256);
}
