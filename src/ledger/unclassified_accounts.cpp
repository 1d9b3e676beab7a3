#include "ledger/unclassified_accounts.h"

#include "accounts/class_table.h"

namespace {

bool HasFigures(const PeriodBalanceRow& row) {
    return !row.balance.isZero() || row.entryCount > 0;
}

QString Described(const PeriodBalanceRow& row) {
    QString classes = row.class1 + u"／"_qs + row.class2;
    if (!row.class3.isEmpty()) {
        classes += u"／"_qs + row.class3;
    }
    return row.name + u"（"_qs + classes + u"）"_qs;
}

}  // namespace

QStringList LeftOutOfIncomeStatement(const PeriodBalanceTable& balances) {
    const ClassTable& classes = ClassTable::Instance();
    QStringList sections;
    for (int t = 4; t <= 6; ++t) {
        sections += classes.SecondLevels(t);
    }
    QStringList out;
    for (const PeriodBalanceRow& row : balances) {
        const int t = classes.TopPosition(row.class1);
        const bool incomeClass = (t >= 4 && t <= 6) || row.class1 == u"税金"_qs;
        if (incomeClass && HasFigures(row) && !sections.contains(row.class2)) {
            out << Described(row);
        }
    }
    return out;
}

QStringList LeftOutOfBalanceSheet(const PeriodBalanceTable& balances) {
    const ClassTable& classes = ClassTable::Instance();
    QStringList out;
    for (const PeriodBalanceRow& row : balances) {
        const int t = classes.TopPosition(row.class1);
        if (t >= 1 && t <= 3 && HasFigures(row) &&
            !classes.IsClassRow(row.class1, row.class2, row.class3)) {
            out << Described(row);
        }
    }
    return out;
}

QString LeftOutCaptionNote(const QStringList& accounts) {
    if (accounts.isEmpty()) {
        return {};
    }
    constexpr int kNamed = 3;
    QString names = accounts.mid(0, kNamed).join(u"、"_qs);
    if (accounts.size() > kNamed) {
        names += u"ほか"_qs + QString::number(accounts.size() - kNamed) + u"件"_qs;
    }
    return u"　※分類が勘定科目表にないため除いた科目: "_qs + names;
}

QString LeftOutMessage(const QStringList& accounts) {
    return u"次の勘定科目は所属の組み合わせが勘定科目表にないため、集計から除きました"
           u"（勘定科目設定で所属を直してください）: "_qs +
           accounts.join(u"、"_qs);
}
