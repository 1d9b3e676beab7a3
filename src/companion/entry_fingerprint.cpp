#include "companion/entry_fingerprint.h"

#include <QCryptographicHash>
#include <QtEndian>
#include <algorithm>
#include <thread>
#include <vector>

#include "book/book.h"

namespace {
constexpr quint64 kSeed = 0x9E3779B97F4A7C15ULL;
constexpr quint64 kMul1 = 0xff51afd7ed558ccdULL;
constexpr quint64 kMul2 = 0xc4ceb9fe1a85ec53ULL;

// One step per 64-bit word keeps a long journal quick to fingerprint.
inline quint64 Step(quint64 h, quint64 word) {
    h ^= word;
    h *= kMul1;
    return h ^ (h >> 29);
}

inline quint64 Finish(quint64 h) {
    h ^= h >> 33;
    h *= kMul1;
    h ^= h >> 33;
    h *= kMul2;
    return h ^ (h >> 33);
}

inline quint64 MixText(quint64 h, const QString& text) {
    const qsizetype n = text.size();
    h = Step(h, quint64(n));
    const ushort* u = text.utf16();
    qsizetype i = 0;
    for (; i + 4 <= n; i += 4) {
        h = Step(h, quint64(u[i]) | quint64(u[i + 1]) << 16 | quint64(u[i + 2]) << 32 |
                        quint64(u[i + 3]) << 48);
    }
    if (i < n) {
        quint64 word = 0;
        for (int k = 0; i < n; ++i, ++k) {
            word |= quint64(u[i]) << (16 * k);
        }
        h = Step(h, word);
    }
    return h;
}
}  // namespace

quint64 EntryFingerprint(const JournalEntry& e) {
    quint64 h = kSeed;
    h = MixText(h, e.date);
    h = MixText(h, e.debitAccount);
    h = MixText(h, e.debitAmount);
    h = MixText(h, e.creditAccount);
    h = MixText(h, e.creditAmount);
    h = MixText(h, e.description);
    h = MixText(h, e.priorityKey);
    return Finish(h);
}

quint64 BlobHash(const QByteArray& blob) {
    quint64 h = Step(kSeed, quint64(blob.size()));
    const char* p = blob.constData();
    qsizetype i = 0;
    for (; i + 8 <= blob.size(); i += 8) {
        h = Step(h, qFromLittleEndian<quint64>(p + i));
    }
    quint64 word = 0;
    for (int k = 0; i < blob.size(); ++i, ++k) {
        word |= quint64(quint8(p[i])) << (8 * k);
    }
    return Finish(Step(h, word));
}

quint64 RowFingerprint(const Journal& j, qsizetype i) {
    quint64 h = kSeed;
    h = MixText(h, j.date(i));
    h = MixText(h, j.debitAccount(i));
    h = MixText(h, j.debitAmount(i));
    h = MixText(h, j.creditAccount(i));
    h = MixText(h, j.creditAmount(i));
    h = MixText(h, j.description(i));
    h = MixText(h, j.priorityKey(i));
    return Finish(h);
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

quint64 CompanyFingerprint(const CompanyInfo& c) {
    quint64 h = kSeed;
    h = MixText(h, c.companyName);
    h = MixText(h, c.closingPeriod);
    h = MixText(h, c.fiscalYear);
    return Finish(h);
}

quint64 AccountFingerprint(const Account& a) {
    quint64 h = kSeed;
    h = MixText(h, a.name);
    h = MixText(h, a.class1);
    h = MixText(h, a.class2);
    h = MixText(h, a.class3);
    h = MixText(h, a.code);
    h = Step(h, quint64(a.openingBalance.raw()));
    return Finish(h);
}

QByteArray ContentHash(const QByteArray& packed) {
    // Four quarters hashed side by side (a million entries are 8 MB), then
    // their four hashes and the length.
    constexpr int kParts = 4;
    const qsizetype part = (packed.size() + kParts - 1) / kParts;
    QByteArray parts[kParts];
    const auto work = [&](int k) {
        const qsizetype from = std::min(packed.size(), k * part);
        const qsizetype to = std::min(packed.size(), from + part);
        parts[k] = QCryptographicHash::hash(QByteArrayView(packed.constData() + from, to - from),
                                            QCryptographicHash::Sha256);
    };
    std::vector<std::thread> pool;
    if (packed.size() >= (1 << 20)) {
        for (int k = 1; k < kParts; ++k) {
            pool.emplace_back(work, k);
        }
    } else {
        for (int k = 1; k < kParts; ++k) {
            work(k);
        }
    }
    work(0);
    for (std::thread& t : pool) {
        t.join();
    }
    QCryptographicHash all(QCryptographicHash::Sha256);
    for (const QByteArray& p : parts) {
        all.addData(p);
    }
    const quint64 size = quint64(packed.size());
    char length[8];
    qToLittleEndian(size, length);
    all.addData(QByteArrayView(length, 8));
    return all.result();
}
