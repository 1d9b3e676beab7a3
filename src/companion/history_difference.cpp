#include "companion/history_difference.h"

#include <algorithm>
#include <unordered_map>

#include "book/date_text.h"

namespace history_db {

namespace {
// The entry as the history last recorded it.
std::optional<JournalEntry> LatestRecorded(CompanionStatement& q, int serial) {
    q.reset();
    q.bind(1, qint64(serial));
    if (!q.next()) {
        return std::nullopt;
    }
    JournalEntry e;
    for (int i = 0; i < 7; ++i) {
        Field(e, i) = q.text(i);
    }
    q.reset();
    return e;
}

bool SameAccount(const Account& a, const Account& b) {
    return a.name == b.name && a.class1 == b.class1 && a.class2 == b.class2 &&
           a.class3 == b.class3 && a.code == b.code && a.openingBalance == b.openingBalance;
}

std::unique_ptr<const JournalEntry> Before(std::optional<JournalEntry> entry) {
    return entry ? std::make_unique<const JournalEntry>(std::move(*entry)) : nullptr;
}
}  // namespace

// The rows are first walked beside the saved order (a book differs from
// its last save in a few places), then what is left is matched by texts alone,
// taking equal entries in journal order.
void MatchBySnapshot(Book& book, const std::vector<quint64>& fps, const HistoryState& state,
                     const std::vector<int>& savedOrder) {
    const size_t n = book.journal.size();
    std::vector<bool> taken(state.savedLive.size(), false);
    for (size_t i = 0; i < n; ++i) {
        const int serial = book.journal.serial(qsizetype(i));
        if (state.isLive(serial)) {
            taken[size_t(serial)] = true;
        }
    }
    const auto free = [&](size_t i) { return book.journal.serial(qsizetype(i)) == 0; };
    const auto fp = [&](size_t j) { return state.savedFingerprint[size_t(savedOrder[j])]; };
    const auto open = [&](size_t j) { return !taken[size_t(savedOrder[j])]; };
    constexpr size_t kWindow = 16;
    size_t i = 0;
    size_t j = 0;
    while (i < n && j < savedOrder.size()) {
        if (!free(i)) {
            ++i;
            continue;
        }
        if (!open(j)) {
            ++j;
            continue;
        }
        if (fps[i] == fp(j)) {
            book.journal.setSerial(qsizetype(i), savedOrder[j]);
            taken[size_t(savedOrder[j])] = true;
            ++i;
            ++j;
            continue;
        }
        // Rows added here, or saved entries gone from here: skip the shorter run.
        size_t step = 1;
        bool skipRows = false;
        bool skipSaved = false;
        for (; step <= kWindow; ++step) {
            if (j + step < savedOrder.size() && open(j + step) && fps[i] == fp(j + step)) {
                skipSaved = true;
                break;
            }
            if (i + step < n && free(i + step) && fps[i + step] == fp(j)) {
                skipRows = true;
                break;
            }
        }
        if (skipSaved) {
            j += step;
        } else if (skipRows) {
            i += step;
        } else {
            ++i;
            ++j;
        }
    }
    std::unordered_map<quint64, std::vector<int>> bySerial;
    for (int s = int(state.savedLive.size()) - 1; s >= 1; --s) {
        if (state.savedLive[size_t(s)] && !taken[size_t(s)]) {
            bySerial[state.savedFingerprint[size_t(s)]].push_back(s);
        }
    }
    if (bySerial.empty()) {
        return;
    }
    for (size_t r = 0; r < n; ++r) {
        if (!free(r)) {
            continue;
        }
        auto it = bySerial.find(fps[r]);
        if (it != bySerial.end() && !it->second.empty()) {
            book.journal.setSerial(qsizetype(r), it->second.back());
            it->second.pop_back();
        }
    }
}

std::vector<AccountChange> AccountDifference(const std::vector<Account>& before,
                                             const std::vector<Account>& after) {
    std::vector<int> partner(after.size(), -1);
    std::vector<bool> used(before.size(), false);
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t a = 0; a < after.size(); ++a) {
            if (partner[a] >= 0 || after[a].isPlaceholder()) {
                continue;
            }
            for (size_t b = 0; b < before.size(); ++b) {
                if (used[b] || before[b].isPlaceholder()) {
                    continue;
                }
                if (pass == 0 ? before[b].name == after[a].name : before[b].code == after[a].code) {
                    partner[a] = int(b);
                    used[b] = true;
                    break;
                }
            }
        }
    }
    std::vector<AccountChange> changes;
    for (size_t a = 0; a < after.size(); ++a) {
        if (after[a].isPlaceholder()) {
            continue;
        }
        if (partner[a] < 0) {
            changes.push_back({AccountKind::Added, std::nullopt, after[a]});
        } else if (!SameAccount(before[size_t(partner[a])], after[a])) {
            changes.push_back({AccountKind::Changed, before[size_t(partner[a])], after[a]});
        }
    }
    for (size_t b = 0; b < before.size(); ++b) {
        if (!used[b] && !before[b].isPlaceholder()) {
            changes.push_back({AccountKind::Deleted, before[b], std::nullopt});
        }
    }
    return changes;
}

