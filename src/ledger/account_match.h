#pragma once

#include <QHash>
#include <QString>

#include "book/book.h"

// Last year's accounts by this year's: by name first, then by code (a code
// that only one account of this year has, and whose account was not matched
// by name). Key: last year's account name; value: this year's name. An
// account of last year not in the map has no counterpart.
using AccountMatch = QHash<QString, QString>;
AccountMatch MatchAccounts(const Book& current, const Book& previous);
