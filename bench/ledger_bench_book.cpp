/*
 * Makes a synthetic book in memory from one seeded generator. It first lists the class paths found
 * in the class table, deals them out to the accounts in turn, then draws sorted days and fills one
 * balanced journal row per day drawn. Since every draw comes from the same generator, adding,
 * dropping or moving one changes all the values after it. A final stable sort orders the rows by
 * their key.
 */
#include "ledger_bench_book.h"

#include <algorithm>
#include <random>
#include <tuple>
#include <vector>

#include "accounts/class_table.h"
#include "book/amount_text.h"
#include "book/date_text.h"

Book MakeBenchBook(int accounts, int entries, std::uint64_t seed) {
    const ClassTable& classes = ClassTable::Instance();
    std::vector<std::tuple<int, int, int>> paths;  // every (t, s, k) an account can have
    for (int t = 1; t <= 6; ++t) {
        for (int s = 2; s <= 6 && !classes.cell(t, s, 1).isEmpty(); ++s) {
            // No third level under this s: k = 0 marks the path, and class3 is later left empty
            // for it.
            if (classes.cell(t, s, 2).isEmpty()) {
                paths.emplace_back(t, s, 0);
            }
            for (int k = 2; k <= 4 && !classes.cell(t, s, k).isEmpty(); ++k) {
                paths.emplace_back(t, s, k);
            }
        }
    }
    std::mt19937_64 random(seed);
    Book book;
    book.company.companyName = QStringLiteral("ベンチ株式会社");
    book.accounts.clear();
    for (int i = 0; i < accounts; ++i) {
        const auto [t, s, k] = paths[size_t(i) % paths.size()];
        Account a;
        a.name =
            i == 0 ? QStringLiteral("現金") : QStringLiteral("科目%1").arg(i, 3, 10, QChar(u'0'));
        a.class1 = classes.cell(t, 1, 1);
        a.class2 = classes.cell(t, s, 1);
        a.class3 = k == 0 ? QString() : classes.cell(t, s, k);
        a.code = QString::number(1000 + i);
        if (t <= 3) {
            a.openingBalance = *Currency::FromUnits(std::int64_t(random() % 1000000));
        }
        book.accounts.push_back(a);
    }
    std::uniform_int_distribution<int> day(0, 3 * 365);
    // Needs at least one account, or the range would run from 0 to -1.
    std::uniform_int_distribution<int> account(0, accounts - 1);
    std::uniform_int_distribution<std::int64_t> amount(1, 1000000);
    const QDate first(2004, 4, 1);
    std::vector<int> days(static_cast<size_t>(entries));
    for (int& d : days) {
        d = day(random);
    }
    std::sort(days.begin(), days.end());
    book.journal.reserve(size_t(entries));
    for (int n = 0; n < entries; ++n) {
        const QDate date = first.addDays(days[size_t(n)]);
        int debit = account(random);
        int credit = account(random);
        // Account 0 takes the debit side in rows 0, 6, 12 and the credit side in rows 3, 9, 15.
        if (n % 3 == 0) {
            (n % 2 == 0 ? debit : credit) = 0;
        }
        JournalEntry e;
        e.date = FormatDate(date);
        e.debitAccount = book.accounts[size_t(debit)].name;
        e.creditAccount = book.accounts[size_t(credit)].name;
        e.debitAmount = FormatAmount(*Currency::FromUnits(amount(random)));
        e.creditAmount = e.debitAmount;
        e.description = QStringLiteral("摘要%1").arg(n % 1000);
        // Codes 1000 to 1009 all give "100", so such rows of one date tie and keep their drawn
        // order.
        e.priorityKey = FormatDateKey(date) + book.accounts[size_t(debit)].code.left(3);
        book.journal.push_back(std::move(e));
    }
    // Same date first, then the code: the order the program keeps.
    std::stable_sort(
        book.journal.begin(), book.journal.end(),
        [](const JournalEntry& a, const JournalEntry& b) { return a.priorityKey < b.priorityKey; });
    return book;
}
