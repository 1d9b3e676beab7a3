#include "companion/companion_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace {
// The store's own layout (PRAGMA user_version): 1 held the change history's
// tables alone; from 2 on a table `modules` keeps each module's version.
constexpr int kLayout = 2;
constexpr int kLegacyHistoryLayout = 1;

std::atomic<int> g_busyTimeoutMs{5000};

QByteArray Native(const QString& path) {
    return QFile::encodeName(path);
}

CompanionProblem ProblemFromErrno(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return CompanionProblem::FolderMissing;
        case EACCES:
        case EPERM:
        case EROFS:
            return CompanionProblem::NoPermission;
        case ENOSPC:
        case EDQUOT:
            return CompanionProblem::DiskFull;
        case EIO:
            return CompanionProblem::IoError;
        default:
            return CompanionProblem::CannotCreate;
    }
}

// Gives an existing file the book's permission bits for its group and others,
// and (where this process may) the book's owner and group. What cannot be
// changed stays as it is.
void FollowBook(const QByteArray& file, const struct stat& own, const struct stat& book) {
    const uid_t me = ::geteuid();
    if (me != 0 && own.st_uid != me) {
        return;
    }
    bool sameGroup = own.st_gid == book.st_gid;
    if (me == 0 && (own.st_uid != book.st_uid || own.st_gid != book.st_gid)) {
        sameGroup = ::lchown(file.constData(), book.st_uid, book.st_gid) == 0;
    } else if (own.st_gid != book.st_gid) {
        sameGroup = ::lchown(file.constData(), uid_t(-1), book.st_gid) == 0;
    }
    // The group's and others' bits are the book's (who may read and write it);
    // the owner's stay the owner's, who may have made it read-only on purpose.
    // A group other than the book's gets nothing: the book does not let it in.
    const mode_t wanted =
        (own.st_mode & 0700) | (book.st_mode & (sameGroup ? mode_t(0066) : mode_t(0006)));
    if ((own.st_mode & 07777) != wanted) {
        (void)::chmod(file.constData(), wanted);
    }
}
}  // namespace

QString CompanionPathFor(const QString& bookPath) {
    if (bookPath.isEmpty()) {
        return QString();
    }
    // Beside the file the book is, whatever link it was opened through.
    const QFileInfo book(bookPath);
    QString real;
    if (book.exists()) {
        real = book.canonicalFilePath();
    } else if (book.isSymLink()) {
        real = book.symLinkTarget();  // a book about to be made through a link
    } else {
        const QString folder = QFileInfo(book.absolutePath()).canonicalFilePath();
        real = folder.isEmpty() ? book.absoluteFilePath() : folder + u'/' + book.fileName();
    }
    return real + QStringLiteral(".history");
}

QString CompanionProblemText(CompanionProblem problem) {
    switch (problem) {
        case CompanionProblem::None:
            return QString();
        case CompanionProblem::Missing:
            return QStringLiteral("履歴ファイルがありません。");
        case CompanionProblem::Vanished:
            return QStringLiteral(
                "履歴ファイルが、帳簿を開いたあとで削除されたか空になりました。"
                "次に保存するときに新しい履歴を始めます。");
        case CompanionProblem::Damaged:
            return QStringLiteral("履歴ファイルの内容が壊れています。");
        case CompanionProblem::NotADatabase:
            return QStringLiteral("履歴ファイルがSQLiteのデータベースではありません。");
        case CompanionProblem::NewerVersion:
            return QStringLiteral("履歴ファイルはこのプログラムより新しい版の形式です。");
        case CompanionProblem::NoPermission:
            return QStringLiteral("履歴ファイルまたはそのフォルダーに書き込む権限がありません。");
        case CompanionProblem::Locked:
            return QStringLiteral(
                "履歴ファイルはほかのプログラムが使用中です（ロックされています）。");
        case CompanionProblem::DiskFull:
            return QStringLiteral("ディスクの空き容量が足りません。");
        case CompanionProblem::FolderMissing:
            return QStringLiteral("履歴ファイルを置くフォルダーがありません。");
        case CompanionProblem::CannotCreate:
            return QStringLiteral("履歴ファイルを作れません。");
        case CompanionProblem::IoError:
            return QStringLiteral("履歴ファイルの読み書きで入出力エラーが起きました。");
        case CompanionProblem::Other:
            break;
    }
    return QStringLiteral("履歴ファイルを読み書きできません。");
}

