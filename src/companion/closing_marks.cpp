#include "companion/closing_marks.h"

#include <QFileInfo>
#include <exception>

#include "companion/history_records.h"
#include "companion/history_store.h"

namespace {

const std::vector<const char*> kTablesV1 = {
    "CREATE TABLE closing_mark (serial INTEGER PRIMARY KEY)",
    "CREATE TABLE closing_change (id INTEGER PRIMARY KEY, save_id INTEGER NOT NULL,"
    " serial INTEGER NOT NULL, marked INTEGER NOT NULL, time TEXT NOT NULL,"
    " date TEXT, debit_account TEXT, debit_amount TEXT, credit_account TEXT,"
    " credit_amount TEXT, description TEXT, priority_key TEXT)",
};

const QString kNotRead = QStringLiteral(
    "決算整理の印を読めませんでした。すべての仕訳を決算整理でないものとして表示します"
    "（金額はすべて帳簿のとおりです）。");
const QString kNotWritten = QStringLiteral("この保存の決算整理の印は書き込まれていません。");

ClosingMarksResult Failed(const QString& what, CompanionProblem problem) {
    ClosingMarksResult result;
    result.ok = false;
    result.problem = problem == CompanionProblem::None ? CompanionProblem::Other : problem;
    result.message = what + CompanionProblemText(result.problem);
    return result;
}

bool ReadMarked(CompanionStore& db, std::set<int>* marked) {
    CompanionStatement q = db.prepare("SELECT serial FROM closing_mark");
    while (q.next()) {
        const qint64 serial = q.int64(0);
        if (serial > 0 && serial <= (qint64(1) << 31) - 1) {
            marked->insert(int(serial));
        }
    }
    return !q.failed();
}

QString TimeText(const QDateTime& now) {
    return now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODate);
}

bool WriteMarks(CompanionStore& db, const Book& book, const std::set<int>& saved,
                const QDateTime& now, std::set<int>* marked, int* changed) {
    // The history recorded this save just before: its changes go under it.
    qint64 saveId = 0;
    {
        CompanionStatement last = db.prepare("SELECT max(id) FROM saves");
        if (last.next() && !last.isNull(0)) {
            saveId = last.int64(0);
        }
        if (last.failed()) {
            return false;
        }
    }
    if (!db.exec("DELETE FROM closing_mark")) {
        return false;
    }
    CompanionStatement mark = db.prepare("INSERT INTO closing_mark (serial) VALUES (?)");
    CompanionStatement change = db.prepare(
        "INSERT INTO closing_change (save_id, serial, marked, time, date, debit_account,"
        " debit_amount, credit_account, credit_amount, description, priority_key)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const QString time = TimeText(now);
    const Journal& journal = book.journal;
    for (qsizetype i = 0; i < qsizetype(journal.size()); ++i) {
        const int serial = journal.serial(i);
        if (serial <= 0) {
            continue;
        }
        const bool isMarked = journal.closing(i);
        if (isMarked) {
            marked->insert(serial);
            mark.reset();
            mark.bind(1, qint64(serial));
            if (!mark.run()) {
                return false;
            }
        }
        // A row added unmarked is no change of a mark; one added marked is.
        if (isMarked == saved.contains(serial)) {
            continue;
        }
        const JournalEntry e = journal.entry(i);
        change.reset();
        change.bind(1, saveId);
        change.bind(2, qint64(serial));
        change.bind(3, qint64(isMarked ? 1 : 0));
        change.bind(4, time);
        for (int f = 0; f < 7; ++f) {
            change.bind(5 + f, history_db::Field(e, f));
        }
        if (!change.run()) {
            return false;
        }
        ++*changed;
    }
    return true;
}

}  // namespace

