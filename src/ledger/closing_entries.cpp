#include "ledger/closing_entries.h"

bool HasClosingEntries(const Book& book) {
    for (qsizetype i = 0; i < qsizetype(book.journal.size()); ++i) {
        if (book.journal.closing(i)) {
            return true;
        }
    }
    return false;
}

Book WithoutClosingEntries(const Book& book) {
    Book kept = book;
    Journal& journal = kept.journal;
    // The rows stay, with nothing posted: the book's dates, and so every
    // period a report finds in them, are the same as with the adjustments.
    for (qsizetype i = 0; i < qsizetype(journal.size()); ++i) {
        if (journal.closing(i)) {
            journal.edit(i, [](JournalEntry& e) {
                e.debitAmount = QStringLiteral("0");
                e.creditAmount = QStringLiteral("0");
            });
        }
    }
    return kept;
}

bool LeavesOutClosingEntries(ReportKind kind) {
    switch (kind) {
        case ReportKind::IncomeStatement:
        case ReportKind::BalanceSheet:
        case ReportKind::TrialBalance:
            return true;
        case ReportKind::Ledger:
        case ReportKind::Journal:
        case ReportKind::AllLedgers:
        case ReportKind::MonthlyTrend:
        case ReportKind::TaxSummary:
        case ReportKind::TaxByAccount:
        case ReportKind::TaxReturn:
            return false;
    }
    return false;
}

QString WithoutClosingNote() {
    return QStringLiteral("※決算整理仕訳を除く");
}
