// Date texts: whatever parses is a real date that writes back in the stored form
// and parses again to the same day; stepping never leaves the four-digit years.
#include "book/date_text.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = fuzz::TextFromBytes(data, size);
    const std::optional<QDate> date = ParseDateText(text);
    FUZZ_CHECK(IsValidDateText(text) == date.has_value());
    for (int days : {1, -1}) {
        const QString stepped = StepDate(text, days);
        if (!date) {
            FUZZ_CHECK(stepped == text);
            continue;
        }
        const std::optional<QDate> next = ParseDateText(stepped);
        FUZZ_CHECK(next.has_value());
        FUZZ_CHECK(*next == date->addDays(days) || stepped == text);
    }
    if (!date) {
        return 0;
    }
    FUZZ_CHECK(date->isValid() && date->year() >= 1 && date->year() <= 9999);
    const QString stored = FormatDate(*date);
    FUZZ_CHECK(stored.size() == 10);
    FUZZ_CHECK(ParseDateText(stored) == date);
    const QString key = FormatDateKey(*date);
    FUZZ_CHECK(key.size() == 8 && key == QString(stored).remove(u'/'));
    return 0;
}
