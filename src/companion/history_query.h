#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

#include "book/book.h"
#include "book/currency.h"

class ReportTable;

// One recorded change, as read back from a history file: of one entry (its
// texts, or its 決算整理 mark alone), or of
// an account or the basic information (whose texts are then the description
// of `before` and `after`).
struct HistoryChange {
    // Voucher: a voucher entered as such, added, corrected or deleted, with
    // all its lines before and after (the rows it produced are entries of
    // their own).
    enum class Subject { Entry, Account, Info, Voucher };
    Subject subject = Subject::Entry;
    int serial = 0;  // 0 for an account or the basic information
    QString kind;  // 登録, 追加, 訂正, 削除; 科目追加, 科目変更, 科目削除; 基礎情報
    QDateTime time;
    std::optional<JournalEntry> before;  // none for 登録 and 追加
    std::optional<JournalEntry> after;   // none for 削除
    bool late = false;                   // 遅延入力
    bool unknownOrigin = false;          // recorded when the book did not match the history
    bool reversal = false;  // recorded because the save it takes back never reached the book
    QString what;  // of an account change: what changed (名前・所属・コード・期首残高)
    QString note;  // of a change of the 決算整理 mark: 「決算整理に指定」 or its release
    QString user;  // who saved: the system's user and host ("user@host")
    // The 伝票番号 of the entry's or voucher's voucher; 0: not known.
    int voucherNumber = 0;
    // Of a voucher: its lines before and after the change, each as an entry
    // of the voucher's date (none for an addition, or a deletion).
    std::vector<JournalEntry> linesBefore;
    std::vector<JournalEntry> linesAfter;
};

// Every condition given must hold; an entry condition holds when the entry
// before or after the change meets it (of a voucher: any of its lines).
struct HistoryFilter {
    std::optional<QDateTime> changedFrom;  // time of the change, inclusive
    std::optional<QDateTime> changedTo;
    std::optional<QDate> entryFrom;  // the entry's own date, inclusive
    std::optional<QDate> entryTo;
    std::optional<Currency> amountMin;  // the debit or credit amount, inclusive
    std::optional<Currency> amountMax;
    QString text;  // part of the debit or credit account or the description
    std::optional<int> serial;
    // The first save of a history registers every entry; those records are
    // left out unless asked for.
    bool registrations = false;
};

struct HistoryReadResult {
    bool ok = true;
    QString message;
    std::vector<HistoryChange> changes;  // in the order they were recorded
};

// The recorded changes of the history beside `bookPath` that pass `filter`.
// A book without a history has none.
HistoryReadResult ReadHistory(const QString& bookPath, const HistoryFilter& filter);

bool PassesFilter(const HistoryChange& change, const HistoryFilter& filter);

// The changes as a report table: one row for the entry before the change and
// one for it after (a row for whichever exists), with the serial, the time,
// the kind, the marks of a late entry and of unknown origin, who saved, and
// the 伝票番号; a voucher's change has a row for every line before and after
// it, with the line's place (行).
void BuildHistoryTable(const std::vector<HistoryChange>& changes, ReportTable* table);
