#pragma once

#include <QString>
#include <QStringView>
#include <optional>

#include "book/currency.h"

// The one place that reads and writes amount texts. The entry check, the amount
// fields, the balance computations and the book file all go through here, so an
// amount is numeric in one window exactly when it is numeric in every other.

// The numeric rule: optional blanks around, an optional leading "-" or "+",
// decimal digits with optional "," separators (the integer part starts with a
// digit), an optional "." followed by digits; at least one digit in all.
bool IsNumericText(QStringView text);

enum class AmountStatus { Ok, NotNumeric, Overflow };

// Converts a numeric text: separators ignored, the fraction rounded to four
// places (halves away from zero). Overflow is reported, never wrapped.
std::optional<Currency> ParseAmount(QStringView text, AmountStatus* status = nullptr);

// "#,##0": whole units (halves away from zero), groups of three, "-" for negatives.
QString FormatAmount(Currency value);
// The same text as ASCII bytes into `out`, which holds kFormattedAmountMax;
// returns how many were written. For outputs that write bytes, not strings.
inline constexpr int kFormattedAmountMax = 27;
int FormatAmountTo(Currency value, char* out);

// A count as amounts are shown, in groups of three: 「1,000,000件」.
QString FormatCount(qint64 count);

// The plain decimal text of the book file: "-" when negative, the whole digits,
// and "." with up to four fraction digits only when there is a fraction.
QString FormatPlainDecimal(Currency value);

// The amount-field rewrite on leaving the field: numeric text becomes "#,##0",
// anything else (the empty text included) stays as it is.
QString ReformatAmount(const QString& text);
