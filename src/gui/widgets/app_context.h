#pragma once

#include <optional>

#include "book/app_state.h"
#include "book/book.h"
#include "book/book_lock.h"
#include "companion/closing_marks.h"
#include "companion/history_store.h"
#include "companion/previous_book_link.h"
#include "companion/tax_records.h"
#include "companion/voucher_records.h"
#include "journal/journal_undo.h"
#include "ledger/report_request.h"

class CommonDialog;
class Prompts;
class QPrinter;

// Everything that lives for the whole run, in one object that every window gets
// by reference. Windows read and change these members directly and keep no
// copies of them.
//
// - book: the one book in memory (the account table is never empty).
// - state: AppState (settings path, caption, FilePath, Henkou, extension).
// - options: the nine OptionFlags; filled at start-up, changed by Form5.
// - currentRequest / lastRequest: the report window's two request records.
// - history: what the history beside the book file last saved (serials and
//   fingerprints); replaced by every load, brought up to date by every save.
// - vouchers: the voucher (and 伝票番号) of every journal row, and what the
//   companion last held of them; replaced by every load, written by every save.
// - undo: what 元に戻す and やり直し can take back and put in again since the
//   book was opened; every window that changes the book pushes its steps.
// - tax: the 税区分 of accounts and entries and the tax settings, from the
//   companion; replaced by every load, written by every save.
// - carriedFrom: the old book of a carry-over not saved yet, which the first
//   save remembers in the companion; cleared by every load and new book.
// - prompts: every message box and dialog goes through it.
// - dialog: the main window's shared file and printer dialog CommonDialog1.
// - printer: the program's printer; printer set-up changes it, printing uses it.
// - bookLock: held on the file of the open book, so another program is warned.
struct AppContext {
    AppContext(Prompts& prompts_, CommonDialog& dialog_, QPrinter& printer_)
        : prompts(prompts_), dialog(dialog_), printer(printer_) {}
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    Book book;
    AppState state;
    OptionFlags options;
    ReportRequest currentRequest;
    ReportRequest lastRequest;
    BookLock bookLock;
    HistoryState history;
    BookVouchers vouchers;
    JournalUndoStack undo;
    BookTaxRecords tax;
    std::optional<PreviousBookLink> carriedFrom;
    ClosingMarksState closing;

    Prompts& prompts;
    CommonDialog& dialog;
    QPrinter& printer;
};
