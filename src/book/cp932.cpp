/*
 * Converts text to and from code page 932 by table lookup. The first call that needs the tables
 * builds them through iconv, and later calls share the same read-only object. The decoder tables
 * are filled first, because the encoder loop checks its results against them. Encoding, decoding,
 * measuring and truncating then just index arrays, one UTF-16 unit at a time; NormalizeInput works
 * without the tables.
 */
#include "book/cp932.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <memory>

namespace {

// Both directions as flat tables, built once from glibc's CP932 decoder.
struct Tables {
    // Single bytes: code unit, or 0xFFFF when not a character / a lead byte.
    std::array<char16_t, 256> single{};
    // Set for a byte once some pair starting with it decodes, so Decode can refuse other bytes
    // before it looks at a trail byte.
    std::array<bool, 256> lead{};
    // Double bytes, indexed (lead << 8 | trail): code unit or 0xFFFF.
    std::unique_ptr<char16_t[]> pair;
    // Encoding of each BMP unit: 0 = none, else bytes (1 or 2), high byte first.
    std::unique_ptr<std::uint16_t[]> enc;
    std::unique_ptr<std::uint8_t[]> encLen;

    Tables()
        : pair(new char16_t[65536]),
          enc(new std::uint16_t[65536]()),
          encLen(new std::uint8_t[65536]()) {
        single.fill(0xFFFF);
        // new without () leaves pair uninitialized, unlike enc and encLen. The loop below writes
        // just the pairs that decode, so the others need their 0xFFFF from here.
        std::fill_n(pair.get(), 65536, char16_t(0xFFFF));
        iconv_t cd = iconv_open("UTF-16LE", "CP932");
        if (cd == iconv_t(-1)) {
            return;  // every text then counts as unstorable: nothing can be garbled
        }
        // Gives the code unit when the n bytes are consumed whole and yield exactly one UTF-16
        // unit (2 bytes of output), otherwise -1. A lead byte on its own is an incomplete sequence
        // and therefore gives -1.
        auto decode = [cd](const char* in, size_t n) -> int {
            char16_t out[4];
            char* ip = const_cast<char*>(in);
            char* op = reinterpret_cast<char*>(out);
            size_t il = n;
            size_t ol = sizeof out;
            // The call with null buffers returns the descriptor to its initial state, so a
            // sequence that failed earlier cannot affect this one.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            if (iconv(cd, &ip, &il, &op, &ol) == size_t(-1) || il != 0 || sizeof out - ol != 2) {
                return -1;
            }
            return out[0];
        };
        for (int b = 0; b < 256; ++b) {
            const char c = char(b);
            const int u = decode(&c, 1);
            if (u >= 0) {
                single[b] = char16_t(u);
            }
        }
        for (int b = 0x81; b <= 0xFC; ++b) {
            // A byte that is a character by itself, such as half-width katakana 0xB1, cannot also
            // start a pair: Decode tests single first and would never reach the pair.
            if (single[b] != 0xFFFF) {
                continue;
            }
            for (int t = 0x40; t <= 0xFC; ++t) {
                const char s[2] = {char(b), char(t)};
                const int u = decode(s, 2);
                if (u >= 0) {
                    // Bytes 0x81 0x60 land at index 0x8160, which holds U+FF5E.
                    pair[(b << 8) | t] = char16_t(u);
                    lead[b] = true;
                }
            }
        }
        iconv_close(cd);

