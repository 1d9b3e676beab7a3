#include "ledger/tax_report_inputs.h"

#include "ledger/tax_exclusive_entry.h"

#include <memory>
#include <optional>
#include <vector>

TaxRowClassifier TaxInputsClassifier(const Book& book, const TaxReportInputs& inputs) {
    TaxRowClassifier base = AccountDefaultClassifier(book, inputs.accountDefaults);
    const Journal& journal = book.journal;
    // Each row's own record by journal index, looked up once.
    std::shared_ptr<std::vector<std::optional<AccountTaxDefault>>> own;
    if (!inputs.entryBySerial.isEmpty()) {
        own = std::make_shared<std::vector<std::optional<AccountTaxDefault>>>(journal.size());
        for (qsizetype i = 0; i < qsizetype(journal.size()); ++i) {
            const int serial = inputs.serialOfRow.empty() ? journal.serial(i)
                               : size_t(i) < inputs.serialOfRow.size()
                                   ? inputs.serialOfRow[size_t(i)]
                                   : 0;
            const auto it = inputs.entryBySerial.constFind(serial);
            if (it != inputs.entryBySerial.constEnd()) {
                (*own)[size_t(i)] = *it;
            }
        }
    }
    auto classOf = [base = std::move(base), own, &journal,
                    placed = inputs.recordsPlaced](qsizetype i) {
        TaxRowClass c = base(i);
        const std::optional<AccountTaxDefault>* record = own ? &(*own)[size_t(i)] : nullptr;
        const bool recorded = record != nullptr && record->has_value();
        if (const std::optional<TaxCategoryId> mark = TaxCategoryOfMark(journal.taxCategory(i))) {
            // A 事業区分 recorded for the entry holds while its category does.
            if (recorded && (*record)->category == *mark) {
                c.businessKind = (*record)->businessKind;
            } else if (*mark != c.category) {
                c.businessKind = 0;
            }
            c.category = *mark;
        } else if (recorded && !placed) {
            c.category = (*record)->category;
            c.businessKind = (*record)->businessKind;
        }
        return c;
    };
    // 税抜経理's rows: the tax row split off a row is counted with it (its
    // splitTax), never on its own.
    const std::optional<std::uint32_t> paid = journal.accountId(ProvisionalPaidTaxAccount());
    const std::optional<std::uint32_t> received =
        journal.accountId(ProvisionalReceivedTaxAccount());
    if (!paid && !received) {
        return classOf;
    }
    const auto holds = [&journal, paid, received](qsizetype i) {
        for (std::uint32_t id : {journal.debitAccountId(i), journal.creditAccountId(i)}) {
            if ((paid && id == *paid) || (received && id == *received)) {
                return true;
            }
        }
        return false;
    };
    return [classOf = std::move(classOf), holds, &journal](qsizetype i) {
        TaxRowClass c = classOf(i);
        if (holds(i) && i > 0 && IsSplitTaxRow(journal, i - 1, classOf(i - 1), i)) {
            c.category = TaxCategoryId::OutOfScope;
            c.businessKind = 0;
            return c;
        }
        if (size_t(i) + 1 < journal.size() && holds(i + 1) && IsSplitTaxRow(journal, i, c, i + 1)) {
            c.splitTax =
                c.side == EntrySide::Debit ? journal.debitValue(i + 1) : journal.creditValue(i + 1);
        }
        return c;
    };
}
