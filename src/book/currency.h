#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>

// An amount of money: a signed 64-bit count of 1/10,000 units. Every amount the
// program computes with is of this type; floating point never touches money.
// Arithmetic is checked: a result outside the range throws CurrencyOverflow
// instead of wrapping, so a wrong figure can never be printed silently.
class Currency {
  public:
    static constexpr std::int64_t kScale = 10000;

    constexpr Currency() = default;
    static constexpr Currency FromRaw(std::int64_t raw) { return Currency(raw); }
    // Whole units; nullopt when units × 10,000 leaves the range.
    static std::optional<Currency> FromUnits(std::int64_t units);

    constexpr std::int64_t raw() const { return raw_; }
    constexpr bool isZero() const { return raw_ == 0; }

    friend constexpr auto operator<=>(Currency, Currency) = default;
    friend constexpr bool operator==(Currency, Currency) = default;

    Currency operator+(Currency other) const;
    Currency operator-(Currency other) const;
    Currency operator-() const;
    Currency& operator+=(Currency other) { return *this = *this + other; }
    Currency& operator-=(Currency other) { return *this = *this - other; }

    static constexpr Currency Max() { return Currency(INT64_MAX); }
    static constexpr Currency Min() { return Currency(INT64_MIN); }

  private:
    constexpr explicit Currency(std::int64_t raw) : raw_(raw) {}
    std::int64_t raw_ = 0;
};

struct CurrencyOverflow : std::overflow_error {
    CurrencyOverflow() : std::overflow_error("amount out of range") {}
};
