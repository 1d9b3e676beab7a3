#include "ledger/import_tax.h"

#include "accounts/tax_categories.h"
#include "journal/voucher_registry.h"

std::uint8_t ImportTaxMark(const QString& written) {
    if (written.isEmpty()) {
        return kNoTaxMark;
    }
    const std::optional<TaxCategoryId> id = TaxCategoryByCodeOrName(written);
    return id ? TaxCategoryMark(*id) : kNoTaxMark;
}

void MarkImportedEntries(const ImportPreview& preview, ImportEntries& entries) {
    for (size_t k = 0; k < entries.entries.size(); ++k) {
        entries.entries[k].taxCategory =
            ImportTaxMark(preview.lines[entries.lineIndex[k]].taxCategory);
    }
}

void MarkImportedVoucher(Book& book, int id, const ImportLine& line) {
    const std::uint8_t mark = ImportTaxMark(line.taxCategory);
    if (mark == kNoTaxMark) {
        return;
    }
    for (const qsizetype row : RowsOfVoucher(book.journal, id)) {
        const JournalEntry e = book.journal.entry(row);
        const bool fee = e.debitAccount == line.feeAccount || e.creditAccount == line.feeAccount;
        if (!fee &&
            (e.debitAccount == line.counterAccount || e.creditAccount == line.counterAccount)) {
            book.journal.setTaxCategory(row, mark);
        }
    }
}
