/*
 * Checks for overflow before a result is used: the operators throw CurrencyOverflow, while
 * FromUnits returns nullopt.
 */
#include "book/currency.h"

std::optional<Currency> Currency::FromUnits(std::int64_t units) {
    std::int64_t raw = 0;
    if (__builtin_mul_overflow(units, kScale, &raw)) {
        return std::nullopt;
    }
    return Currency(raw);
}

Currency Currency::operator+(Currency other) const {
    std::int64_t r = 0;
    if (__builtin_add_overflow(raw_, other.raw_, &r)) {
        throw CurrencyOverflow();
    }
    return Currency(r);
}

Currency Currency::operator-(Currency other) const {
    std::int64_t r = 0;
    if (__builtin_sub_overflow(raw_, other.raw_, &r)) {
        throw CurrencyOverflow();
    }
    return Currency(r);
}

Currency Currency::operator-() const {
    // The magnitude of INT64_MIN is one more than INT64_MAX, so its negation does not fit.
    if (raw_ == INT64_MIN) {
        throw CurrencyOverflow();
    }
    return Currency(-raw_);
}
