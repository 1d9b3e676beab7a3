#include "companion/history_query.h"

#include "companion/tax_records.h"

#include <QFileInfo>
#include <algorithm>
#include <exception>

#include "book/amount_text.h"
#include "book/date_text.h"
#include "companion/closing_marks.h"
#include "companion/companion_store.h"
#include "companion/history_records.h"
#include "companion/history_store.h"
#include "companion/voucher_history.h"
#include "companion/voucher_records.h"
#include "ledger/report_table.h"

using namespace history_db;

namespace {
bool EntryPasses(const JournalEntry& e, const HistoryFilter& f) {
    if (f.entryFrom || f.entryTo) {
        const std::optional<QDate> date = ParseDateText(e.date);
        if (!date || (f.entryFrom && *date < *f.entryFrom) || (f.entryTo && *date > *f.entryTo)) {
            return false;
        }
    }
    if (f.amountMin || f.amountMax) {
        bool any = false;
        for (const QString* text : {&e.debitAmount, &e.creditAmount}) {
            const std::optional<Currency> v = ParseAmount(*text);
            if (v && (!f.amountMin || !(*v < *f.amountMin)) &&
                (!f.amountMax || !(*f.amountMax < *v))) {
                any = true;
            }
        }
        if (!any) {
            return false;
        }
    }
    if (!f.text.isEmpty() && !e.debitAccount.contains(f.text) &&
        !e.creditAccount.contains(f.text) && !e.description.contains(f.text)) {
        return false;
    }
    return true;
}
}  // namespace

namespace {
QString VoucherKindLabel(VoucherHistoryChange::Kind kind) {
    switch (kind) {
        case VoucherHistoryChange::Kind::Registered:
            return QStringLiteral("伝票登録");
        case VoucherHistoryChange::Kind::Added:
            return QStringLiteral("伝票追加");
        case VoucherHistoryChange::Kind::Corrected:
            return QStringLiteral("伝票訂正");
        case VoucherHistoryChange::Kind::Deleted:
            break;
    }
    return QStringLiteral("伝票削除");
}
}  // namespace

bool PassesFilter(const HistoryChange& c, const HistoryFilter& f) {
    if (!f.registrations && (c.kind == KindLabel(Kind::Registered) ||
                             c.kind == VoucherKindLabel(VoucherHistoryChange::Kind::Registered))) {
        return false;
    }
    if (f.serial && c.serial != *f.serial) {
        return false;
    }
    if ((f.changedFrom && c.time < *f.changedFrom) || (f.changedTo && c.time > *f.changedTo)) {
        return false;
    }
    if (c.subject == HistoryChange::Subject::Voucher) {
        const auto passes = [&f](const JournalEntry& e) { return EntryPasses(e, f); };
        return std::any_of(c.linesBefore.begin(), c.linesBefore.end(), passes) ||
               std::any_of(c.linesAfter.begin(), c.linesAfter.end(), passes);
    }
    return (c.before && EntryPasses(*c.before, f)) || (c.after && EntryPasses(*c.after, f));
}

