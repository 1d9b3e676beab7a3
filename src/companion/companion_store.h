#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// The companion file beside a book file NAME.trvo: NAME.trvo.history, one SQLite
// database for everything the book's fixed layout has no room for. The store
// opens and closes it, keeps its layout version and each module's schema
// version, gives it the book's owner, group and permission bits, and names every
// failure by its cause. Each module above it (the change history first) keeps
// its own tables, made and migrated through `CompanionStore::migrate`.
//
// The companion belongs to the book's file, not to the name it was opened by:
// a symlinked book and its target share one.
QString CompanionPathFor(const QString& bookPath);

// Why the companion could not be read or written.
enum class CompanionProblem {
    None,
    Missing,        // there is no companion file (only an error where one was expected)
    Vanished,       // deleted or emptied since the book was opened
    Damaged,        // an SQLite database whose contents are damaged
    NotADatabase,   // a file that is not an SQLite database at all
    NewerVersion,   // written by a newer version of the program
    NoPermission,   // the file or its folder may not be written (or read)
    Locked,         // another program holds it
    DiskFull,       // no space left on the disk
    FolderMissing,  // the folder it belongs in does not exist
    CannotCreate,   // it could not be created for another reason
    IoError,        // the system reported a read or write error
    Other,          // anything else SQLite reported
};

// The cause as the user reads it, one sentence ending in "。".
QString CompanionProblemText(CompanionProblem problem);
// The cause of an SQLite result code (primary or extended). `path` is the
// companion file: a file that cannot be opened is told apart by its folder.
CompanionProblem CompanionProblemFromSqlite(int code, const QString& path);

// How long an operation waits for another program holding the companion before
// it gives up as Locked. Tests shorten it and put it back.
int CompanionBusyTimeoutMs();
void SetCompanionBusyTimeoutMs(int ms);

class CompanionStore;

// A prepared statement of one store. Values are bound by 1-based position;
// columns read by 0-based position.
class CompanionStatement {
  public:
    CompanionStatement() = default;
    CompanionStatement(CompanionStatement&& other) noexcept;
    CompanionStatement& operator=(CompanionStatement&& other) noexcept;
    CompanionStatement(const CompanionStatement&) = delete;
    CompanionStatement& operator=(const CompanionStatement&) = delete;
    ~CompanionStatement();

    bool ok() const { return stmt_ != nullptr; }

    void bind(int i, qint64 value);
    // Converted into a buffer the statement keeps for parameter i, which
    // is reused: binding a row of texts allocates nothing once warm.
    void bind(int i, QStringView text);
    void bindBlob(int i, const QByteArray& blob);
    void bindNull(int i);

    // Steps once: true when a row is there to read. Done or failed gives false;
    // a failure is recorded in the store (`failed()` tells them apart).
    bool next();
    // Steps to the end: true when the statement ran without failure.
    bool run();
    // Ready to bind and run again.
    void reset();
    bool failed() const { return failed_; }

    qint64 int64(int column) const;
    QString text(int column) const;  // NULL reads as a null QString
    QByteArray blob(int column) const;
    bool isNull(int column) const;

  private:
    friend class CompanionStore;
    CompanionStatement(CompanionStore* store, sqlite3_stmt* stmt) : store_(store), stmt_(stmt) {}
    CompanionStore* store_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    bool failed_ = false;
    std::vector<QByteArray> texts_;  // by parameter
};

// One schema step of a module: its statements, then (if given) code for what
// SQL cannot do alone.
struct CompanionMigrationStep {
    std::vector<const char*> statements;
    bool (*run)(CompanionStore& store) = nullptr;
};

// A module's schema: steps[i] takes the module's tables from version i to i + 1.
struct CompanionModule {
    const char* name;
    std::vector<CompanionMigrationStep> steps;
    int version() const { return int(steps.size()); }
};

// One connection to a companion file for the length of one operation. The
// first failure is kept: `problem()` names it and `detail()` holds SQLite's own
// words.
class CompanionStore {
  public:
    enum class Access {
        Read,   // the file must exist; nothing is written
        Write,  // made when missing, with the book's owner, group and mode
    };
    // `bookPath`: the book the companion belongs to, whose owner, group and
    // permission bits the companion takes (when the book exists).
    CompanionStore(const QString& path, Access access, const QString& bookPath = QString());
    ~CompanionStore();
    CompanionStore(const CompanionStore&) = delete;
    CompanionStore& operator=(const CompanionStore&) = delete;

    bool ok() const { return problem_ == CompanionProblem::None; }
    CompanionProblem problem() const { return problem_; }
    const QString& detail() const { return detail_; }
    const QString& path() const { return path_; }
    // The file was made by this connection (and holds nothing yet).
    bool created() const { return created_; }
    // The file holds no table of any module yet.
    bool empty() const { return layout_ == 0; }

    // The version of a module's tables in the file (0: none yet).
    int moduleVersion(const char* module);
    // Brings a module's tables to its latest version. Call inside a
    // transaction; a module newer than `module` knows fails as NewerVersion.
    bool migrate(const CompanionModule& module);

    bool begin();
    bool commit();
    void rollback();
    bool exec(const char* sql);
    CompanionStatement prepare(const char* sql);
    CompanionStatement prepare(const QString& sql);
    // The row id of the last row inserted.
    qint64 lastInsertId() const;

    // Records a failure of this store (kept only when it is the first).
    void fail(CompanionProblem problem, const QString& detail = QString());
    void failWithCode(int code);

    // Copies the whole companion into the file `target` (made as for Write,
    // after the book `targetBook`), for a book saved under a new name.
    bool copyTo(const QString& target, const QString& targetBook);

  private:
    bool open(Access access, const QString& bookPath);
    void readLayout();

    QString path_;
    sqlite3* db_ = nullptr;
    CompanionProblem problem_ = CompanionProblem::None;
    QString detail_;
    bool created_ = false;
    bool inTransaction_ = false;
    int layout_ = 0;  // the store's own layout version (PRAGMA user_version)
};

// Makes the companion file `path` when it does not exist yet, with the owner,
// group and permission bits of `bookPath` (or the user's defaults when there is
// no book yet); puts them right on an existing one. Returns the problem when
// the file cannot be made.
CompanionProblem PrepareCompanionFile(const QString& path, const QString& bookPath, bool* created);
