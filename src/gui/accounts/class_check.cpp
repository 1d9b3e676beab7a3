#include "gui/accounts/class_check.h"

#include "accounts/class_table.h"

namespace {
// More names than this are summed up: a message box must fit the screen.
constexpr qsizetype kNamedAtMost = 10;

QString NameList(const QStringList& named) {
    QStringList lines = named.mid(0, kNamedAtMost);
    if (named.size() > kNamedAtMost) {
        lines.push_back(QStringLiteral("ほか%1件").arg(named.size() - kNamedAtMost));
    }
    return lines.join(QStringLiteral("\r\n"));
}
}  // namespace

bool IsInClassTable(const QString& class1, const QString& class2, const QString& class3) {
    return ClassTable::Instance().IsClassRow(class1, class2, class3);
}

QStringList AccountsOutsideTheClassTable(const std::vector<Account>& accounts) {
    QStringList named;
    for (const Account& a : accounts) {
        if (a.isPlaceholder() || IsInClassTable(a.class1, a.class2, a.class3)) {
            continue;
        }
        QString classes = a.class1 + u'／' + a.class2;
        if (!a.class3.isEmpty()) {
            classes += u'／' + a.class3;
        }
        named.push_back(a.name + u'（' + classes + u'）');
    }
    return named;
}

QString OutsideTheClassTableNotice(const QStringList& named) {
    return QStringLiteral(
               "次の勘定科目は所属の組み合わせが分類表にないため、損益計算書と貸借対照表に"
               "表れません。「設定」→「勘定科目設定」の「変更」で所属を選び直してください。\r\n") +
           NameList(named);
}

QString OutsideTheClassTableQuestion(const QStringList& named) {
    return QStringLiteral(
               "次の勘定科目は所属の組み合わせが分類表にないため、損益計算書と貸借対照表に"
               "表れません。このまま更新しますか？\r\n") +
           NameList(named);
}

QString OrphanRowsQuestion(const QString& name, int rows) {
    return QStringLiteral(
               "勘定科目「%1」を使っている仕訳が%2件ありますが、その勘定科目は"
               "ありません。この名前にすると、これらの仕訳がこの勘定科目の残高に"
               "入ります。よろしいですか？")
        .arg(name)
        .arg(rows);
}