namespace {
JournalEntry Described(const QString& text) {
    JournalEntry e;
    e.description = text;
    return e;
}

QString AccountText(CompanionStatement& q, int at) {
    QStringList classes;
    for (int i = 1; i <= 3; ++i) {
        if (!q.text(at + i).isEmpty()) {
            classes << q.text(at + i);
        }
    }
    return QStringLiteral("%1（コード%2・%3・期首残高%4）")
        .arg(q.text(at), q.text(at + 4), classes.join(u'/'),
             FormatAmount(Currency::FromRaw(q.int64(at + 5))));
}

QString AccountWhat(CompanionStatement& q) {
    QStringList what;
    if (q.text(4) != q.text(10)) {
        what << QStringLiteral("名前");
    }
    if (q.text(5) != q.text(11) || q.text(6) != q.text(12) || q.text(7) != q.text(13)) {
        what << QStringLiteral("所属");
    }
    if (q.text(8) != q.text(14)) {
        what << QStringLiteral("コード");
    }
    if (q.int64(9) != q.int64(15)) {
        what << QStringLiteral("期首残高");
    }
    return what.join(u'、');
}

QString Who(CompanionStatement& q, int at) {
    if (q.isNull(at)) {
        return QString();
    }
    const QString host = q.text(at + 1);
    return host.isEmpty() ? q.text(at) : q.text(at) + u'@' + host;
}

struct Read {
    qint64 saveId = 0;
    // Within one save: a voucher's change (0) before the rows it produced (1);
    // a voucher's change that no save of its moment recorded (2) after them.
    HistoryChange change;
    int within = 1;
};

void ReadEntryChanges(CompanionStore& db, int version, const HistoryFilter& filter,
                      std::vector<Read>* out) {
    // A change's time is its save's; the history's first layout kept it with
    // every change as well.
    QString sql = version >= 2 ? QStringLiteral(
                                     "SELECT c.serial, c.kind, "
                                     "CASE WHEN c.time = '' THEN s.time ELSE c.time END, "
                                     "c.late, c.unknown_origin")
                               : QStringLiteral(
                                     "SELECT c.serial, c.kind, c.time, c.late, "
                                     "c.unknown_origin");
    for (const char* side : {"c.b_", "c.a_"}) {
        for (const char* f : kFieldColumns) {
            sql += QStringLiteral(", ") + QString::fromLatin1(side) + QString::fromLatin1(f);
        }
    }
    sql += version >= 2 ? QStringLiteral(", c.save_id, s.user, s.host, s.reverts")
                        : QStringLiteral(", c.save_id, NULL, NULL, NULL");
    sql += QStringLiteral(" FROM changes c");
    if (version >= 2) {
        sql += QStringLiteral(" JOIN saves s ON s.id = c.save_id");
    }
    QStringList where;
    if (!filter.registrations) {
        where << QStringLiteral("c.kind <> 'register'");
    }
    if (filter.serial) {
        where << QStringLiteral("c.serial = %1").arg(*filter.serial);
    }
    if (!where.isEmpty()) {
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    }
    sql += QStringLiteral(" ORDER BY c.id");
    CompanionStatement q = db.prepare(sql);
    while (q.next()) {
        HistoryChange ch;
        ch.serial = int(q.int64(0));
        const std::optional<Kind> kind = KindFromCode(q.text(1));
        ch.kind = kind ? KindLabel(*kind) : q.text(1);
        ch.time = QDateTime::fromString(q.text(2), Qt::ISODate);
        ch.late = q.int64(3) != 0;
        ch.unknownOrigin = q.int64(4) != 0;
        for (int side = 0; side < 2; ++side) {
            if (q.isNull(5 + 7 * side)) {
                continue;
            }
            JournalEntry e;
            for (int i = 0; i < 7; ++i) {
                Field(e, i) = q.text(5 + 7 * side + i);
            }
            (side == 0 ? ch.before : ch.after) = std::move(e);
        }
        ch.user = Who(q, 20);
        ch.reversal = !q.isNull(22);
        if (PassesFilter(ch, filter)) {
            out->push_back({q.int64(19), std::move(ch)});
        }
    }
}

void ReadBookChanges(CompanionStore& db, const HistoryFilter& filter, std::vector<Read>* out) {
    if (filter.entryFrom || filter.entryTo || filter.amountMin || filter.amountMax) {
        return;  // conditions on entries: no account or basic information passes them
    }
    // One entry's history: of these, only the changes of its own 税区分.
    CompanionStatement accounts = db.prepare(
        "SELECT c.kind, c.time, c.unknown_origin, c.save_id, "
        "c.b_name, c.b_class1, c.b_class2, c.b_class3, c.b_code, c.b_opening, "
        "c.a_name, c.a_class1, c.a_class2, c.a_class3, c.a_code, c.a_opening, "
        "s.user, s.host, s.reverts FROM account_changes c JOIN saves s ON s.id = c.save_id "
        "ORDER BY c.id");
    while (!filter.serial && accounts.next()) {
        HistoryChange ch;
        ch.subject = HistoryChange::Subject::Account;
        const std::optional<AccountKind> kind = AccountKindFromCode(accounts.text(0));
        ch.kind = kind == AccountKind::Added     ? QStringLiteral("科目追加")
                  : kind == AccountKind::Deleted ? QStringLiteral("科目削除")
                                                 : QStringLiteral("科目変更");
        ch.time = QDateTime::fromString(accounts.text(1), Qt::ISODate);
        ch.unknownOrigin = accounts.int64(2) != 0;
        if (!accounts.isNull(4)) {
            ch.before = Described(AccountText(accounts, 4));
        }
        if (!accounts.isNull(10)) {
            ch.after = Described(AccountText(accounts, 10));
        }
        if (ch.before && ch.after) {
            ch.what = AccountWhat(accounts);
        }
        ch.user = Who(accounts, 16);
        ch.reversal = !accounts.isNull(18);
        if (PassesFilter(ch, filter)) {
            out->push_back({accounts.int64(3), std::move(ch)});
        }
    }
    CompanionStatement info = db.prepare(
        "SELECT c.field, c.time, c.unknown_origin, c.save_id, c.before, c.after, s.user, s.host, "
        "s.reverts FROM info_changes c JOIN saves s ON s.id = c.save_id ORDER BY c.id");
    while (info.next()) {
        HistoryChange ch;
        ch.subject = HistoryChange::Subject::Info;
        ch.kind = QStringLiteral("基礎情報");
        QString label = info.text(0);
        for (int i = 0; i < 3; ++i) {
            if (label == QLatin1String(kInfoFields[i])) {
                label = InfoFieldLabel(i);
            }
        }
        // An entry's own 税区分 changed alone: recorded here, kept with the entry.
        if (const int serial = TaxEntryChangeSerial(label)) {
            ch.kind = QStringLiteral("税区分");
            ch.serial = serial;
        }
        ch.time = QDateTime::fromString(info.text(1), Qt::ISODate);
        ch.unknownOrigin = info.int64(2) != 0;
        ch.before = Described(label + u'：' + info.text(4));
        ch.after = Described(label + u'：' + info.text(5));
        ch.user = Who(info, 6);
        ch.reversal = !info.isNull(8);
        if (PassesFilter(ch, filter)) {
            out->push_back({info.int64(3), std::move(ch)});
        }
    }
}
std::vector<JournalEntry> LinesAsEntries(const std::optional<Voucher>& voucher) {
    std::vector<JournalEntry> entries;
    if (voucher) {
        for (const VoucherLine& line : ShownVoucherLines(*voucher)) {
            JournalEntry e;
            e.date = voucher->date;
            e.debitAccount = line.debitAccount;
            e.debitAmount = line.debitAmount;
            e.creditAccount = line.creditAccount;
            e.creditAmount = line.creditAmount;
            e.description = line.description;
            entries.push_back(std::move(e));
        }
    }
    return entries;
}

bool ReadVoucherHistory(CompanionStore& db, const HistoryFilter& filter, std::vector<Read>* out) {
    if (filter.serial) {
        return true;  // a voucher's change has no serial of its own
    }
    std::vector<VoucherHistoryChange> changes;
    if (!ReadVoucherChanges(db, &changes)) {
        return false;
    }
    if (changes.empty()) {
        return true;
    }
    // The saves by time, for a change that no save of its moment recorded.
    std::vector<std::pair<QDateTime, qint64>> saves;
    CompanionStatement q = db.prepare("SELECT id, time FROM saves ORDER BY id");
    while (q.next()) {
        saves.emplace_back(QDateTime::fromString(q.text(1), Qt::ISODate), q.int64(0));
    }
    for (VoucherHistoryChange& v : changes) {
        HistoryChange ch;
        ch.subject = HistoryChange::Subject::Voucher;
        ch.kind = VoucherKindLabel(v.kind);
        ch.time = v.time;
        ch.user = v.user;
        ch.voucherNumber = v.number;
        ch.linesBefore = LinesAsEntries(v.before);
        ch.linesAfter = LinesAsEntries(v.after);
        if (!PassesFilter(ch, filter)) {
            continue;
        }
        Read r;
        r.saveId = v.saveId;
        r.within = 0;
        if (r.saveId == 0) {
            r.within = 2;
            for (const auto& [time, id] : saves) {
                if (!(v.time < time)) {
                    r.saveId = id;
                }
            }
        }
        r.change = std::move(ch);
        out->push_back(std::move(r));
    }
    return true;
}

void ReadMarkChanges(CompanionStore& db, const HistoryFilter& filter, std::vector<Read>* out) {
    std::vector<ClosingMarkChange> marks;
    if (!ReadClosingMarkChanges(db, &marks)) {
        if (db.ok()) {
            db.fail(CompanionProblem::NewerVersion);
        }
        return;
    }
    for (ClosingMarkChange& m : marks) {
        HistoryChange ch;
        ch.serial = m.serial;
        ch.kind = QStringLiteral("決算整理");
        ch.time = m.time;
        ch.note =
            m.marked ? QStringLiteral("決算整理に指定") : QStringLiteral("決算整理の指定を解除");
        ch.user = m.user;
        ch.after = std::move(m.entry);
        if (PassesFilter(ch, filter)) {
            Read r;
            r.saveId = m.saveId;
            r.change = std::move(ch);
            out->push_back(std::move(r));
        }
    }
}
}  // namespace

