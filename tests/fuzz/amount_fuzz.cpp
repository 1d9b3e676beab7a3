// Amount texts: the numeric rule and the parser agree, and every amount the
// program writes (the book file's plain decimal, the displayed "#,##0") reads
// back as the value it stands for.
#include "book/amount_text.h"
#include "fuzz_support.h"

namespace {

// The value FormatAmount shows: whole units, halves away from zero; nullopt
// when that whole number is outside the currency range.
std::optional<Currency> RoundedToUnits(Currency v) {
    const fuzz::Wide raw = v.raw();
    const fuzz::Wide scale = Currency::kScale;
    fuzz::Wide units = raw / scale;
    const fuzz::Wide rest = raw % scale;
    if (rest >= scale / 2) {
        ++units;
    } else if (rest <= -scale / 2) {
        --units;
    }
    const fuzz::Wide back = units * scale;
    if (back > INT64_MAX || back < INT64_MIN) {
        return std::nullopt;
    }
    return Currency::FromRaw(std::int64_t(back));
}

void CheckValue(Currency v) {
    const QString plain = FormatPlainDecimal(v);
    AmountStatus status = AmountStatus::NotNumeric;
    const std::optional<Currency> fromPlain = ParseAmount(plain, &status);
    FUZZ_CHECK(status == AmountStatus::Ok && fromPlain == v);
    FUZZ_CHECK(!plain.contains(u',') && !plain.endsWith(u'.'));

    const QString shown = FormatAmount(v);
    FUZZ_CHECK(IsNumericText(shown));
    const std::optional<Currency> rounded = RoundedToUnits(v);
    const std::optional<Currency> fromShown = ParseAmount(shown, &status);
    if (rounded) {
        FUZZ_CHECK(fromShown == rounded);
        FUZZ_CHECK(ReformatAmount(shown) == shown);
    } else {
        FUZZ_CHECK(status == AmountStatus::Overflow);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = fuzz::TextFromBytes(data, size);
    AmountStatus status = AmountStatus::Ok;
    const std::optional<Currency> value = ParseAmount(text, &status);
    FUZZ_CHECK(IsNumericText(text) == (status != AmountStatus::NotNumeric));
    FUZZ_CHECK(value.has_value() == (status == AmountStatus::Ok));
    const QString reformatted = ReformatAmount(text);
    if (value) {
        CheckValue(*value);
        // A field is rewritten only into a text that reads back as the same whole
        // units; otherwise it keeps what the user typed.
        if (reformatted != text) {
            const std::optional<Currency> again = ParseAmount(reformatted);
            FUZZ_CHECK(again.has_value() && again == RoundedToUnits(*value));
        }
    } else {
        FUZZ_CHECK(reformatted == text);
    }
    // Any 64-bit pattern as a raw value, so the extremes are reached directly.
    if (size >= 8) {
        std::int64_t raw = 0;
        for (int i = 0; i < 8; ++i) {
            raw = std::int64_t(std::uint64_t(raw) << 8 | data[size - 8 + i]);
        }
        CheckValue(Currency::FromRaw(raw));
    }
    return 0;
}
