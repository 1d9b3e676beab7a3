#include "companion/history_query.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "book/amount_text.h"
#include "book/date_text.h"
#include "companion/companion_store.h"
#include "companion/history_records.h"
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

bool PassesFilter(const HistoryChange& c, const HistoryFilter& f) {
    if (!f.registrations && c.kind == KindLabel(Kind::Registered)) {
        return false;
    }
    if (f.serial && c.serial != *f.serial) {
        return false;
    }
    if ((f.changedFrom && c.time < *f.changedFrom) || (f.changedTo && c.time > *f.changedTo)) {
        return false;
    }
    return (c.before && EntryPasses(*c.before, f)) || (c.after && EntryPasses(*c.after, f));
}

HistoryReadResult ReadHistory(const QString& bookPath, const HistoryFilter& filter) {
    HistoryReadResult result;
    const QString path = CompanionPathFor(bookPath);
    if (!QFileInfo::exists(path)) {
        return result;
    }
    CompanionStore c(path, false);
    if (!c.ok()) {
        result.ok = false;
        result.message = c.error();
        return result;
    }
    if (c.version() == 0) {
        return result;
    }
    QString sql = QStringLiteral("SELECT serial, kind, time, late, unknown_origin");
    for (const char* side : {"b_", "a_"}) {
        for (const char* f : kFieldColumns) {
            sql += QStringLiteral(", ") + QString::fromLatin1(side) + QString::fromLatin1(f);
        }
    }
    sql += QStringLiteral(" FROM changes");
    QStringList where;
    if (!filter.registrations) {
        where << QStringLiteral("kind <> 'register'");
    }
    if (filter.serial) {
        where << QStringLiteral("serial = %1").arg(*filter.serial);
    }
    if (!where.isEmpty()) {
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    }
    sql += QStringLiteral(" ORDER BY id");
    QSqlQuery q(c.db());
    q.setForwardOnly(true);
    if (!q.exec(sql)) {
        result.ok = false;
        result.message = q.lastError().text();
        return result;
    }
    while (q.next()) {
        HistoryChange ch;
        ch.serial = q.value(0).toInt();
        const std::optional<Kind> kind = KindFromCode(q.value(1).toString());
        ch.kind = kind ? KindLabel(*kind) : q.value(1).toString();
        ch.time = QDateTime::fromString(q.value(2).toString(), Qt::ISODate);
        ch.late = q.value(3).toInt() != 0;
        ch.unknownOrigin = q.value(4).toInt() != 0;
        for (int side = 0; side < 2; ++side) {
            if (q.value(5 + 7 * side).isNull()) {
                continue;
            }
            JournalEntry e;
            for (int i = 0; i < 7; ++i) {
                Field(e, i) = q.value(5 + 7 * side + i).toString();
            }
            (side == 0 ? ch.before : ch.after) = std::move(e);
        }
        if (PassesFilter(ch, filter)) {
            result.changes.push_back(std::move(ch));
        }
    }
    return result;
}

void BuildHistoryTable(const std::vector<HistoryChange>& changes, ReportTable* table) {
    using A = ReportTable::Align;
    table->clear();
    table->setCaption(QStringLiteral("訂正・削除履歴"));
    table->addColumn(QStringLiteral("連番"), A::Right, 800);
    table->addColumn(QStringLiteral("変更日時"), A::Left, 2500);
    table->addColumn(QStringLiteral("種別"), A::Center, 700);
    table->addColumn(QStringLiteral("前後"), A::Center, 600);
    table->addColumn(QStringLiteral("日付"), A::Left, 1300);
    table->addColumn(QStringLiteral("借方"), A::Center, 1300);
    table->addColumn(QStringLiteral("借方金額"), A::Right, 1200);
    table->addColumn(QStringLiteral("貸方"), A::Center, 1300);
    table->addColumn(QStringLiteral("貸方金額"), A::Right, 1200);
    table->addColumn(QStringLiteral("適用"), A::Left, 2600);
    table->addColumn(QStringLiteral("備考"), A::Left, 1400);
    for (const HistoryChange& c : changes) {
        QStringList marks;
        if (c.late) {
            marks << QStringLiteral("遅延入力");
        }
        if (c.unknownOrigin) {
            marks << QStringLiteral("由来不明");
        }
        const QString time = c.time.toLocalTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
        auto side = [&](const JournalEntry& e, const QString& label) {
            table->appendRow({QString::number(c.serial), time, c.kind, label, e.date,
                              e.debitAccount, e.debitAmount, e.creditAccount, e.creditAmount,
                              e.description, marks.join(QStringLiteral("・"))});
        };
        if (c.before) {
            side(*c.before, QStringLiteral("前"));
        }
        if (c.after) {
            side(*c.after, QStringLiteral("後"));
        }
    }
}
