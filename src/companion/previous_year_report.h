#pragma once

#include <QString>
#include <optional>

#include "book/book.h"
#include "ledger/ledger_error.h"
#include "ledger/report_request.h"
#include "ledger/report_table.h"

// The old book a report is compared with, opened only to be read: its lock is
// not taken and its companion not written, so that another program may have
// it open, and the same for the window and the command line.
struct PreviousBookOpen {
    enum class Refusal { None, NotRemembered, Missing, Unreadable };
    std::optional<Book> book;
    QString path;
    QString warning;  // told, and compared all the same: changed since it was remembered
    Refusal refusal = Refusal::None;
    QString message;  // why there is nothing to compare with
};

// `chosenPath`, or (empty) the book `bookPath` was carried over from, as its
// companion remembers it.
PreviousBookOpen OpenPreviousBook(const QString& bookPath, const QString& chosenPath);

// The report of `request` with its extras: last year's same report (the
// request one year back) from `previous`, which may be null when no extra
// needs it. False with *error when either report cannot be made.
bool AddRequestedExtras(const Book& current, const ReportRequest& request, const Book* previous,
                        ReportTable* table, LedgerError* error);
