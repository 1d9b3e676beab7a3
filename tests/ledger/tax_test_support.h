#pragma once

#include <QDate>
#include <QString>
#include <string>
#include <vector>

#include "ledger/ledger_test_support.h"
#include "ledger/tax_return.h"
#include "ledger/tax_summary.h"

namespace tax_test {

// One journal row of a tax test: its category, its amount and its day; the
// row posts the category's own way (a sale credited, a purchase debited)
// unless `against`.
struct TaxRow {
    QString date;
    TaxCategoryId category;
    QString amount;
    std::uint8_t businessKind = 0;
    bool against = false;
};

// A book of two accounts whose rows carry the categories given, and the
// classifier that hands them out.
struct TaxBook {
    ledger_test::BookBuilder builder;
    std::vector<TaxRowClass> classes;

    explicit TaxBook(const std::vector<TaxRow>& rows) {
        builder.account(u"取引科目"_qs, u"費用"_qs, u"販売費および一般管理費"_qs)
            .account(u"預金"_qs, u"資産"_qs, u"流動資産"_qs);
        for (const TaxRow& r : rows) {
            const bool debit = TaxCategoryIsDebitNatured(r.category) != r.against;
            if (debit) {
                builder.entry(r.date, u"取引科目"_qs, r.amount, u"預金"_qs);
            } else {
                builder.entry(r.date, u"預金"_qs, r.amount, u"取引科目"_qs);
            }
            TaxRowClass c;
            c.category = r.category;
            c.side = debit ? EntrySide::Debit : EntrySide::Credit;
            c.businessKind = r.businessKind;
            classes.push_back(c);
        }
    }
    const Book& book() const { return builder.book; }
    TaxRowClassifier classifier() const {
        return [this](qsizetype i) { return classes[size_t(i)]; };
    }
};

inline int Key(const QDate& d) {
    return d.year() * 10000 + d.month() * 100 + d.day();
}

}  // namespace tax_test
