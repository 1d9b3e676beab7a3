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
    // From the end, a run of marked rows at a time: the adjustments are few
    // and mostly together, so the rows after them move a few times only.
    qsizetype i = qsizetype(journal.size());
    while (i > 0) {
        if (!journal.closing(i - 1)) {
            --i;
            continue;
        }
        qsizetype first = i - 1;
        while (first > 0 && journal.closing(first - 1)) {
            --first;
        }
        journal.erase(first, i - first);
        i = first;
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
            return false;
    }
    return false;
}

QString WithoutClosingNote() {
    return QStringLiteral("※決算整理仕訳を除く");
}