std::vector<InfoChange> InfoDifference(const CompanyInfo& before, const CompanyInfo& after) {
    std::vector<InfoChange> changes;
    for (int i = 0; i < 3; ++i) {
        if (InfoField(before, i) != InfoField(after, i)) {
            changes.push_back({i, InfoField(before, i), InfoField(after, i)});
        }
    }
    return changes;
}

bool BookInfoChanged(const Book& book, const HistoryState& state) {
    if (!state.bookKnown) {
        return true;
    }
    if (InfoField(book.company, 0) != InfoField(state.company, 0) ||
        InfoField(book.company, 1) != InfoField(state.company, 1) ||
        InfoField(book.company, 2) != InfoField(state.company, 2) ||
        book.accounts.size() != state.accounts.size()) {
        return true;
    }
    for (size_t i = 0; i < book.accounts.size(); ++i) {
        if (!SameAccount(book.accounts[i], state.accounts[i])) {
            return true;
        }
    }
    return false;
}

CompanionStatement LatestQuery(CompanionStore& db) {
    QString sql = QStringLiteral("SELECT ");
    for (int i = 0; i < 7; ++i) {
        sql += QStringLiteral("a_") + QString::fromLatin1(kFieldColumns[i]) +
               (i < 6 ? QStringLiteral(", ") : QString());
    }
    sql += QStringLiteral(
        " FROM changes WHERE serial = ? AND kind <> 'delete' ORDER BY id DESC LIMIT 1");
    return db.prepare(sql);
}

std::vector<Change> Difference(Book& book, const std::vector<quint64>& fps,
                               const HistoryState& state, bool firstSave, int* nextSerial,
                               const QDate& today, int lateDays, CompanionStatement* latest,
                               bool lateFlags) {
    std::vector<Change> changes;
    if (firstSave) {
        changes.reserve(book.journal.size());
    }
    const int given = state.nextSerial;
    std::vector<bool> seen(size_t(std::max(given, 1)), false);
    for (size_t i = 0; i < book.journal.size(); ++i) {
        const auto row = qsizetype(i);
        const int serial = book.journal.serial(row);
        if (serial > 0 && serial < given && !seen[size_t(serial)]) {
            seen[size_t(serial)] = true;
            if (!state.isLive(serial)) {
                changes.push_back(Change{serial, Kind::Added, false, nullptr, row});
            } else if (fps[i] != state.savedFingerprint[size_t(serial)]) {
                Change ch{serial, Kind::Corrected, false, Before(LatestRecorded(*latest, serial)),
                          row};
                // A correction that moves the date back by more than the days
                // allowed enters the entry late, as a late addition does.
                const int key = book.journal.dateKey(row);
                const std::optional<QDate> was =
                    ch.before ? ParseDateText(ch.before->date) : std::nullopt;
                ch.late = lateFlags && key != 0 && was &&
                          QDate(key / 10000, key / 100 % 100, key % 100).daysTo(*was) > lateDays;
                changes.push_back(std::move(ch));
            }
            continue;
        }
        const int fresh = (*nextSerial)++;
        book.journal.setSerial(row, fresh);
        Change ch{fresh, firstSave ? Kind::Registered : Kind::Added, false, nullptr, row};
        if (!firstSave && lateFlags) {
            // The date as the journal read it (0: no date).
            const int key = book.journal.dateKey(row);
            const QDate date(key / 10000, key / 100 % 100, key % 100);
            ch.late = key != 0 && date.daysTo(today) > lateDays;
        }
        changes.push_back(std::move(ch));
    }
    for (size_t s = 1; s < state.savedLive.size(); ++s) {
        if (state.savedLive[s] && !seen[s]) {
            changes.push_back(
                Change{int(s), Kind::Deleted, false, Before(LatestRecorded(*latest, int(s))), -1});
        }
    }
    return changes;
}

bool JournalChanged(const Book& book, const std::vector<quint64>& fps, const HistoryState& state) {
    size_t live = 0;
    for (const bool b : state.savedLive) {
        live += b ? 1 : 0;
    }
    if (live != book.journal.size()) {
        return true;
    }
    for (size_t i = 0; i < book.journal.size(); ++i) {
        const int serial = book.journal.serial(qsizetype(i));
        if (!state.isLive(serial) || fps[i] != state.savedFingerprint[size_t(serial)]) {
            return true;
        }
    }
    return false;
}

}  // namespace history_db
