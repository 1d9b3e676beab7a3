#include "book/cp932.h"

#include <gtest/gtest.h>
#include <QHash>
#include <QList>

namespace {

// Takes ints because values above 0x7F in a braced list of char would be a narrowing error where
// char is signed.
QByteArray bytes(std::initializer_list<int> b) {
    QByteArray out;
    for (int v : b) {
        out += char(v);
    }
    return out;
}

TEST(Cp932, MicrosoftTableBothWays) {
    // Wave dash, full-width minus, NEC circled digit, IBM extension, yen-less backslash.
    EXPECT_EQ(cp932::Encode(u"～"), bytes({0x81, 0x60}));
    EXPECT_EQ(cp932::Encode(u"－"), bytes({0x81, 0x7C}));
    EXPECT_EQ(cp932::Encode(u"①"), bytes({0x87, 0x40}));
    EXPECT_EQ(cp932::Encode(u"髙"), bytes({0xFB, 0xFC}));
    EXPECT_EQ(cp932::Encode(u"現金ｱ\\"), bytes({0x8C, 0xBB, 0x8B, 0xE0, 0xB1, 0x5C}));
    EXPECT_EQ(cp932::Decode(bytes({0x81, 0x60})), u"～");
    EXPECT_EQ(cp932::Decode(bytes({0xED, 0x40})), u"纊");  // NEC-selected IBM, decodes
    // The length is given because the text starts with a zero character, which would otherwise end
    // it.
    EXPECT_EQ(cp932::Decode(bytes({0x00, 0x1A, 0x7F})), QString::fromUtf16(u"\0\x1a\x7f", 3));
}

TEST(Cp932, EncoderNeverBestFits) {
    // iconv maps these silently to other characters; the strict codec refuses them.
    for (char16_t u :
         {char16_t(0x00A5), char16_t(0x203E), char16_t(0x301C), char16_t(0x2212), char16_t(0x00A2),
          char16_t(0x00A3), char16_t(0x00AC), char16_t(0x2014), char16_t(0x2016)}) {
        const QString s(QChar{u});
        EXPECT_EQ(cp932::Encode(s), std::nullopt) << int(u);
        EXPECT_EQ(cp932::FirstUnstorable(s), 0) << int(u);
    }
    EXPECT_EQ(cp932::FirstUnstorable(u"現金é"), 2);
    // The index counts UTF-16 units and points to the start of the surrogate pair.
    EXPECT_EQ(cp932::FirstUnstorable(QString::fromUtf8("ab𠮷")), 2);
    EXPECT_EQ(cp932::FirstUnstorable(QString::fromUtf8("😀")), 0);
    EXPECT_EQ(cp932::FirstUnstorable(u"普通預金"), -1);
}

TEST(Cp932, EveryEncodableCharacterRoundTrips) {
    int encodable = 0;
    for (int u = 0; u < 0x10000; ++u) {
        const QString s(QChar{char16_t(u)});
        const std::optional<QByteArray> b = cp932::Encode(s);
        if (!b) {
            continue;
        }
        ++encodable;
        ASSERT_EQ(cp932::Decode(*b), s) << u;
        ASSERT_EQ(cp932::ByteLength(s), b->size()) << u;
    }
    // Characters that cannot be encoded are skipped above, so without this floor an encoder that
    // refused everything would pass.
    EXPECT_GT(encodable, 7000);
}

// Converters write either spelling of the characters the page holds twice
// (NEC row 13 and JIS symbols, NEC-selected and IBM extensions); the book
// reader must treat them as one text. Every spelling decodes to its character
// and the character encodes to one of them.
TEST(Cp932, CharactersSpelledSeveralWaysDecodeAlikeAndEncodeOnce) {
    QHash<QString, QList<QByteArray>> spellings;
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            const QByteArray b = bytes({lead, trail});
            if (const std::optional<QString> text = cp932::Decode(b); text && text->size() == 1) {
                spellings[*text].append(b);
            }
        }
    }
    int several = 0;
    for (auto it = spellings.cbegin(); it != spellings.cend(); ++it) {
        if (it.value().size() < 2) {
            continue;
        }
        ++several;
        const std::optional<QByteArray> encoded = cp932::Encode(it.key());
        ASSERT_TRUE(encoded.has_value()) << it.key().toStdString();
        EXPECT_TRUE(it.value().contains(*encoded)) << it.key().toStdString();
    }
    EXPECT_EQ(several, 396);
    EXPECT_EQ(spellings.value(u"髙"_qs),
              QList<QByteArray>({bytes({0xEE, 0xE0}), bytes({0xFB, 0xFC})}));
    EXPECT_EQ(spellings.value(u"Ⅰ"_qs),
              QList<QByteArray>({bytes({0x87, 0x54}), bytes({0xFA, 0x4A})}));
}

TEST(Cp932, DecoderRefusesInvalidBytes) {
    EXPECT_EQ(cp932::Decode(bytes({0x81})), std::nullopt);        // lead byte at the end
    EXPECT_EQ(cp932::Decode(bytes({0x81, 0x20})), std::nullopt);  // bad trail byte
    EXPECT_EQ(cp932::Decode(bytes({0xFF})), std::nullopt);
    EXPECT_EQ(cp932::Decode(bytes({0x85, 0x40})), std::nullopt);  // unassigned row
}

TEST(Cp932, LengthsAndInputMapping) {
    EXPECT_EQ(cp932::ByteLength(u"abc"), 3);
    EXPECT_EQ(cp932::ByteLength(u"売掛金"), 6);
    EXPECT_EQ(cp932::ByteLength(u"ｱｲｳ"), 3);
    // The wave dash and the minus sign are among the characters Encode refuses; they become the
    // full-width forms it can store.
    EXPECT_EQ(cp932::NormalizeInput(u"1〜2−3"), u"1～2－3");
    // The next character needs two bytes and would make four, so it is dropped whole.
    EXPECT_EQ(cp932::TruncateToBytes(u"ab売掛", 3), u"ab");
    EXPECT_EQ(cp932::TruncateToBytes(u"ab売掛", 4), u"ab売");
    EXPECT_EQ(cp932::TruncateToBytes(u"ab", 10), u"ab");
}

}  // namespace
