#include "ledger/journal_listing_as_entered.h"

#include <algorithm>
#include <unordered_map>

#include "book/amount_text.h"
#include "journal/voucher.h"
#include "ledger/journal_listing.h"
#include "ledger/journal_reading.h"

namespace {

// A line's amount as the voucher's rows write it ("#,##0", or the exact
// decimal), so that a line and a row of the same amount read alike.
QString LineAmountText(const QString& typed) {
    if (typed.isEmpty()) {
        return typed;
    }
    const std::optional<Currency> value = ParseAmount(typed);
    return value ? VoucherAmountText(*value) : typed;
}

}  // namespace

QString UnmatchedVoucherListingNote() {
    return QStringLiteral("振替伝票の記録と不一致のため行で表示");
}

int ListingColumnNamed(const ReportTable& table, const QString& header) {
    for (int c = 0; c < table.columnCount(); ++c) {
        if (table.columns()[size_t(c)].header == header) {
            return c;
        }
    }
    return -1;
}

bool BuildJournalListingAsEntered(const Book& book, const QDate& start, const QDate& end,
                                  const VoucherRegistry& vouchers, ReportTable* table,
                                  LedgerError* error, bool withSerials) {
    *error = LedgerError();
    AddJournalListingColumns(table);
    using Align = ReportTable::Align;
    table->addColumn(u"伝票番号"_qs, Align::Right, 900);
    if (withSerials) {
        table->addColumn(u"連番"_qs, Align::Right);
    }
    table->addColumn(u"行"_qs, Align::Right, 500);
    table->addColumn(u"注記"_qs, Align::Left, 3000);

    const Journal& journal = book.journal;
    const qsizetype n = qsizetype(journal.size());
    // How many rows each voucher that keeps lines has in the whole journal: a
    // voucher shows its lines only when all of them are the one block listed.
    std::unordered_map<int, qsizetype> rowsOfVoucher;
    if (!vouchers.records().empty()) {
        for (qsizetype i = 0; i < n; ++i) {
            const int id = journal.voucher(i);
            if (id != 0 && vouchers.find(id) != nullptr) {
                ++rowsOfVoucher[id];
            }
        }
    }
    const int startKey = ledger_detail::DateKeyOf(start);
    const int endKey = ledger_detail::DateKeyOf(end);
    const auto inPeriod = [&](qsizetype r) {
        return startKey <= journal.dateKey(r) && journal.dateKey(r) <= endKey;
    };
    const QString note = UnmatchedVoucherListingNote();
    const auto appendRow = [&](qsizetype i, const QString& rowNote) {
        const int number = vouchers.numberOf(journal.voucher(i));
        QStringList cells{journal.date(i),
                          journal.debitAccount(i),
                          journal.debitAmount(i),
                          journal.creditAccount(i),
                          journal.creditAmount(i),
                          journal.description(i),
                          number > 0 ? QString::number(number) : QString()};
        if (withSerials) {
            const int serial = journal.serial(i);
            cells << (serial > 0 ? QString::number(serial) : QString());
        }
        cells << QString() << rowNote;
        table->appendRow(std::move(cells));
    };
    // Each row's date is read as the listing of rows reads it: an unreadable
    // one stops the listing, named, with the rows before it listed.
    const auto readable = [&](qsizetype r) {
        int date = 0;
        return ledger_detail::ReadRowDateKey(journal, r, &date, error);
    };
    for (qsizetype i = 0; i < n; ++i) {
        if (!readable(i)) {
            return false;
        }
        if (!inPeriod(i)) {
            continue;
        }
        const int id = journal.voucher(i);
        const VoucherRecord* record = id != 0 ? vouchers.find(id) : nullptr;
        if (record == nullptr) {
            appendRow(i, vouchers.isUnmatched(id) ? note : QString());
            continue;
        }
        std::vector<qsizetype> block{i};
        while (block.back() + 1 < n && journal.voucher(block.back() + 1) == id) {
            if (!readable(block.back() + 1)) {
                return false;
            }
            block.push_back(block.back() + 1);
        }
        const bool whole = qsizetype(block.size()) == rowsOfVoucher[id];
        if (!whole || !std::all_of(block.begin(), block.end(), inPeriod) ||
            vouchers.isUnmatched(id) || !VoucherRowsMatch(book, *record, block)) {
            for (const qsizetype r : block) {
                if (inPeriod(r)) {
                    appendRow(r, note);
                }
            }
            i = block.back();
            continue;
        }
        const QString number = QString::number(record->number);
        const QString& rowDate = journal.date(i);
        int place = 0;
        for (const VoucherLine& line : record->entered.lines) {
            const bool empty = line.debitAccount.isEmpty() && line.debitAmount.isEmpty() &&
                               line.creditAccount.isEmpty() && line.creditAmount.isEmpty() &&
                               line.description.isEmpty();
            if (empty) {
                continue;  // the check ignores such a line: it posts nothing
            }
            QStringList cells{rowDate,
                              line.debitAccount,
                              LineAmountText(line.debitAmount),
                              line.creditAccount,
                              LineAmountText(line.creditAmount),
                              line.description,
                              number};
            if (withSerials) {
                cells << QString();
            }
            cells << QString::number(++place) << QString();
            table->appendRow(std::move(cells));
        }
        i = block.back();
    }
    return true;
}
