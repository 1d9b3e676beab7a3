#include "book/amount_text.h"

#include <cstdint>
#include <cstring>

namespace {

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

struct Parts {
    bool negative = false;
    QStringView whole;     // digits and separators
    QStringView fraction;  // digits only
};

// Splits a text by the numeric rule; false when the rule does not hold.
bool splitNumeric(QStringView text, Parts* out) {
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && text[b] == u' ') {
        ++b;
    }
    while (e > b && text[e - 1] == u' ') {
        --e;
    }
    if (b < e && (text[b] == u'-' || text[b] == u'+')) {
        out->negative = text[b] == u'-';
        ++b;
    }
    qsizetype i = b;
    int digits = 0;
    if (i < e && isDigit(text[i])) {
        while (i < e && (isDigit(text[i]) || text[i] == u',')) {
            digits += isDigit(text[i]) ? 1 : 0;
            ++i;
        }
    }
    out->whole = text.sliced(b, i - b);
    if (i < e && text[i] == u'.') {
        const qsizetype f = ++i;
        while (i < e && isDigit(text[i])) {
            ++i;
        }
        if (i == f) {
            return false;
        }
        digits += int(i - f);
        out->fraction = text.sliced(f, i - f);
    }
    return i == e && digits > 0;
}

// Magnitude of a rounded amount in 1/10,000 units, as unsigned so that the
// magnitude of the most negative value still fits.
bool magnitude(const Parts& p, std::uint64_t* out) {
    std::uint64_t units = 0;
    for (QChar c : p.whole) {
        if (c == u',') {
            continue;
        }
        if (__builtin_mul_overflow(units, 10u, &units) ||
            __builtin_add_overflow(units, std::uint64_t(c.unicode() - u'0'), &units)) {
            return false;
        }
    }
    std::uint64_t frac = 0;
    int places = 0;
    bool roundUp = false;
    for (QChar c : p.fraction) {
        if (places < 4) {
            frac = frac * 10 + (c.unicode() - u'0');
            ++places;
        } else {
            roundUp = c.unicode() >= u'5';
            break;
        }
    }
    for (; places < 4; ++places) {
        frac *= 10;
    }
    std::uint64_t raw = 0;
    if (__builtin_mul_overflow(units, std::uint64_t(Currency::kScale), &raw) ||
        __builtin_add_overflow(raw, frac + (roundUp ? 1 : 0), &raw)) {
        return false;
    }
    *out = raw;
    return true;
}

std::uint64_t absRaw(Currency v) {
    const std::int64_t r = v.raw();
    return r < 0 ? std::uint64_t(0) - std::uint64_t(r) : std::uint64_t(r);
}

// "#,##0" of a magnitude, with "-" in front when `negative`. Reports format
// an amount per row, so the text is built backwards in a buffer and allocated
// once.
// Writes "#,##0" of `units` so that it ends just before `end`; returns where it
// starts. 20 digits, 6 separators and the sign take at most 27 characters.
template <typename Char>
Char* groupThousands(std::uint64_t units, bool negative, Char* end) {
    Char* at = end;
    // Three digits per group, then a separator while digits remain.
    for (;;) {
        const std::uint64_t group = units % 1000;
        units /= 1000;
        if (units == 0) {
            // The leading group, without leading zeros.
            std::uint64_t rest = group;
            do {
                *--at = Char('0' + rest % 10);
                rest /= 10;
            } while (rest != 0);
            break;
        }
        *--at = Char('0' + group % 10);
        *--at = Char('0' + group / 10 % 10);
        *--at = Char('0' + group / 100);
        *--at = Char(',');
    }
    if (negative) {
        *--at = Char('-');
    }
    return at;
}

// Whole units of `value`, halves away from zero, and whether a "-" goes before.
std::uint64_t roundedUnits(Currency value, bool* negative) {
    const std::uint64_t mag = absRaw(value);
    std::uint64_t units = mag / Currency::kScale;
    if (mag % Currency::kScale >= Currency::kScale / 2) {
        ++units;
    }
    *negative = value.raw() < 0 && units != 0;
    return units;
}

}  // namespace

bool IsNumericText(QStringView text) {
    Parts p;
    return splitNumeric(text, &p);
}

std::optional<Currency> ParseAmount(QStringView text, AmountStatus* status) {
    auto report = [status](AmountStatus s) {
        if (status) {
            *status = s;
        }
    };
    Parts p;
    if (!splitNumeric(text, &p)) {
        report(AmountStatus::NotNumeric);
        return std::nullopt;
    }
    std::uint64_t mag = 0;
    const std::uint64_t limit =
        p.negative ? std::uint64_t(INT64_MAX) + 1 : std::uint64_t(INT64_MAX);
    if (!magnitude(p, &mag) || mag > limit) {
        report(AmountStatus::Overflow);
        return std::nullopt;
    }
    report(AmountStatus::Ok);
    if (p.negative) {
        return Currency::FromRaw(std::int64_t(std::uint64_t(0) - mag));
    }
    return Currency::FromRaw(std::int64_t(mag));
}

QString FormatAmount(Currency value) {
    bool negative = false;
    const std::uint64_t units = roundedUnits(value, &negative);
    char16_t buffer[kFormattedAmountMax];
    const char16_t* end = buffer + kFormattedAmountMax;
    const char16_t* at = groupThousands(units, negative, buffer + kFormattedAmountMax);
    return QString(reinterpret_cast<const QChar*>(at), qsizetype(end - at));
}

int FormatAmountTo(Currency value, char* out) {
    bool negative = false;
    const std::uint64_t units = roundedUnits(value, &negative);
    char buffer[kFormattedAmountMax];
    char* end = buffer + kFormattedAmountMax;
    const char* at = groupThousands(units, negative, end);
    const int n = int(end - at);
    std::memcpy(out, at, size_t(n));
    return n;
}

QString FormatPlainDecimal(Currency value) {
    const std::uint64_t mag = absRaw(value);
    QString text = QString::number(mag / Currency::kScale);
    std::uint64_t frac = mag % Currency::kScale;
    if (frac != 0) {
        QString digits = QString::number(frac).rightJustified(4, u'0');
        while (digits.endsWith(u'0')) {
            digits.chop(1);
        }
        text += u'.' + digits;
    }
    if (value.raw() < 0) {
        text.prepend(u'-');
    }
    return text;
}

QString ReformatAmount(const QString& text) {
    const std::optional<Currency> v = ParseAmount(text);
    if (!v) {
        return text;
    }
    // Rounding to whole units can step past the top of the range (a fraction of
    // .5 or more on the largest amount); such a rewrite would no longer read
    // back, so the text stays as typed.
    QString shown = FormatAmount(*v);
    return ParseAmount(shown) ? shown : text;
}

QString FormatCount(qint64 count) {
    const std::optional<Currency> value = Currency::FromUnits(count);
    return value ? FormatAmount(*value) : QString::number(count);
}
