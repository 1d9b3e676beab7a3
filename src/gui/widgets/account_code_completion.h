#pragma once

#include <QString>
#include <vector>

#include "book/book.h"

class QComboBox;

// An account box that also takes account codes: its suggestion list shows
// "code　name" and offers an account as soon as either its code or its name
// starts with what is typed; taking a suggestion puts the name into the box.
// Call it before ListSuggestions, which then works this list.
void SuggestCodesAndNames(QComboBox* box);
// The suggestions of the box refilled from the accounts (placeholders left out).
void SetCodeSuggestions(QComboBox* box, const std::vector<Account>& accounts);

// The names of the accounts whose code is exactly `code`, in table order; a
// code two accounts share gives both.
QStringList AccountNamesWithCode(const std::vector<Account>& accounts, const QString& code);

// A box whose text is exactly the code of one account and no account's name
// gets that account's name; true when it did. Any other text is left as it is.
bool TakeAccountByCode(QComboBox* box, const std::vector<Account>& accounts);
