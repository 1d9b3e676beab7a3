#pragma once

#include <QDateTime>
#include <QString>
#include <map>
#include <optional>
#include <vector>

#include "companion/companion_store.h"
#include "journal/voucher.h"

// The vouchers' own history: every voucher entered as such that a save adds,
// corrects or deletes, with all its lines before and after, so that a
// correction reads as the user made it and not only as the rows it produced
// (those the change history records as ever). Part of the vouchers module.

struct VoucherHistoryChange {
    enum class Kind { Registered, Added, Corrected, Deleted };
    Kind kind = Kind::Added;
    int number = 0;  // 伝票番号
    QDateTime time;
    QString user;                   // who saved: "user@host"
    std::optional<Voucher> before;  // none for an addition
    std::optional<Voucher> after;   // none for a deletion
    qint64 saveId = 0;              // the change history's save of the same moment; 0: none
};

// The module's tables of version 2.
const std::vector<const char*>& VoucherHistoryTables();

// Records, inside the caller's transaction, how the vouchers kept went from
// `before` to `after` (by 伝票番号): added, corrected (any line or the date
// differs) or deleted, at `now`. `registering`: the first record of a book,
// whose vouchers are registered rather than added.
bool RecordVoucherChanges(CompanionStore& db, const std::map<int, Voucher>& before,
                          const std::map<int, Voucher>& after, const QDateTime& now,
                          bool registering);

// Every recorded voucher change of the companion `db`, in the order recorded;
// nothing (and no failure) when its vouchers module has no history yet.
bool ReadVoucherChanges(CompanionStore& db, std::vector<VoucherHistoryChange>* out);

// The lines a voucher shows in the history and the 仕訳帳: those with
// something in them, numbered from 1 in their order.
std::vector<VoucherLine> ShownVoucherLines(const Voucher& voucher);
