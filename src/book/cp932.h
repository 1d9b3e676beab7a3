#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <optional>

// Code page 932 with the Microsoft table (wave dash at 0x8160 is U+FF5E, the NEC
// and IBM extensions), the encoding of every book file and settings file. The
// codec is strict both ways: a character is encoded only when its bytes decode
// back to the same character, so nothing is ever best-fitted or replaced by "?".
namespace cp932 {

// nullopt when some character has no code in the page.
std::optional<QByteArray> Encode(QStringView text);
// nullopt when the bytes are not valid code page 932.
std::optional<QString> Decode(QByteArrayView bytes);

// Bytes of the text's code page form (a double-byte character counts 2). A
// character the page cannot hold counts 2 per UTF-16 unit; such text is refused
// before it is stored anyway.
qsizetype ByteLength(QStringView text);

// Index (UTF-16 units) of the first character the page cannot hold, or -1.
qsizetype FirstUnstorable(QStringView text);
inline bool IsStorable(QStringView text) {
    return FirstUnstorable(text) < 0;
}

// Input methods on Linux type U+301C (〜) and U+2212 (−) where the code page has
// U+FF5E and U+FF0D; text entering the book is mapped to the page's own forms.
QString NormalizeInput(QStringView text);

// The longest prefix of `text` whose encoding fits in `maxBytes` (never cuts a
// double-byte character in half).
QString TruncateToBytes(QStringView text, qsizetype maxBytes);

}  // namespace cp932
