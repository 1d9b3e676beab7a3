#pragma once

#include <QDateTime>
#include <QString>

#include "book/book.h"
#include "book/book_backups.h"
#include "book/late_entry_setting.h"
#include "companion/closing_marks.h"
#include "companion/companion_store.h"
#include "companion/history_store.h"
#include "companion/tax_records.h"
#include "companion/voucher_records.h"

class BookLock;

// The book file and its companion opened and saved as one unit, the same way
// for the window and for the command line: what is read, written, kept and
// locked, and in which order. These routines ask nothing and show nothing;
// each returns what happened with every cause, and the caller asks and tells
// (the texts below are the ones both callers show).

struct BookOpenOutcome {
    enum class Status { Opened, Missing, Unreadable };
    Status status = Status::Unreadable;
    QString detail;  // what is wrong with the file, when not Opened
    Book book;       // the whole book when Opened
    HistoryState history;
    HistoryOpenResult companion;  // what the companion gave, and what is wrong with it
    // Every row's voucher and 伝票番号, and what the companion could not give of them.
    BookVouchers vouchers;
    VoucherLoadResult voucherLoad;
    // The 税区分 of accounts and entries, and the tax settings.
    BookTaxRecords tax;
    TaxRecordsResult taxLoad;
    // Which rows are marked 決算整理 (the rows carry the mark).
    ClosingMarksState closing;
    ClosingMarksResult closingLoad;
    // A save over the book itself that was cut off left the book maybe half
    // new: the copy of the book from before it, else empty.
    QString interruptedCopy;
};

// Removes temporaries that crashed saves left beside the book, looks for a
// cut-off in-place save, reads the book and gives its entries their serials
// from the companion. The lock is the caller's: it may have to ask first.
// `progress` hears how far the companion's work has come, for a window to
// show when it takes long (a first open that starts a large history).
BookOpenOutcome OpenBookUnit(const QString& path, const QDateTime& now,
                             const QString& backupFolder = {},
                             const HistoryProgress& progress = {});

// What a save needs from the settings.
struct BookSaveSettings {
    int keepBackups = kDefaultBackupCount;
    int lateEntryDays = kDefaultLateEntryDays;
    QString backupFolder;  // empty: BackupFolder()
    QDateTime now;
    HistoryProgress progress;  // how far the history's record has come; may be empty
};
BookSaveSettings SaveSettingsFrom(const QString& iniPath, const QDateTime& now);

struct BookSaveOutcome {
    enum class Status { Saved, TooManyAccounts, Failed };
    Status status = Status::Failed;
    QString detail;  // why the book was not saved
    QString path;    // the file written (links resolved)
    bool inPlace = false;
    QString backup;  // the backup kept of the book as it was, if any
    // Saved anyway: why the companion holds nothing of this save, and why no
    // backup could be kept. Empty when nothing went wrong there.
    QString companionProblem;
    CompanionProblem companionCause = CompanionProblem::None;
    QString backupProblem;
    QString voucherProblem;  // the vouchers were not written (the history was)
    QString taxProblem;      // the 税区分 were not written (the history was)
    QString closingProblem;  // the 決算整理 marks were not written (the history was)
};

// Saves the book to `path`: the companion's state before the save copied for
// the backup, this save's changes recorded in the companion, the book written
// (renamed over the old one, or in place), the old pair kept as a backup and
// the lock moved to the saved file. The companion never stops the book from
// being saved: when it cannot be written, the book is saved without it and
// companionProblem says why. The vouchers (which rows form one, their lines
// and 伝票番号) are written once the book is, by the serials the history gave,
// and so are the 税区分 (`tax`; null leaves them as the companion holds them)
// and the rows' 決算整理 marks (`closing`; null leaves them likewise).
BookSaveOutcome SaveBookUnit(Book& book, HistoryState& history, BookLock& lock, const QString& path,
                             const BookSaveSettings& settings, BookVouchers* vouchers = nullptr,
                             const BookTaxRecords* tax = nullptr,
                             ClosingMarksState* closing = nullptr);

// The message for a book that was saved while its companion or backup was
// not written: what is wrong, that the book is saved, what is missing.
// Empty when the save had no such problem.
QString SavedWithProblemsMessage(const BookSaveOutcome& outcome);

// The message for a book that could not be opened, with its cause.
QString OpenFailedMessage(const BookOpenOutcome& outcome);
// The message that tells of a cut-off save over the book.
QString InterruptedSaveMessage(const QString& copy);

// Puts a backup back (book and companion) into a folder of this process's
// own under the backup folder; `book` receives the book's path there. Empty
// on success, else why.
// A companion that cannot be put back (its newer backup is gone, its copy is
// damaged) leaves the book restored alone, and `companionProblem` says why.
QString RestoreBackupUnit(const BookBackup& backup, QString* book, QString* companionProblem,
                          const QString& backupFolder = {});
