#include "ledger/journal_listing_as_entered.h"

#include <gtest/gtest.h>
#include <map>

#include "book/amount_text.h"
#include "journal/voucher_posting.h"
#include "ledger/journal_listing.h"
#include "ledger/ledger_test_support.h"

namespace {

using ledger_test::BookBuilder;
using ledger_test::Rows;
using Lines = std::vector<std::string>;

VoucherLine Line(const char16_t* debit, const char16_t* debitAmount, const char16_t* credit,
                 const char16_t* creditAmount, const char16_t* description) {
    return VoucherLine{QString::fromUtf16(debit), QString::fromUtf16(debitAmount),
                       QString::fromUtf16(credit), QString::fromUtf16(creditAmount),
                       QString::fromUtf16(description)};
}

// A chart, two entries of one row each around the voucher's day, and the
// voucher of the case posted as the window posts it.
struct Fixture {
    Book book;
    VoucherRegistry registry;
    VoucherPosting posted;

    explicit Fixture(const std::vector<VoucherLine>& lines) {
        BookBuilder b;
        b.account(u"現金"_qs, u"資産"_qs, u"流動資産"_qs, QString(), 0, u"111"_qs)
            .account(u"普通預金"_qs, u"資産"_qs, u"流動資産"_qs, QString(), 0, u"112"_qs)
            .account(u"売掛金"_qs, u"資産"_qs, u"流動資産"_qs, QString(), 0, u"113"_qs)
            .account(u"預り金"_qs, u"負債"_qs, u"流動負債"_qs, QString(), 0, u"215"_qs)
            .account(u"売上高"_qs, u"収益"_qs, u"売上高"_qs, QString(), 0, u"811"_qs)
            .account(u"仕入高"_qs, u"費用"_qs, u"売上原価"_qs, QString(), 0, u"711"_qs)
            .account(u"給料手当"_qs, u"費用"_qs, u"販売費及び一般管理費"_qs, QString(), 0,
                     u"741"_qs)
            .account(u"支払手数料"_qs, u"費用"_qs, u"販売費及び一般管理費"_qs, QString(), 0,
                     u"760"_qs);
        book = std::move(b.book);
        book.insertEntry(JournalEntry{u"2025/04/01"_qs, u"売掛金"_qs, u"100,000"_qs, u"売上高"_qs,
                                      u"100,000"_qs, u"掛売上"_qs, u"20250401113"_qs});
        book.insertEntry(JournalEntry{u"2025/04/30"_qs, u"仕入高"_qs, u"20,000"_qs, u"現金"_qs,
                                      u"20,000"_qs, u"仕入"_qs, u"20250430711"_qs});
        for (qsizetype i = 0; i < qsizetype(book.journal.size()); ++i) {
            book.journal.setVoucher(i, registry.addRow(registry.takeNumber()));
        }
        const Voucher voucher{u"2025/4/10"_qs, lines};
        const VoucherCheck check = ValidateVoucher(book, voucher);
        EXPECT_TRUE(check.ok) << check.messages.toStdString();
        posted = PostVoucher(book, registry, 0, voucher, check, DirectEdits(book));
    }