HistoryReadResult ReadHistory(const QString& bookPath, const HistoryFilter& filter) {
    HistoryReadResult result;
    const QString path = CompanionPathFor(bookPath);
    if (!QFileInfo::exists(path)) {
        return result;
    }
    try {
        CompanionStore db(path, CompanionStore::Access::Read);
        const int version = db.ok() ? db.moduleVersion(HistoryModule().name) : 0;
        if (db.ok() && version > HistoryModule().version()) {
            db.fail(CompanionProblem::NewerVersion);
        }
        std::vector<Read> read;
        if (db.ok() && version > 0) {
            ReadEntryChanges(db, version, filter, &read);
            if (version >= 2) {
                ReadBookChanges(db, filter, &read);
            }
            ReadMarkChanges(db, filter, &read);
        }
        const int vouchers = db.ok() ? db.moduleVersion(VoucherModule().name) : 0;
        if (db.ok() && version >= 2 && vouchers >= 2 && vouchers <= VoucherModule().version() &&
            !ReadVoucherHistory(db, filter, &read) && db.ok()) {
            db.fail(CompanionProblem::Damaged);
        }
        if (!db.ok()) {
            result.ok = false;
            result.message = CompanionProblemText(db.problem());
            return result;
        }
        // In the order of the saves; within one, the entries first.
        std::stable_sort(read.begin(), read.end(), [](const Read& a, const Read& b) {
            return a.saveId != b.saveId ? a.saveId < b.saveId : a.within < b.within;
        });
        // Each entry's 伝票番号, as the vouchers module holds it for its serial.
        const std::vector<int> numbers = StoredVoucherNumbers(bookPath);
        result.changes.reserve(read.size());
        for (Read& r : read) {
            HistoryChange& c = r.change;
            if (c.subject == HistoryChange::Subject::Entry && c.serial > 0 &&
                size_t(c.serial) < numbers.size()) {
                c.voucherNumber = numbers[size_t(c.serial)];
            }
            result.changes.push_back(std::move(c));
        }
    } catch (const std::exception&) {
        result.ok = false;
        result.message = CompanionProblemText(CompanionProblem::Damaged);
        result.changes.clear();
    }
    return result;
}

