#include "journal/journal_undo.h"

#include <gtest/gtest.h>

namespace {

// A book whose changes are made as the windows make them, each recorded as a
// step; "save" gives every row without a serial the next one, as the history
// does.
struct Session {
    Book book;
    VoucherRegistry registry;
    JournalUndoStack stack;
    int nextSerial = 1;

    Session() {
        book.accounts = {Account{u"現金"_qs, u"資産"_qs, u"流動資産"_qs, QString(), u"111"_qs, {}},
                         Account{u"売上高"_qs, u"収益"_qs, u"売上高"_qs, QString(), u"811"_qs, {}}};
    }
    static JournalEntry Entry(const QString& description, const QString& amount) {
        return JournalEntry{u"2025/04/07"_qs, u"現金"_qs,  amount,           u"売上高"_qs,
                            amount,           description, u"20250407111"_qs};
    }
    qsizetype Find(const QString& description) const {
        for (size_t i = 0; i < book.journal.size(); ++i) {
            if (book.journal[i].description == description) {
                return qsizetype(i);
            }
        }
        return -1;
    }
    void Add(const QString& description) {
        JournalEntry e = Entry(description, u"100"_qs);
        e.voucher = registry.addRow(registry.takeNumber());
        book.insertEntry(e);
        stack.push(
            {DescribeEntryStep(u"追加"_qs, e), {}, {CaptureVoucher(book, registry, e.voucher)}});
    }
    void Delete(const QString& description) {
        const qsizetype i = Find(description);
        ASSERT_GE(i, 0);
        const int id = book.journal.voucher(i);
        UndoStep step{u"削除"_qs, {CaptureVoucher(book, registry, id)}, {}};
        book.journal.erase(book.journal.begin() + i);
        stack.push(std::move(step));
    }
    void Correct(const QString& description, const QString& amount) {
        const qsizetype i = Find(description);
        ASSERT_GE(i, 0);
        const int id = book.journal.voucher(i);
        UndoStep step{u"訂正"_qs, {CaptureVoucher(book, registry, id)}, {}};
        JournalEntry e = book.journal[size_t(i)];
        e.debitAmount = e.creditAmount = amount;
        book.journal.set(i, e);
        step.after = {CaptureVoucher(book, registry, id)};
        stack.push(std::move(step));
    }
    void Rename(const QString& from, const QString& to) {
        UndoStep step{u"勘定科目設定"_qs, {}, {}};
        step.accountsBefore = AccountTableState{book.accounts};
        for (Account& a : book.accounts) {
            if (a.name == from) {
                a.name = to;
            }
        }
        book.journal.renameAccount(from, to);
        step.accountsAfter = AccountTableState{book.accounts};
        step.renames = {{from, to}};
        stack.push(std::move(step));
    }
    void Save() {
        for (size_t i = 0; i < book.journal.size(); ++i) {
            if (book.journal.serial(qsizetype(i)) == 0) {
                book.journal.setSerial(qsizetype(i), nextSerial++);
            }
        }
        stack.bookSaved();
    }
    // "description amount #serial debit" for every row, in journal order.
    QStringList Rows() const {
        QStringList rows;
        for (size_t i = 0; i < book.journal.size(); ++i) {
            const JournalEntry e = book.journal[i];
            rows.push_back(e.description + u' ' + e.debitAmount + u" #"_qs +
                           QString::number(e.serial) + u' ' + e.debitAccount +
                           (registry.numberOf(e.voucher) > 0 ? QString() : u" (no voucher)"_qs));
        }
        return rows;
    }
};

struct Case {
    const char* what;
    // "add X", "del X", "fix X N", "rename", "save", "undo", "redo", "noredo" (nothing to redo)
    std::vector<const char*> steps;
    QStringList rows;
    const char16_t* undoText;  // what 元に戻す would take back next
};

TEST(JournalUndo, SequencesLeaveTheBookAsTheyShould) {
    const Case cases[] = {
        {"add, undo", {"add A", "undo"}, {}, u""},
        {"add, undo, redo",
         {"add A", "undo", "redo"},
         {u"A 100 #0 現金"_qs},
         u"追加 2025/04/07 現金 100"},
        {"a saved add undone and redone before the next save keeps its serial",
         {"add A", "save", "undo", "redo"},
         {u"A 100 #1 現金"_qs},
         u"追加 2025/04/07 現金 100"},
        {"a row whose removal was saved comes back as a new entry",
         {"add A", "save", "undo", "save", "redo"},
         {u"A 100 #0 現金"_qs},
         u"追加 2025/04/07 現金 100"},
        {"a deletion undone gives the row back with its serial",
         {"add A", "add B", "save", "del A", "undo"},
         {u"A 100 #1 現金"_qs, u"B 100 #2 現金"_qs},
         u"追加 2025/04/07 現金 100"},
        {"a correction undone and redone keeps the serial: the history sees corrections",
         {"add A", "save", "fix A 300", "save", "undo"},
         {u"A 100 #1 現金"_qs},
         u"追加 2025/04/07 現金 100"},
        {"redo of a correction",
         {"add A", "fix A 300", "undo", "redo"},
         {u"A 300 #0 現金"_qs},
         u"訂正"},
        {"a new change drops what could be redone",
         {"add A", "add B", "undo", "add C", "noredo"},
         {u"A 100 #0 現金"_qs, u"C 100 #0 現金"_qs},
         u"追加 2025/04/07 現金 100"},
        {"an account rename undone renames the rows back",
         {"add A", "rename", "undo"},
         {u"A 100 #0 現金"_qs},
         u"追加 2025/04/07 現金 100"},
        {"an account rename redone",
         {"add A", "rename", "undo", "redo"},
         {u"A 100 #0 現預金"_qs},
         u"勘定科目設定"},
        {"everything back to the start",
         {"add A", "fix A 5", "del A", "undo", "undo", "undo"},
         {},
         u""},
    };
    for (const Case& c : cases) {
        Session s;
        for (const char* step : c.steps) {
            const QStringList w = QString::fromUtf8(step).split(u' ');
            if (w[0] == u"add") {
                s.Add(w[1]);
            } else if (w[0] == u"del") {
                s.Delete(w[1]);
            } else if (w[0] == u"fix") {
                s.Correct(w[1], w[2]);
            } else if (w[0] == u"rename") {
                s.Rename(u"現金"_qs, u"現預金"_qs);
            } else if (w[0] == u"save") {
                s.Save();
            } else if (w[0] == u"undo") {
                EXPECT_TRUE(s.stack.undo(s.book, s.registry)) << c.what;
            } else if (w[0] == u"noredo") {
                EXPECT_FALSE(s.stack.redo(s.book, s.registry)) << c.what;
            } else if (w[0] == u"redo") {
                EXPECT_TRUE(s.stack.redo(s.book, s.registry)) << c.what;
            }
        }
        EXPECT_EQ(s.Rows(), c.rows) << c.what;
        EXPECT_EQ(s.stack.undoText(), QString::fromUtf16(c.undoText)) << c.what;
        const bool renamed = s.book.accounts[0].name == u"現預金";
        EXPECT_EQ(renamed, !c.rows.isEmpty() && c.rows.back().endsWith(u"現預金")) << c.what;
    }
}

TEST(JournalUndo, NothingToUndoOrRedoChangesNothing) {
    Session s;
    EXPECT_FALSE(s.stack.undo(s.book, s.registry));
    EXPECT_FALSE(s.stack.redo(s.book, s.registry));
    s.Add(u"A"_qs);
    s.stack.clear();  // another book
    EXPECT_FALSE(s.stack.canUndo());
    EXPECT_EQ(s.book.journal.size(), 1u);
}

// Many rows taken out and put back in one step (a statement imported among
// rows of the same days, equal keys included): undo gives the book before it,
// redo the book after it, row for row in the same order, voucher by voucher.
TEST(JournalUndo, AStepOfManyRowsGoesAndComesBackInPlace) {
    Session s;
    const auto row = [](int day, const QString& description) {
        JournalEntry e = Session::Entry(description, QString::number(day * 100));
        e.date = u"2025/04/%1"_qs.arg(day, 2, 10, QChar(u'0'));
        e.priorityKey = u"202504%1111"_qs.arg(day, 2, 10, QChar(u'0'));
        return e;
    };
    for (int day : {1, 3, 3, 5, 8}) {
        JournalEntry e = row(day, u"前から%1"_qs.arg(day));
        e.voucher = s.registry.addRow(s.registry.takeNumber());
        s.book.insertEntry(e);
    }
    const std::vector<JournalEntry> before(s.book.journal);
    std::vector<int> ids;
    for (int day : {9, 1, 3, 3, 2, 8, 1}) {  // after equal keys, in this order
        JournalEntry e = row(day, u"取込%1-%2"_qs.arg(day).arg(ids.size()));
        e.voucher = s.registry.addRow(s.registry.takeNumber());
        ids.push_back(e.voucher);
        s.book.insertEntry(e);
    }
    const std::vector<JournalEntry> after(s.book.journal);
    s.stack.push({u"取込"_qs, {}, CaptureVouchers(s.book, s.registry, ids)});
    const auto numbers = [&s] {
        std::vector<int> out;
        for (qsizetype i = 0; i < qsizetype(s.book.journal.size()); ++i) {
            out.push_back(s.registry.numberOf(s.book.journal.voucher(i)));
        }
        return out;
    };
    const std::vector<int> numbersAfter = numbers();

    ASSERT_TRUE(s.stack.undo(s.book, s.registry));
    EXPECT_EQ(std::vector<JournalEntry>(s.book.journal), before);
    ASSERT_TRUE(s.stack.redo(s.book, s.registry));
    EXPECT_EQ(std::vector<JournalEntry>(s.book.journal), after);
    EXPECT_EQ(numbers(), numbersAfter);
    ASSERT_TRUE(s.stack.undo(s.book, s.registry));
    EXPECT_EQ(std::vector<JournalEntry>(s.book.journal), before);
}

}  // namespace
