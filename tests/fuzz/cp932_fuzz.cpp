// Code page 932 both ways: whatever decodes must encode and decode back to the
// same text; whatever text encodes must decode back; lengths and cuts agree.
#include "book/cp932.h"
#include "fuzz_support.h"

namespace {

void CheckText(const QString& text) {
    const std::optional<QByteArray> bytes = cp932::Encode(text);
    const qsizetype bad = cp932::FirstUnstorable(text);
    FUZZ_CHECK(bytes.has_value() == (bad < 0));
    if (bytes) {
        FUZZ_CHECK(cp932::ByteLength(text) == bytes->size());
        const std::optional<QString> back = cp932::Decode(*bytes);
        FUZZ_CHECK(back && *back == text);
    } else {
        FUZZ_CHECK(bad < text.size());
        FUZZ_CHECK(cp932::IsStorable(text.left(bad)));
    }
    // A cut never splits a double-byte character and never exceeds the limit.
    for (qsizetype limit :
         {qsizetype(0), qsizetype(1), qsizetype(11), qsizetype(30), cp932::ByteLength(text) - 1}) {
        if (limit < 0) {
            continue;
        }
        const QString cut = cp932::TruncateToBytes(text, limit);
        FUZZ_CHECK(text.startsWith(cut));
        FUZZ_CHECK(cp932::ByteLength(cut) <= limit);
        if (cut.size() < text.size()) {
            FUZZ_CHECK(cp932::ByteLength(text.left(cut.size() + 1)) > limit);
        }
    }
    const QString normal = cp932::NormalizeInput(text);
    FUZZ_CHECK(normal.size() == text.size());
    FUZZ_CHECK(!normal.contains(QChar(0x301C)) && !normal.contains(QChar(0x2212)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray raw = fuzz::Bytes(data, size);
    if (const std::optional<QString> text = cp932::Decode(raw)) {
        // Decoding is total over what it accepts: one character per single byte
        // or byte pair, and the encoder has a code for every decoded character
        // (duplicates of the NEC and IBM rows may come back as the other pair).
        FUZZ_CHECK(text->size() <= raw.size());
        const std::optional<QByteArray> again = cp932::Encode(*text);
        FUZZ_CHECK(again.has_value());
        FUZZ_CHECK(again->size() == raw.size());
        FUZZ_CHECK(cp932::Decode(*again) == *text);
    }
    CheckText(fuzz::TextFromBytes(data, size));
    return 0;
}