void BuildHistoryTable(const std::vector<HistoryChange>& changes, ReportTable* table) {
    using A = ReportTable::Align;
    table->clear();
    table->setCaption(QStringLiteral("訂正・削除履歴"));
    table->addColumn(QStringLiteral("連番"), A::Right, 800);
    table->addColumn(QStringLiteral("変更日時"), A::Left, 2500);
    table->addColumn(QStringLiteral("種別"), A::Center, 1000);
    table->addColumn(QStringLiteral("前後"), A::Center, 600);
    table->addColumn(QStringLiteral("日付"), A::Left, 1300);
    table->addColumn(QStringLiteral("借方"), A::Center, 1300);
    table->addColumn(QStringLiteral("借方金額"), A::Right, 1200);
    table->addColumn(QStringLiteral("貸方"), A::Center, 1300);
    table->addColumn(QStringLiteral("貸方金額"), A::Right, 1200);
    table->addColumn(QStringLiteral("適用"), A::Left, 2600);
    table->addColumn(QStringLiteral("備考"), A::Left, 1400);
    table->addColumn(QStringLiteral("保存した人"), A::Left, 1800);
    table->addColumn(QStringLiteral("伝票番号"), A::Right, 900);
    table->addColumn(QStringLiteral("行"), A::Right, 500);
    for (const HistoryChange& c : changes) {
        QStringList marks;
        if (c.late) {
            marks << QStringLiteral("遅延入力");
        }
        if (!c.what.isEmpty()) {
            marks << c.what + QStringLiteral("の変更");
        }
        if (!c.note.isEmpty()) {
            marks << c.note;
        }
        if (c.unknownOrigin) {
            marks << QStringLiteral("由来不明");
        }
        if (c.reversal) {
            marks << QStringLiteral("帳簿に届かなかった保存の取消");
        }
        const QString time = c.time.toLocalTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
        const QString number = c.voucherNumber > 0 ? QString::number(c.voucherNumber) : QString();
        auto side = [&](const JournalEntry& e, const QString& label, const QString& line) {
            table->appendRow({c.serial > 0 ? QString::number(c.serial) : QString(), time, c.kind,
                              label, e.date, e.debitAccount, e.debitAmount, e.creditAccount,
                              e.creditAmount, e.description, marks.join(QStringLiteral("・")),
                              c.user, number, line});
        };
        if (c.subject == HistoryChange::Subject::Voucher) {
            for (size_t l = 0; l < c.linesBefore.size(); ++l) {
                side(c.linesBefore[l], QStringLiteral("前"), QString::number(l + 1));
            }
            for (size_t l = 0; l < c.linesAfter.size(); ++l) {
                side(c.linesAfter[l], QStringLiteral("後"), QString::number(l + 1));
            }
            continue;
        }
        if (c.before) {
            side(*c.before, QStringLiteral("前"), QString());
        }
        if (c.after) {
            side(*c.after, QStringLiteral("後"), QString());
        }
    }
}
