#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <span>

#include "book/currency.h"
#include "ledger/report_table.h"

// A ledger's rows as the computation hands them out, before they become text:
// an output that renders row by row (torivo-report writes hundreds of thousands
// of them for all accounts) takes them here instead of from a ReportTable of
// strings. A ReportTable filled from the same rows holds exactly the texts the
// cells stand for.
struct LedgerCell {
    enum class Kind : std::uint8_t {
        Empty,
        Text,    // *text, as it is
        Amount,  // amount, "#,##0" with `places` decimals (FormatAmountPlaces)
        Date,    // dateKey (yyyymmdd), "yyyy/mm/dd" (FormatDate)
    };
    Kind kind = Kind::Empty;
    int dateKey = 0;
    Currency amount;
    const QString* text = nullptr;  // valid during the call that hands the row out
    // Fraction digits of an amount: 0 unless the ledger holds a fraction, so
    // that its columns add up as they are written.
    int places = 0;

    static LedgerCell Text(const QString& t) { return {Kind::Text, 0, {}, &t, 0}; }
    static LedgerCell Of(Currency a, int places = 0) {
        return {Kind::Amount, 0, a, nullptr, places};
    }
    static LedgerCell DateOf(int key) { return {Kind::Date, key, {}, nullptr, 0}; }
};

using LedgerRow = std::array<LedgerCell, 6>;

class LedgerRowSink {
  public:
    virtual ~LedgerRowSink() = default;
    // Once, before the rows: the ledger's six columns.
    virtual void columns(std::span<const ReportTable::Column> columns) = 0;
    virtual void row(const LedgerRow& cells) = 0;
};