CompanionProblem CompanionProblemFromSqlite(int code, const QString& path) {
    if (code == SQLITE_CANTOPEN_SYMLINK) {
        return CompanionProblem::Other;  // a link in its place, not followed
    }
    switch (code & 0xff) {
        case SQLITE_OK:
        case SQLITE_ROW:
        case SQLITE_DONE:
            return CompanionProblem::None;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return CompanionProblem::Locked;
        case SQLITE_PERM:
        case SQLITE_READONLY:
        case SQLITE_AUTH:
            return CompanionProblem::NoPermission;
        case SQLITE_CORRUPT:
            return CompanionProblem::Damaged;
        case SQLITE_NOTADB:
            return CompanionProblem::NotADatabase;
        case SQLITE_FULL:
            return CompanionProblem::DiskFull;
        case SQLITE_IOERR:
            return CompanionProblem::IoError;
        case SQLITE_CANTOPEN: {
            const QFileInfo file(path);
            const QByteArray folder = Native(file.absolutePath());
            if (!QFileInfo(file.absolutePath()).isDir()) {
                return CompanionProblem::FolderMissing;
            }
            // The file itself, or (for its journal) the folder, may not be written.
            if (::access(folder.constData(), W_OK | X_OK) != 0 ||
                (file.exists() && ::access(Native(path).constData(), R_OK | W_OK) != 0)) {
                return CompanionProblem::NoPermission;
            }
            return CompanionProblem::CannotCreate;
        }
        default:
            return CompanionProblem::Other;
    }
}

int CompanionBusyTimeoutMs() {
    return g_busyTimeoutMs.load();
}

void SetCompanionBusyTimeoutMs(int ms) {
    g_busyTimeoutMs.store(ms);
}

CompanionProblem PrepareCompanionFile(const QString& path, const QString& bookPath, bool* created) {
    *created = false;
    const QByteArray file = Native(path);
    struct stat book {};
    const bool haveBook = !bookPath.isEmpty() && ::stat(Native(bookPath).constData(), &book) == 0 &&
                          S_ISREG(book.st_mode);
    struct stat own {};
    if (::lstat(file.constData(), &own) == 0) {
        // A link in its place is not followed: a root saving a user's book
        // would otherwise write to, and hand over, whatever it points at.
        if (S_ISLNK(own.st_mode)) {
            return CompanionProblem::Other;
        }
        if (!S_ISREG(own.st_mode)) {
            return CompanionProblem::CannotCreate;  // a folder or a device stands in its place
        }
        if (haveBook) {
            FollowBook(file, own, book);
            // Side files left by a program that stopped keep the database's
            // bits and owner too, or the next saver cannot roll them back.
            for (const char* suffix : {"-journal", "-wal", "-shm"}) {
                const QByteArray side = file + suffix;
                struct stat s {};
                if (::lstat(side.constData(), &s) == 0 && S_ISREG(s.st_mode)) {
                    FollowBook(side, s, book);
                }
            }
        }
        return CompanionProblem::None;
    }
    if (errno != ENOENT) {
        return ProblemFromErrno(errno);
    }
    // Made here rather than by SQLite, which would give it 0644 whatever the
    // book has: a private book keeps a private history, a group's book one the
    // group can write.
    const mode_t mode = haveBook ? (book.st_mode & 0666) : 0666;
    const int fd =
        ::open(file.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0) {
        return errno == EEXIST ? CompanionProblem::None : ProblemFromErrno(errno);
    }
    if (haveBook) {
        const bool sameGroup = ::geteuid() == 0 ? ::fchown(fd, book.st_uid, book.st_gid) == 0
                                                : ::fchown(fd, uid_t(-1), book.st_gid) == 0;
        // The umask took bits the book has; a group other than the book's gets none.
        (void)::fchmod(fd, book.st_mode & (sameGroup ? mode_t(0666) : mode_t(0606)));
    }
    // Closed before SQLite opens it: its locks are POSIX locks, which any close
    // of another descriptor of the file would drop.
    ::close(fd);
    *created = true;
    return CompanionProblem::None;
}

// ---- statements

CompanionStatement::CompanionStatement(CompanionStatement&& other) noexcept
    : store_(other.store_),
      stmt_(other.stmt_),
      failed_(other.failed_),
      texts_(std::move(other.texts_)) {
    other.stmt_ = nullptr;
}

CompanionStatement& CompanionStatement::operator=(CompanionStatement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(stmt_);
        store_ = other.store_;
        stmt_ = other.stmt_;
        failed_ = other.failed_;
        texts_ = std::move(other.texts_);
        other.stmt_ = nullptr;
    }
    return *this;
}

CompanionStatement::~CompanionStatement() {
    sqlite3_finalize(stmt_);
}

