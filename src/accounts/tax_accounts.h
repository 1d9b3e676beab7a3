#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "book/book.h"

// The accounts the consumption-tax entries post to, made when a book lacks
// them: 仮払消費税, 未収消費税等 (流動資産), 仮受消費税, 未払消費税等 (流動負債),
// 租税公課 (販売費および一般管理費), 雑収入 (営業外収益), 雑損失 (営業外費用),
// with the standard charts' codes, or the next free code after it.

// The accounts of `names` that `book` does not have, as they would be added;
// a name this table does not know is left out.
std::vector<Account> MissingTaxAccounts(const Book& book, const QStringList& names);

// Adds `accounts` to the table at their place in code order (after accounts of
// the same code text). A book with only its placeholder loses the placeholder.
void AddAccountsInCodeOrder(Book& book, const std::vector<Account>& accounts);
