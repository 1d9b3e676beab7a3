#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Helpers shared by the fuzz targets. A broken property aborts, so libFuzzer
// keeps the input as a crash artifact just as it does for a sanitizer report.
#define FUZZ_CHECK(cond)                                                                     \
    do {                                                                                     \
        if (!(cond)) {                                                                       \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                                    \
        }                                                                                    \
    } while (0)

namespace fuzz {

// An integer wide enough for sums and products of currency values that would
// overflow 64 bits (a compiler extension, marked so for -Wpedantic).
__extension__ typedef __int128 Wide;

// The fuzz bytes as text, in one of two readings chosen by the first byte: UTF-8
// (what a user types) or raw UTF-16 units (reaches lone surrogates and every
// BMP unit, which UTF-8 decoding would replace).
inline QString TextFromBytes(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return QString();
    }
    const bool utf16 = (data[0] & 1) != 0;
    ++data;
    --size;
    if (!utf16) {
        return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    }
    QString s(qsizetype(size / 2), Qt::Uninitialized);
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        s[qsizetype(i / 2)] = QChar(char16_t(data[i] | (data[i + 1] << 8)));
    }
    return s;
}

inline QByteArray Bytes(const std::uint8_t* data, std::size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

}  // namespace fuzz