void CompanionStatement::bind(int i, qint64 value) {
    sqlite3_bind_int64(stmt_, i, value);
}

void CompanionStatement::bind(int i, QStringView text) {
    if (size_t(i) >= texts_.size()) {
        texts_.resize(size_t(i) + 1);
    }
    QByteArray& buffer = texts_[size_t(i)];
    // At most three bytes of UTF-8 for each UTF-16 code unit.
    buffer.resize(text.size() * 3 + 1);
    QStringEncoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    char* end = utf8.appendToBuffer(buffer.data(), text);
    sqlite3_bind_text(stmt_, i, buffer.constData(), int(end - buffer.constData()), SQLITE_STATIC);
}

void CompanionStatement::bindBlob(int i, const QByteArray& blob) {
    sqlite3_bind_blob64(stmt_, i, blob.constData(), sqlite3_uint64(blob.size()), SQLITE_TRANSIENT);
}

void CompanionStatement::bindNull(int i) {
    sqlite3_bind_null(stmt_, i);
}

bool CompanionStatement::next() {
    if (stmt_ == nullptr) {
        failed_ = true;
        return false;
    }
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc != SQLITE_DONE) {
        failed_ = true;
        store_->failWithCode(rc);
    }
    return false;
}

bool CompanionStatement::run() {
    while (next()) {
    }
    return !failed_;
}

void CompanionStatement::reset() {
    sqlite3_reset(stmt_);
}

qint64 CompanionStatement::int64(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

QString CompanionStatement::text(int column) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    if (p == nullptr) {
        return QString();
    }
    return QString::fromUtf8(p, sqlite3_column_bytes(stmt_, column));
}

QByteArray CompanionStatement::blob(int column) const {
    const void* p = sqlite3_column_blob(stmt_, column);
    const int n = sqlite3_column_bytes(stmt_, column);
    return p == nullptr ? QByteArray() : QByteArray(static_cast<const char*>(p), n);
}

bool CompanionStatement::isNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

// ---- the store

CompanionStore::CompanionStore(const QString& path, Access access, const QString& bookPath)
    : path_(path) {
    open(access, bookPath);
}

CompanionStore::~CompanionStore() {
    if (inTransaction_) {
        rollback();
    }
    sqlite3_close_v2(db_);
}

bool CompanionStore::open(Access access, const QString& bookPath) {
    if (access == Access::Read) {
        if (!QFileInfo::exists(path_)) {
            fail(CompanionProblem::Missing);
            return false;
        }
    } else if (const CompanionProblem p = PrepareCompanionFile(path_, bookPath, &created_);
               p != CompanionProblem::None) {
        fail(p);
        return false;
    }
    // A reader that may write opens read-write all the same: a save cut off
    // leaves a journal that the next opener must roll back before anyone reads.
    const QByteArray folder = Native(QFileInfo(path_).absolutePath());
    const bool writable =
        access == Access::Write || (::access(Native(path_).constData(), R_OK | W_OK) == 0 &&
                                    ::access(folder.constData(), W_OK | X_OK) == 0);
    const int flags = (writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) |
                      SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW;
    // SQLite's count of its own memory takes a lock on every allocation; the
    // store has no use for it.
    static std::once_flag quiet;
    std::call_once(quiet, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
    const int rc = sqlite3_open_v2(Native(path_).constData(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        failWithCode(rc);
        return false;
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, CompanionBusyTimeoutMs());
    readLayout();
    if (!ok()) {
        return false;
    }
    if (layout_ > kLayout) {
        fail(CompanionProblem::NewerVersion);
        return false;
    }
    if (access == Access::Write) {
        // A rollback journal rather than WAL: it exists only while a save
        // writes, and readers need nothing but read access to the file (WAL
        // wants every reader to write its shared-memory file). FULL makes each
        // save's record durable before the book is written.
        CompanionStatement mode = prepare("PRAGMA journal_mode=DELETE");
        mode.run();
        if (!ok()) {
            return false;
        }
        exec("PRAGMA synchronous=FULL");
    }
    return ok();
}

void CompanionStore::readLayout() {
    CompanionStatement q = prepare("PRAGMA user_version");
    if (q.next()) {
        layout_ = int(q.int64(0));
    }
}

void CompanionStore::fail(CompanionProblem problem, const QString& detail) {
    if (problem_ != CompanionProblem::None || problem == CompanionProblem::None) {
        return;
    }
    problem_ = problem;
    detail_ = detail;
}

void CompanionStore::failWithCode(int code) {
    QString detail = QString::fromUtf8(sqlite3_errstr(code));
    if (db_ != nullptr && sqlite3_errcode(db_) == code) {
        detail = QString::fromUtf8(sqlite3_errmsg(db_));
    }
    fail(CompanionProblemFromSqlite(code, path_), detail);
}

bool CompanionStore::exec(const char* sql) {
    if (!ok()) {
        return false;
    }
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        failWithCode(rc);
        return false;
    }
    return true;
}

CompanionStatement CompanionStore::prepare(const char* sql) {
    if (!ok()) {
        return CompanionStatement(this, nullptr);
    }
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        failWithCode(rc);
        sqlite3_finalize(stmt);
        stmt = nullptr;
    }
    return CompanionStatement(this, stmt);
}

