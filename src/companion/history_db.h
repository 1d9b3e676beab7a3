#pragma once

#include <QSqlDatabase>
#include <QString>
#include <optional>

#include "book/book.h"

// One connection to a history file for the length of one operation. Internal
// to the history library.
namespace history_db {

constexpr int kSchemaVersion = 1;

class Connection {
  public:
    // `create`: make the file when it is missing; otherwise a missing file
    // fails to open.
    Connection(const QString& path, bool create);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool ok() const { return error_.isEmpty(); }
    const QString& error() const { return error_; }
    QSqlDatabase& db() { return db_; }
    // The schema version the file has (0: empty file).
    int version() const { return version_; }

  private:
    QString name_;
    QSqlDatabase db_;
    QString error_;
    int version_ = 0;
};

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

}  // namespace history_db
