#include "ledger/amount_places.h"

#include "book/amount_text.h"

namespace {

// The fraction digits `value` needs: 0 for whole units, up to 4.
int PlacesOf(Currency value) {
    std::int64_t fraction = value.raw() % Currency::kScale;
    if (fraction == 0) {
        return 0;
    }
    int places = 4;
    while (fraction % 10 == 0) {
        fraction /= 10;
        --places;
    }
    return places;
}

}  // namespace

void ReportAmounts::see(Currency value) {
    places_ = std::max(places_, PlacesOf(value));
}

QString ReportAmounts::format(Currency value) const {
    return FormatAmountPlaces(value, places_);
}

QString FormatAmountPlaces(Currency value, int places) {
    if (places <= 0) {
        return FormatAmount(value);
    }
    places = std::min(places, 4);
    const std::int64_t raw = value.raw();
    // The magnitude in two parts; the most negative amount has no positive twin.
    const std::uint64_t magnitude = raw < 0 ? std::uint64_t(-(raw + 1)) + 1 : std::uint64_t(raw);
    const std::uint64_t whole = magnitude / std::uint64_t(Currency::kScale);
    std::uint64_t fraction = magnitude % std::uint64_t(Currency::kScale);
    for (int p = 4; p > places; --p) {
        fraction /= 10;
    }
    const QString units = FormatAmount(Currency::FromRaw(std::int64_t(whole) * Currency::kScale));
    const QString digits = QString::number(fraction).rightJustified(places, u'0');
    return (raw < 0 ? u"-"_qs : QString()) + units + u'.' + digits;
}
