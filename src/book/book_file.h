#pragma once

#include <QString>

#include "book/book.h"

// The book file: 252-byte records in code page 932. Record 1 is the header,
// accounts start at record 11, the journal at record 1001. These two routines
// move a whole book between memory and a file; they ask nothing and show
// nothing (the windows do that), so scripts and tests use them directly.

namespace book_file {
constexpr int kRecordSize = 252;
constexpr int kFirstAccountRecord = 11;
constexpr int kFirstJournalRecord = 1001;  // entry n (from 1) is record 1000 + n

struct Field {
    int offset;
    int width;
};
constexpr Field kF1{0, 11};
constexpr Field kF2{11, 30};
constexpr Field kF3{41, 20};
constexpr Field kF4{61, 30};
constexpr Field kF5{91, 20};
constexpr Field kF6{111, 30};
constexpr Field kF7{141, 11};
constexpr Field kF8{152, 100};
}  // namespace book_file

enum class BookReadStatus { Ok, Missing, Unreadable };
struct BookReadResult {
    BookReadStatus status = BookReadStatus::Unreadable;
    Book book;                  // the whole book when Ok; a fresh empty book otherwise
    qint64 accountRecords = 0;  // the header's account count (0 loads as the placeholder)
    // What is wrong and where (for example the record number), in words the
    // user reads under "ファイルを開けませんでした。".
    QString detail;
};

// Reads the whole file into a new Book. Nothing is trusted: counts that are not
// numbers, negative, larger than the file or above 990 accounts, a file shorter
// than its counts, an opening balance that is no number and bytes that are not
// code page 932 all give Unreadable, and so do journal records of nothing but
// zero bytes (holes of a sparse or zero-filled file). The file is read with
// ordinary reads, so one that shrinks while it is read is reported, not
// crashed on. An account count of 0 gives the placeholder
// account (the table is never empty). Journal texts are taken as they are; a bad
// date or amount in a row is for the computations to report.
BookReadResult ReadBookFile(const QString& path);

enum class BookWriteStatus { Ok, TooManyAccounts, Failed };
struct BookWriteResult {
    BookWriteStatus status = BookWriteStatus::Failed;
    QString detail;
    bool inPlace = false;   // written over the old file rather than renamed over it
    QString backup;         // the backup of the old file that was kept, if any
    QString backupProblem;  // why no backup could be kept (the book is saved)
};

struct BookSaveOptions {
    // How many copies of earlier versions of a book are kept; 0 keeps none.
    int keepBackups = 0;
    // Where they are kept; empty: BackupFolder().
    QString backupFolder;
    // A copy of the companion file as it was before this save (made for the
    // backup and removed by the save), kept in the backup with the book.
    QString companionCopy;
    // The companion as this save left it, when it was written: the backup
    // keeps the copy as the blocks that differ from it (see MakeBackup).
    QString companionNow;
    // Keep the old book uncompressed, by the cheapest step there is (the old
    // file itself renamed into the backup folder), and leave the compression
    // and the trim to the caller (CompressBackupsLater); companionNow is then
    // not used.
    bool compressLater = false;
};

// Writes the book to `path`. The new file is written completely beside the old
// one, flushed to disk and renamed over it, so a failure at any point leaves the
// old file as it was. Bytes of the old file that the book does not overwrite
// (records 2-10, unused account records, records past the journal) are kept, so
// the file ends up exactly as if its records had been overwritten in place. The
// old file's permissions, owner and group are kept; a file that cannot be
// written is refused.
//
// Where a rename would lose the owner or group, break hard links or is not
// allowed in the folder, the book is written in place: first a complete copy of
// the old file goes to the backup folder, flushed; then the new records go over
// the old; a failure puts the old contents back from that copy.
//
// Once the new book is in place, the old one (with options.companionCopy) is
// kept as a compressed backup when options.keepBackups is above 0, and the
// oldest backups of that book beyond that number are removed. No name of the
// book is made in the backup folder before that, and names of it found there
// (left by earlier versions) are not taken for the user's hard links.
BookWriteResult WriteBookFile(const Book& book, const QString& path,
                              const BookSaveOptions& options = {});
