/*
 * Finds and reads the book that a report is compared with, then adds the comparison to a finished
 * report. The path comes from the caller or from the link in the book's companion, and only a
 * linked path is checked against its fingerprint. Problems that leave nothing to compare with
 * become a refusal with a message; the others collect in the warning while the book is still
 * returned.
 */
#include "companion/previous_year_report.h"

#include <QDir>
#include <QFileInfo>

#include "book/book_file.h"
#include "companion/closing_marks.h"
#include "companion/previous_book_link.h"
#include "ledger/report_catalogue.h"
#include "ledger/report_comparison.h"

PreviousBookOpen OpenPreviousBook(const QString& bookPath, const QString& chosenPath) {
    PreviousBookOpen result;
    result.path = chosenPath;
    if (result.path.isEmpty()) {
        // The message tells a failed load from a book that has no link: both leave `link` empty,
        // but they lead to different refusals.
        const PreviousBookLinkLoad load = LoadPreviousBookLink(bookPath);
        if (!load.message.isEmpty()) {
            result.refusal = PreviousBookOpen::Refusal::Unreadable;
            result.message = load.message;
            return result;
        }
        if (!load.link) {
            result.refusal = PreviousBookOpen::Refusal::NotRemembered;
            result.message = QStringLiteral(
                "この帳簿には前期の帳簿が記録されていません。前期の帳簿を指定してください。");
            return result;
        }
        result.path = load.link->path;
        PreviousBookState state = CheckPreviousBook(*load.link);
        // Both years moved together: the old book under its name beside this
        // one, byte for byte the remembered file, is the same book.
        if (state == PreviousBookState::Missing) {
            // Only the path of the copy changes, so size and hash are still tested against the
            // remembered ones. With a remembered /a/2023.dat and this book at /b/2024.dat, the
            // file tried is /b/2023.dat; a file there with other content is not taken.
            PreviousBookLink beside = *load.link;
            beside.path =
                QFileInfo(bookPath).absoluteDir().filePath(QFileInfo(load.link->path).fileName());
            if (CheckPreviousBook(beside) == PreviousBookState::Same) {
                result.path = beside.path;
                state = PreviousBookState::Same;
            }
        }
        // `result.path` still holds the remembered path here, because it is replaced only when the
        // neighbouring file proved the same.
        if (state == PreviousBookState::Missing) {
            result.refusal = PreviousBookOpen::Refusal::Missing;
            result.message = PreviousBookStateText(state, result.path);
            return result;
        }
        // Same gives an empty text, so a warning is set only for Changed, and the changed book is
        // read all the same.
        result.warning = PreviousBookStateText(state, result.path);
    }
    BookReadResult read = ReadBookFile(result.path);
    if (read.status != BookReadStatus::Ok) {
        result.refusal = read.status == BookReadStatus::Missing
                             ? PreviousBookOpen::Refusal::Missing
                             : PreviousBookOpen::Refusal::Unreadable;
        result.message = QStringLiteral("前期の帳簿を開けませんでした: ") + result.path;
        if (!read.detail.isEmpty()) {
            result.message += u'\n' + read.detail;
        }
        return result;
    }
    result.book = std::move(read.book);
    // Its 決算整理 marks, so that a comparison without them leaves out last
    // year's adjustments too, and its trend shows them apart.
    const ClosingMarksResult marks = ReadClosingMarksBeside(result.path, *result.book);
    // Unreadable marks do not refuse the book. Their message goes on a line of its own after a
    // warning about a changed file, if there is one.
    if (!marks.message.isEmpty()) {
        result.warning += (result.warning.isEmpty() ? QString() : QStringLiteral("\n")) +
                          QStringLiteral("前期の帳簿: ") + marks.message;
    }
    return result;
}

bool AddRequestedExtras(const Book& current, const ReportRequest& request, const Book* previous,
                        ReportTable* table, LedgerError* error) {
    const ReportExtras& extras = request.extras;
    ReportTable previousTable;
    const bool comparing = extras.previousYear || extras.sameMonth;
    // Last year's report is computed only for the two comparing extras. Otherwise `previousTable`
    // stays empty, though its address is still passed on when there is a previous book.
    if (comparing && previous != nullptr) {
        // A separate error object, so that the text reaching the user can be prefixed to show that
        // it was last year's report that failed.
        LedgerError previousError;
        if (!ComputeReport(*previous, PreviousYearRequest(request), &previousTable, {},
                           &previousError)) {
            *error = LedgerError::Refused(QStringLiteral("前期: ") + previousError.message());
            return false;
        }
    }
    const AccountMatch match = previous ? MatchAccounts(current, *previous) : AccountMatch{};
    return AddReportExtras(request.kind, extras, current, previous,
                           previous ? &previousTable : nullptr, match, table, error);
}
