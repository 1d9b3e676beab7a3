#include "ledger/tax_report_inputs.h"

#include <memory>
#include <optional>
#include <vector>

TaxRowClassifier TaxInputsClassifier(const Book& book, const TaxReportInputs& inputs) {
    TaxRowClassifier base = AccountDefaultClassifier(book, inputs.accountDefaults);
    if (inputs.entryBySerial.isEmpty()) {
        return base;
    }
    // Each row's own record by journal index, looked up once.
    auto own = std::make_shared<std::vector<std::optional<AccountTaxDefault>>>(book.journal.size());
    for (qsizetype i = 0; i < qsizetype(book.journal.size()); ++i) {
        const int serial = inputs.serialOfRow.empty()              ? book.journal.serial(i)
                           : size_t(i) < inputs.serialOfRow.size() ? inputs.serialOfRow[size_t(i)]
                                                                   : 0;
        const auto it = inputs.entryBySerial.constFind(serial);
        if (it != inputs.entryBySerial.constEnd()) {
            (*own)[size_t(i)] = *it;
        }
    }
    return [base = std::move(base), own](qsizetype i) {
        TaxRowClass c = base(i);
        if (const std::optional<AccountTaxDefault>& r = (*own)[size_t(i)]) {
            c.category = r->category;
            c.businessKind = r->businessKind;
        }
        return c;
    };
}
