#pragma once

#include <QString>

#include "book/currency.h"

// The amounts of one report, formatted so that its columns add up as shown.
// Amounts are normally whole units ("#,##0"); a book from elsewhere can hold
// fractions, and rounding each cell would make a column of 0.5s total a figure
// its cells do not add to. A report that saw a fraction in any of its figures
// shows every amount with as many places as the finest of them needs.
class ReportAmounts {
  public:
    // Counts `value` among the report's figures.
    void see(Currency value);
    int places() const { return places_; }
    QString format(Currency value) const;

  private:
    int places_ = 0;
};

// "#,##0" with `places` (0 to 4) fraction digits, cut (not rounded) beyond
// them; 0 places is FormatAmount.
QString FormatAmountPlaces(Currency value, int places);