CompanionStatement CompanionStore::prepare(const QString& sql) {
    return prepare(sql.toUtf8().constData());
}

bool CompanionStore::begin() {
    // IMMEDIATE: the write lock is taken (or found held) at once, not half-way
    // through the save.
    inTransaction_ = exec("BEGIN IMMEDIATE");
    return inTransaction_;
}

bool CompanionStore::commit() {
    if (!inTransaction_) {
        return false;
    }
    if (!exec("COMMIT")) {
        rollback();
        return false;
    }
    inTransaction_ = false;
    return true;
}

void CompanionStore::rollback() {
    if (!inTransaction_) {
        return;
    }
    inTransaction_ = false;
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA user_version", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
        layout_ = sqlite3_column_int(stmt, 0);
    }
    sqlite3_finalize(stmt);
}

qint64 CompanionStore::lastInsertId() const {
    return sqlite3_last_insert_rowid(db_);
}

int CompanionStore::moduleVersion(const char* module) {
    if (layout_ == 0) {
        return 0;
    }
    if (layout_ == kLegacyHistoryLayout) {
        return std::strcmp(module, "history") == 0 ? 1 : 0;
    }
    CompanionStatement q = prepare("SELECT version FROM modules WHERE name = ?");
    q.bind(1, QString::fromLatin1(module));
    return q.next() ? int(q.int64(0)) : 0;
}

bool CompanionStore::migrate(const CompanionModule& module) {
    if (!ok()) {
        return false;
    }
    if (layout_ < kLayout) {
        if (!exec("CREATE TABLE modules (name TEXT PRIMARY KEY, version INTEGER NOT NULL)")) {
            return false;
        }
        if (layout_ == kLegacyHistoryLayout &&
            !exec("INSERT INTO modules (name, version) VALUES ('history', 1)")) {
            return false;
        }
        if (!exec("PRAGMA user_version = 2")) {
            return false;
        }
        layout_ = kLayout;
    }
    const int from = moduleVersion(module.name);
    if (!ok()) {
        return false;
    }
    if (from > module.version()) {
        fail(CompanionProblem::NewerVersion);
        return false;
    }
    if (from == module.version()) {
        return true;
    }
    for (int v = from; v < module.version(); ++v) {
        const CompanionMigrationStep& step = module.steps[size_t(v)];
        for (const char* sql : step.statements) {
            if (!exec(sql)) {
                return false;
            }
        }
        if (step.run != nullptr && !step.run(*this)) {
            fail(CompanionProblem::Other);
            return false;
        }
    }
    CompanionStatement set =
        prepare("INSERT OR REPLACE INTO modules (name, version) VALUES (?, ?)");
    set.bind(1, QString::fromLatin1(module.name));
    set.bind(2, qint64(module.version()));
    return set.run();
}

bool CompanionStore::copyTo(const QString& target, const QString& targetBook) {
    if (!ok()) {
        return false;
    }
    bool made = false;
    if (const CompanionProblem p = PrepareCompanionFile(target, targetBook, &made);
        p != CompanionProblem::None) {
        fail(p);
        return false;
    }
    sqlite3* to = nullptr;
    int rc = sqlite3_open_v2(Native(target).constData(), &to,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW,
                             nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(to, CompanionBusyTimeoutMs());
        sqlite3_backup* copy = sqlite3_backup_init(to, "main", db_, "main");
        if (copy == nullptr) {
            rc = sqlite3_errcode(to);
        } else {
            sqlite3_backup_step(copy, -1);
            rc = sqlite3_backup_finish(copy);
        }
    }
    sqlite3_close_v2(to);
    if (rc != SQLITE_OK) {
        fail(CompanionProblemFromSqlite(rc, target), QString::fromUtf8(sqlite3_errstr(rc)));
        if (made) {
            QFile::remove(target);
        }
        return false;
    }
    return true;
}
