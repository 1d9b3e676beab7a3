#pragma once

#include <QString>
#include <optional>

#include "book/book.h"

// What the history module's tables hold: the kinds of change and the seven
// texts of an entry, as stored. Internal to the history module.
namespace history_db {

// Names of the change kinds as stored, and as shown.
enum class Kind { Registered, Added, Corrected, Deleted };
QString KindCode(Kind kind);
std::optional<Kind> KindFromCode(const QString& code);
QString KindLabel(Kind kind);

// The seven texts in the order of the change table's columns.
const char* const kFieldColumns[7] = {"date",           "debit_account", "debit_amount",
                                      "credit_account", "credit_amount", "description",
                                      "priority_key"};
QString& Field(JournalEntry& e, int i);
const QString& Field(const JournalEntry& e, int i);

// Changes of the chart of accounts as stored: an account added, changed (its
// name, classes, code or opening balance) or deleted.
enum class AccountKind { Added, Changed, Deleted };
QString AccountKindCode(AccountKind kind);
std::optional<AccountKind> AccountKindFromCode(const QString& code);

// The basic information's three fields as stored, and as shown.
const char* const kInfoFields[3] = {"company_name", "closing_period", "fiscal_year"};
QString InfoFieldLabel(int i);
const QString& InfoField(const CompanyInfo& c, int i);

}  // namespace history_db
