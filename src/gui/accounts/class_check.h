#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "book/book.h"

// Accounts whose three classes are no row of the class table (an older
// program's 税金, a damaged 収益／流動資産): the statements cannot place them,
// so the user is told which, as "名前（所属1／所属2）", in table order.
QStringList AccountsOutsideTheClassTable(const std::vector<Account>& accounts);
bool IsInClassTable(const QString& class1, const QString& class2, const QString& class3);

// Said when a book with such accounts is opened.
QString OutsideTheClassTableNotice(const QStringList& named);
// Asked when 編集完了 would store such accounts.
QString OutsideTheClassTableQuestion(const QStringList& named);

// Asked before an account is added under, or renamed to, a name that journal
// rows already carry without the account existing: from then on those rows
// count for it.
QString OrphanRowsQuestion(const QString& name, int rows);