    ReportTable listing(const QDate& start = QDate(2025, 4, 1),
                        const QDate& end = QDate(2025, 4, 30)) const {
        ReportTable table;
        LedgerError error;
        EXPECT_TRUE(BuildJournalListingAsEntered(book, start, end, registry, &table, &error))
            << error.message().toStdString();
        return table;
    }
};

// Each account's debits and credits as a listing's columns sum them, against
// the same sums over the journal rows of the period: the oracle that no line
// shown adds or loses a figure.
std::map<QString, std::pair<qint64, qint64>> ListedSums(const ReportTable& table) {
    std::map<QString, std::pair<qint64, qint64>> sums;
    for (int r = 0; r < table.rowCount(); ++r) {
        if (!table.cell(r, 2).isEmpty()) {
            sums[table.cell(r, 1)].first += ParseAmount(table.cell(r, 2)).value().raw();
        }
        if (!table.cell(r, 4).isEmpty()) {
            sums[table.cell(r, 3)].second += ParseAmount(table.cell(r, 4)).value().raw();
        }
    }
    return sums;
}
std::map<QString, std::pair<qint64, qint64>> RowSums(const Book& book, const QDate& start,
                                                     const QDate& end) {
    ReportTable rows;
    LedgerError error;
    EXPECT_TRUE(BuildJournalListing(book, start, end, &rows, &error));
    return ListedSums(rows);
}

struct Case {
    const char* what;
    std::vector<VoucherLine> lines;
    Lines listed;  // the voucher's listed rows (its number is 3: after the two entries)
};

TEST(JournalListingAsEntered, AVoucherShowsItsLinesAsEnteredAndTheSumsAreTheRows) {
    const Case cases[] = {
        {"1x1",
         {Line(u"現金", u"5000", u"売上高", u"5000", u"現金売上")},
         {"2025/04/10|現金|5,000|売上高|5,000|現金売上|3|1|"}},
        {"1 debit, n credits",
         {Line(u"仕入高", u"30,000", u"現金", u"10,000", u"A商店 仕入"),
          Line(u"", u"", u"普通預金", u"20,000", u"A商店 振込")},
         {"2025/04/10|仕入高|30,000|現金|10,000|A商店 仕入|3|1|",
          "2025/04/10|||普通預金|20,000|A商店 振込|3|2|"}},
        {"m debits, 1 credit (a receipt net of the fee)",
         {Line(u"普通預金", u"99,560", u"売掛金", u"100,000", u"A社 入金"),
          Line(u"支払手数料", u"440", u"", u"", u"振込手数料")},
         {"2025/04/10|普通預金|99,560|売掛金|100,000|A社 入金|3|1|",
          "2025/04/10|支払手数料|440|||振込手数料|3|2|"}},
        {"m x n, unequal counts (a salary)",
         {Line(u"給料手当", u"300,000", u"普通預金", u"250,000", u"4月分給与"),
          Line(u"", u"", u"預り金", u"50,000", u"源泉所得税・住民税"),
          Line(u"支払手数料", u"330", u"現金", u"330", u"振込手数料")},
         {"2025/04/10|給料手当|300,000|普通預金|250,000|4月分給与|3|1|",
          "2025/04/10|||預り金|50,000|源泉所得税・住民税|3|2|",
          "2025/04/10|支払手数料|330|現金|330|振込手数料|3|3|"}},
        {"decimals",
         {Line(u"仕入高", u"1000.25", u"現金", u"1,000.5", u"端数"),
          Line(u"支払手数料", u"0.25", u"", u"", u"端数の手数料")},
         {"2025/04/10|仕入高|1000.25|現金|1000.5|端数|3|1|",
          "2025/04/10|支払手数料|0.25|||端数の手数料|3|2|"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Fixture f(c.lines);
        const ReportTable table = f.listing();
        EXPECT_EQ(ledger_test::Headers(table),
                  (Lines{"日付", "借方", "借方金額", "貸方", "貸方金額", "適用", "伝票番号", "行",
                         "注記"}));
        // The entries of one row show as they are, with their numbers.
        Lines expected{"2025/04/01|売掛金|100,000|売上高|100,000|掛売上|1||"};
        expected.insert(expected.end(), c.listed.begin(), c.listed.end());
        expected.push_back("2025/04/30|仕入高|20,000|現金|20,000|仕入|2||");
        EXPECT_EQ(Rows(table), expected);
        EXPECT_EQ(ListedSums(table), RowSums(f.book, QDate(2025, 4, 1), QDate(2025, 4, 30)));
        // A period without the voucher's day lists none of it.
        EXPECT_EQ(Rows(f.listing(QDate(2025, 4, 11), QDate(2025, 4, 30))),
                  (Lines{"2025/04/30|仕入高|20,000|現金|20,000|仕入|2||"}));
    }
}

// Rows changed since the voucher was entered (another program, or a row
// corrected on its own) are listed as they are, each with the note: never a
// line whose figure is no longer in the book.
TEST(JournalListingAsEntered, AVoucherWhoseRowsChangedShowsItsRowsWithTheNote) {
    const std::vector<VoucherLine> salary{
        Line(u"給料手当", u"300,000", u"普通預金", u"250,000", u"4月分給与"),
        Line(u"", u"", u"預り金", u"50,000", u"源泉所得税・住民税")};
    const QString note = UnmatchedVoucherListingNote();
    const std::string n = "|" + note.toStdString();

    Fixture edited(salary);
    const qsizetype second = edited.posted.firstRow + 1;
    edited.book.journal.edit(
        second, [](JournalEntry& e) { e.debitAmount = e.creditAmount = u"45,000"_qs; });
    ReportTable table = edited.listing();
    EXPECT_EQ(Rows(table),
              (Lines{"2025/04/01|売掛金|100,000|売上高|100,000|掛売上|1||",
                     "2025/04/10|給料手当|250,000|普通預金|250,000|4月分給与|3|" + n,
                     "2025/04/10|給料手当|45,000|預り金|45,000|源泉所得税・住民税|3|" + n,
                     "2025/04/30|仕入高|20,000|現金|20,000|仕入|2||"}));
    EXPECT_EQ(ListedSums(table), RowSums(edited.book, QDate(2025, 4, 1), QDate(2025, 4, 30)));

    // A row of it deleted, or moved to another day: the rest are rows too.
    Fixture deleted(salary);
    deleted.book.journal.erase(deleted.book.journal.begin() + deleted.posted.firstRow);
    EXPECT_EQ(Rows(deleted.listing())[1],
              "2025/04/10|給料手当|50,000|預り金|50,000|源泉所得税・住民税|3|" + n);
    Fixture moved(salary);
    moved.book.journal.edit(moved.posted.firstRow + 1,
                            [](JournalEntry& e) { e.date = u"2025/04/11"_qs; });
    table = moved.listing();
    EXPECT_EQ(table.rowCount(), 4);
    EXPECT_EQ(table.cell(1, 8), note);
    EXPECT_EQ(table.cell(2, 8), note);
    EXPECT_EQ(ListedSums(table), RowSums(moved.book, QDate(2025, 4, 1), QDate(2025, 4, 30)));
    // ...and one day of the two listed alone shows only its own row.
    EXPECT_EQ(Rows(moved.listing(QDate(2025, 4, 11), QDate(2025, 4, 11))),
              (Lines{"2025/04/11|給料手当|50,000|預り金|50,000|源泉所得税・住民税|3|" + n}));

    // Marked at the open (the companion said its rows differ): rows, though
    // they happen to match.
    Fixture marked(salary);
    marked.registry.markUnmatched(marked.posted.id);
    EXPECT_EQ(marked.listing().cell(1, 8), note);
    EXPECT_EQ(marked.listing().rowCount(), 4);
}

TEST(JournalListingAsEntered, AnUnreadableDateStopsItAsTheRowListingDoes) {
    Fixture f({Line(u"現金", u"5000", u"売上高", u"5000", u"現金売上")});
    f.book.journal.edit(0, [](JournalEntry& e) { e.date = u"2025-04-01"_qs; });
    ReportTable table;
    LedgerError error;
    EXPECT_FALSE(BuildJournalListingAsEntered(f.book, QDate(2025, 4, 1), QDate(2025, 4, 30),
                                              f.registry, &table, &error));
    EXPECT_EQ(error.message(), u"仕訳帳の1行目の日付「2025-04-01」が読み取れません。"_qs);
}

}  // namespace
