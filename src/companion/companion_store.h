#pragma once

#include <QSqlDatabase>
#include <QString>

// The companion file beside a book file NAME.trvo: NAME.trvo.history, one SQLite
// database for everything the book's fixed layout has no room for. The store
// opens and closes it and keeps its schema version; each module above it (the
// change history first) keeps its own tables in it.
QString CompanionPathFor(const QString& bookPath);

// One connection to a companion file for the length of one operation.
class CompanionStore {
  public:
    constexpr static int kSchemaVersion = 1;

    // `create`: make the file when it is missing; otherwise a missing file
    // fails to open.
    CompanionStore(const QString& path, bool create);
    ~CompanionStore();
    CompanionStore(const CompanionStore&) = delete;
    CompanionStore& operator=(const CompanionStore&) = delete;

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
