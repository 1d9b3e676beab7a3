#pragma once

#include <QDate>
#include <QString>
#include <QStringView>
#include <optional>

#include "book/currency.h"

// Dates and amounts as people type them or as other programs write them (bank
// statements, a pasted cell), read into the one stored form. The stored forms
// themselves stay those of date_text.h and amount_text.h; this only widens
// what is understood on the way in, and every result is a real date or amount.

// Full-width digits, "／", "，", "．", "＋", the minus signs ("－", "ｰ", "−") and
// the full-width blank as their half-width forms, so "２０２５／４／１" and
// "１，０００" read like "2025/4/1" and "1,000". Other text is left as it is.
QString HalfWidthNumberText(QStringView text);

// A complete date in any of the forms Japanese users and statements write:
//   2025/4/1, 2025-04-01, 2025.4.1, 20250401, 2025年4月1日,
//   R7/4/1, R7.4.1, R07.04.01, 令和7年4月1日, 令和元年5月1日 (also H/平成, S/昭和),
// full-width digits included. An era year outside its era (平成32年) is refused.
std::optional<QDate> ParseFullDate(QStringView text);

// What an incomplete date is completed from: the open book's fiscal year and
// the journal's last entry.
struct DateCompletion {
    QDate fiscalYearStart;  // first day of the book's fiscal year; invalid: the calendar year of
                            // `today`
    QDate lastEntry;        // date of the journal's last entry; invalid: none
    QDate today;
};

// A date as typed in a date field: every form of ParseFullDate, and
//   M/D  the day in the book's fiscal year (4/1 and 3/31 of an April year fall in
//        its two calendar years),
//   D    that day of the month of the last entry (else of the fiscal year's first month).
std::optional<QDate> ParseTypedDate(QStringView text, const DateCompletion& completion);

// A text as it is compared where a Japanese user expects width and case not
// to matter (the search's 適用, the 摘要 dictionary, import rules): NFKC with
// case folded, so the input method's ４月分 and a pasted 4月分 are one text.
QString FoldForMatching(QStringView text);

// An amount as typed: "1,000", "1000" and "１，０００" alike; the numeric rule
// of amount_text.h decides the rest.
std::optional<Currency> ParseTypedAmount(QStringView text);
