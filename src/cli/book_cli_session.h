#pragma once

#include <QString>
#include <QTextStream>

#include "book/book_lock.h"
#include "cli/report_cli.h"
#include "companion/book_unit.h"

// What every torivo-book command that writes shares: the exit codes, how a
// message is told, and the book opened and saved as the window does it.

enum BookCliExit : int {
    kOk = 0,
    kRefused = 1,  // the book cannot be read or written, is held, or the entry was refused
    kUsage = 2,
    kLinesLeft = 3,  // an import wrote what it could place and left lines it could not
};

// Every line of `message`, each after the program's name.
void Tell(QTextStream& err, const QString& message);

// The book and its companion, opened as the window opens them, with the lock
// held: a book another program holds is refused, not opened anyway.
struct OpenedBook {
    BookLock lock;
    BookOpenOutcome unit;
};

// False, with the reason told, when `path` is no book (a folder, nothing).
bool IsBookName(const QString& path, QTextStream& err);
// Opens the book for writing; false, with the reason told, when it cannot be.
bool OpenForWriting(const QString& path, QTextStream& err, OpenedBook* opened);
// Saves the changed book through the window's save path; kOk or kRefused.
int SaveOpened(OpenedBook& opened, const QString& path, QTextStream& err, const QString& iniPath);
// What a save through that path is told as, the same for every command that
// writes: a refusal's cause, or what the companion or the backup could not
// hold of a book that was saved. kOk or kRefused.
int TellSaveOutcome(const BookSaveOutcome& saved, QTextStream& err);

// torivo-book import (book_cli_import.cpp).
int RunBookImport(CliArgs& args, QTextStream& out, QTextStream& err, const QString& iniPath);
