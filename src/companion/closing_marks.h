#pragma once

#include <QDateTime>
#include <QString>
#include <set>
#include <vector>

#include "book/book.h"
#include "companion/companion_store.h"

// The 決算整理 module of the companion file: which entries (by permanent
// serial) are marked as year-end adjustments, and every change of a mark with
// the save that made it. The book file has no room for the mark, and every
// figure stands without it: a book whose marks cannot be read opens with no
// entry marked, and the user is told.

// What the companion held as of the last load or save: the marked serials,
// so that a save records only marks that changed.
struct ClosingMarksState {
    std::set<int> saved;
    // The marks could not be read when the book was opened: writing now
    // would put this session's marks over ones that may still be there, so
    // nothing is written until the book is opened again.
    bool unreadable = false;
};

struct ClosingMarksResult {
    bool ok = true;
    CompanionProblem problem = CompanionProblem::None;
    int changed = 0;  // marks set or taken away by a save
    // Marks are kept but the rows have no serials to match them by.
    bool unmatched = false;
    QString message;  // for the user; empty when there is nothing to tell
};

// Marks the rows of `book` whose serials the companion beside `bookPath`
// holds as 決算整理, and no other row. No companion, or one without this
// module, marks nothing and tells nothing. Reads only; never fails the open:
// what it could not read is in the result, and every row is then unmarked.
ClosingMarksResult LoadClosingMarks(const QString& bookPath, Book& book, ClosingMarksState& state);

// The same for a reader that writes nothing (torivo-report): the rows take
// the serials the history last saved, and a book changed since (by another
// program) cannot be matched to its marks; then every row is unmarked and the
// message says why.
ClosingMarksResult ReadClosingMarksBeside(const QString& bookPath, Book& book);

// Writes the marks of `book`'s rows into the companion beside `bookPath`, in
// one transaction, after the history recorded this save (rows without a
// serial are left out, as the history left them). A row whose mark differs
// from `state` gets a change record under the history's latest save. Refused
// (with the message) while `state` is unreadable.
ClosingMarksResult SaveClosingMarks(const QString& bookPath, const Book& book,
                                    ClosingMarksState& state, const QDateTime& now);

// One recorded change of a mark, with the entry's texts when it was made.
struct ClosingMarkChange {
    qint64 saveId = 0;
    int serial = 0;
    bool marked = false;
    QDateTime time;
    JournalEntry entry;
    QString user;  // who saved ("user@host"), as the history has it
};
// Every recorded change, in the order recorded. Reads only; empty without a
// companion or this module. False when the records cannot be read.
bool ReadClosingMarkChanges(CompanionStore& db, std::vector<ClosingMarkChange>* changes);

// The module's schema, for the store's migrations.
const CompanionModule& ClosingModule();