ClosingMarksResult LoadClosingMarks(const QString& bookPath, Book& book, ClosingMarksState& state) {
    state = ClosingMarksState{};
    for (qsizetype i = 0; i < qsizetype(book.journal.size()); ++i) {
        book.journal.setClosing(i, false);
    }
    const QString path = CompanionPathFor(bookPath);
    if (bookPath.isEmpty() || !QFileInfo(path).isFile()) {
        return {};
    }
    std::set<int> marked;
    try {
        CompanionStore db(path, CompanionStore::Access::Read);
        const int version = db.ok() ? db.moduleVersion(ClosingModule().name) : 0;
        if (!db.ok() || version > ClosingModule().version()) {
            state.unreadable = true;
            return Failed(kNotRead, db.ok() ? CompanionProblem::NewerVersion : db.problem());
        }
        if (version > 0 && !ReadMarked(db, &marked)) {
            state.unreadable = true;
            return Failed(kNotRead, db.problem());
        }
    } catch (const std::exception&) {
        state.unreadable = true;
        return Failed(kNotRead, CompanionProblem::Damaged);
    }
    bool anySerial = false;
    for (qsizetype i = 0; i < qsizetype(book.journal.size()); ++i) {
        const int serial = book.journal.serial(i);
        anySerial = anySerial || serial > 0;
        if (serial > 0 && marked.contains(serial)) {
            book.journal.setClosing(i, true);
        }
    }
    // Rows the history gave no serials (it could not be read) cannot be
    // matched to their marks; a save would drop every mark kept.
    if (!marked.empty() && !anySerial && !book.journal.empty()) {
        state.unreadable = true;
        ClosingMarksResult result;
        result.ok = false;
        result.problem = CompanionProblem::Other;
        result.unmatched = true;
        result.message = QStringLiteral(
            "訂正・削除履歴を読めなかったため、決算整理の印を仕訳に当てられません。"
            "すべての仕訳を決算整理でないものとして表示します（金額はすべて帳簿のとおりです）。");
        return result;
    }
    state.saved = std::move(marked);
    return {};
}

ClosingMarksResult ReadClosingMarksBeside(const QString& bookPath, Book& book) {
    Journal& journal = book.journal;
    const std::vector<int> serials = SavedSerials(bookPath, book);
    if (serials.size() == journal.size()) {
        for (qsizetype i = 0; i < qsizetype(journal.size()); ++i) {
            journal.setSerial(i, serials[size_t(i)]);
        }
    }
    ClosingMarksState state;
    ClosingMarksResult result = LoadClosingMarks(bookPath, book, state);
    if (result.unmatched && serials.size() != journal.size()) {
        result.message = QStringLiteral(
            "帳簿が最後の保存のあとで変更されているため、決算整理の印を仕訳に当てられません。"
            "すべての仕訳を決算整理でないものとして扱います。");
    }
    return result;
}

ClosingMarksResult SaveClosingMarks(const QString& bookPath, const Book& book,
                                    ClosingMarksState& state, const QDateTime& now) {
    if (state.unreadable) {
        return Failed(kNotWritten, CompanionProblem::Other);
    }
    const QString path = CompanionPathFor(bookPath);
    try {
        CompanionStore db(path, CompanionStore::Access::Write, bookPath);
        if (!db.ok() || !db.begin() || !db.migrate(ClosingModule())) {
            return Failed(kNotWritten, db.problem());
        }
        std::set<int> marked;
        int changed = 0;
        if (!WriteMarks(db, book, state.saved, now, &marked, &changed) || !db.commit()) {
            const CompanionProblem problem = db.problem();
            db.rollback();
            return Failed(kNotWritten, problem);
        }
        state.saved = std::move(marked);
        ClosingMarksResult result;
        result.changed = changed;
        return result;
    } catch (const std::exception&) {
        return Failed(kNotWritten, CompanionProblem::Damaged);
    }
}

bool ReadClosingMarkChanges(CompanionStore& db, std::vector<ClosingMarkChange>* changes) {
    const int version = db.moduleVersion(ClosingModule().name);
    if (!db.ok() || version > ClosingModule().version()) {
        return false;
    }
    if (version == 0) {
        return true;
    }
    CompanionStatement q = db.prepare(
        "SELECT c.save_id, c.serial, c.marked, c.time, c.date, c.debit_account,"
        " c.debit_amount, c.credit_account, c.credit_amount, c.description, c.priority_key,"
        " s.user, s.host FROM closing_change c LEFT JOIN saves s ON s.id = c.save_id"
        " ORDER BY c.id");
    while (q.next()) {
        ClosingMarkChange c;
        c.saveId = q.int64(0);
        c.serial = int(q.int64(1));
        c.marked = q.int64(2) != 0;
        c.time = QDateTime::fromString(q.text(3), Qt::ISODate);
        for (int f = 0; f < 7; ++f) {
            history_db::Field(c.entry, f) = q.text(4 + f);
        }
        if (!q.isNull(11)) {
            const QString host = q.text(12);
            c.user = host.isEmpty() ? q.text(11) : q.text(11) + u'@' + host;
        }
        changes->push_back(std::move(c));
    }
    return !q.failed();
}

const CompanionModule& ClosingModule() {
    static const CompanionModule module{"closing", {{kTablesV1, nullptr}}};
    return module;
}
