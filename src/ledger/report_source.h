#pragma once

#include <QString>
#include <QtGlobal>

#include "book/book.h"
#include "ledger/report_request.h"

// What a report was computed from, kept beside the report a window shows, so
// that an output made later can tell whether the book still gives the same
// report, and which account a ledger was of.
struct ReportSource {
    quint64 bookStamp = 0;  // BookStamp when the report was computed
    // A ledger's account by what it is, not by its name: its place in the
    // account table and its code.
    qsizetype accountIndex = -1;
    QString accountCode;
};

// A fingerprint of everything a report reads: the company's texts, every
// account and every journal row (not the numbers the history gives the rows,
// which a save changes and no report shows). Equal books give equal stamps; a
// change anywhere changes it, as far as a 64-bit hash can tell.
quint64 BookStamp(const Book& book);

ReportSource SourceOf(const Book& book, const ReportRequest& request);

// Where a report shown before the book changed is to be output from now.
struct FollowedReport {
    ReportRequest request;  // the request, its ledger's account under today's name
    QString renamedFrom;    // the ledger account's old name, when it was renamed
    QString refusal;        // not empty: the report cannot be output again
};

// A ledger follows its account through a rename: the account with the code it
// had (one only), or else at its place with its name still. When neither
// finds it, the refusal names the account and says why. Other kinds are
// followed as they are.
FollowedReport FollowReport(const Book& book, const ReportRequest& request,
                            const ReportSource& source);