        // Encoder: glibc's own choice where several byte sequences decode to one
        // character (NEC and IBM duplicates), kept only when it decodes back to the
        // same character: that drops iconv's nine silent best-fit mappings.
        cd = iconv_open("CP932", "UTF-16LE");
        if (cd == iconv_t(-1)) {
            return;
        }
        for (int u = 0; u < 0x10000; ++u) {
            // Half of a surrogate pair is no character. Its encLen stays 0, so text outside the
            // BMP counts as unstorable.
            if (u >= 0xD800 && u <= 0xDFFF) {
                continue;
            }
            const char16_t in = char16_t(u);
            unsigned char out[4];
            char* ip = reinterpret_cast<char*>(const_cast<char16_t*>(&in));
            char* op = reinterpret_cast<char*>(out);
            size_t il = 2;
            size_t ol = sizeof out;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            if (iconv(cd, &ip, &il, &op, &ol) == size_t(-1) || il != 0) {
                continue;
            }
            const size_t n = sizeof out - ol;
            if (n == 1 && single[out[0]] == in) {
                enc[u] = out[0];
                encLen[u] = 1;
            } else if (n == 2 && pair[(out[0] << 8) | out[1]] == in) {
                enc[u] = std::uint16_t((out[0] << 8) | out[1]);
                encLen[u] = 2;
            }
        }
        iconv_close(cd);
    }
};

// A local static is constructed on the first call, and the language makes threads that arrive
// meanwhile wait until it is complete.
const Tables& tables() {
    static const Tables t;
    return t;
}

}  // namespace

namespace cp932 {

// All or nothing: the first unit with encLen 0 discards the bytes collected so far. An empty text
// gives an empty array, not nullopt.
std::optional<QByteArray> Encode(QStringView text) {
    const Tables& t = tables();
    QByteArray out;
    out.reserve(text.size() * 2);
    for (QChar c : text) {
        const char16_t u = c.unicode();
        switch (t.encLen[u]) {
            case 1:
                out += char(t.enc[u]);
                break;
            case 2:
                out += char(t.enc[u] >> 8);
                out += char(t.enc[u] & 0xFF);
                break;
            default:
                return std::nullopt;
        }
    }
    return out;
}

std::optional<QString> Decode(QByteArrayView bytes) {
    const Tables& t = tables();
    QString out;
    // Each pass consumes one or two bytes and writes one unit, so one unit per input byte is
    // enough room; truncate() cuts off the rest at the end.
    out.resize(bytes.size());
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    qsizetype n = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size; ++i) {
        const unsigned char b = p[i];
        if (t.single[b] != 0xFFFF) {
            o[n++] = t.single[b];
            continue;
        }
        // The bounds test must come before p[i + 1] is read: a lead byte at the very end has no
        // trail byte and makes the whole input invalid.
        if (!t.lead[b] || i + 1 >= size) {
            return std::nullopt;
        }
        const char16_t u = t.pair[(b << 8) | p[i + 1]];
        if (u == 0xFFFF) {
            return std::nullopt;
        }
        o[n++] = u;
        ++i;
    }
    out.truncate(n);
    return out;
}

qsizetype ByteLength(QStringView text) {
    const Tables& t = tables();
    qsizetype n = 0;
    for (QChar c : text) {
        const std::uint8_t len = t.encLen[c.unicode()];
        n += len == 0 ? 2 : len;
    }
    return n;
}

qsizetype FirstUnstorable(QStringView text) {
    const Tables& t = tables();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (t.encLen[text[i].unicode()] == 0) {
            return i;
        }
    }
    return -1;
}

// Both replacements are one unit for one unit, so the length and positions in the text, such as a
// cursor's, stay valid.
QString NormalizeInput(QStringView text) {
    QString out = text.toString();
    for (QChar& c : out) {
        if (c == QChar(0x301C)) {
            c = QChar(0xFF5E);
        } else if (c == QChar(0x2212)) {
            c = QChar(0xFF0D);
        }
    }
    return out;
}

QString TruncateToBytes(QStringView text, qsizetype maxBytes) {
    const Tables& t = tables();
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const std::uint8_t len = t.encLen[text[i].unicode()];
        n += len == 0 ? 2 : len;
        // With maxBytes 3 and two double-byte characters, n goes 2, then 4, and the result is the
        // first character alone, 2 bytes long.
        if (n > maxBytes) {
            return text.first(i).toString();
        }
    }
    return text.toString();
}

}  // namespace cp932
