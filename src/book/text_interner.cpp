#include "book/text_interner.h"

#include <QByteArrayView>

#include "book/cp932.h"

namespace book_file {

// Dates, amounts, keys and codes are ASCII. Where the code page maps ASCII to
// itself (checked once against the decoder), such a field skips the tables.
std::optional<QString> DecodeField(const char* p, qsizetype n) {
    static const bool asciiIsIdentity = [] {
        char all[128];
        for (int b = 0; b < 128; ++b) {
            all[b] = char(b);
        }
        const std::optional<QString> decoded = cp932::Decode(QByteArrayView(all, 128));
        return decoded && *decoded == QString::fromLatin1(all, 128);
    }();
    if (asciiIsIdentity) {
        qsizetype i = 0;
        while (i < n && uchar(p[i]) < 0x80) {
            ++i;
        }
        if (i == n) {
            return QString::fromLatin1(p, n);
        }
    }
    return cp932::Decode(QByteArrayView(p, n));
}

}  // namespace book_file
