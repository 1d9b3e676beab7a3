#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

// torivo-book: writes a book from scripts through the very save path of the
// window (lock, companion, history and serials, backups), with the window's
// checks and messages. Commands:
//   add BOOK --date D --debit A --credit B --amount N [--desc T]
//   voucher BOOK FILE   (vouchers from a CSV or TSV of lines, as the 振替伝票
//                        window posts them)
//   accounts BOOK   (the chart of accounts with its classes, TSV)
//   new BOOK --chart NAME --company TEXT [--period TEXT] [--year TEXT]
//   carry-over OLD NEW   (book_cli_year.h)
// Exit codes: 0 done; 1 the book cannot be read or written, is held by another
// program, or the entry was refused; 2 wrong arguments.

inline constexpr char kBookCliPrefix[] = "torivo-book: ";

// `iniPath`: the settings file whose backup count and late-entry days the
// save follows, as the window's do.
int RunBookCli(const QStringList& args, QTextStream& out, QTextStream& err, const QString& iniPath);
