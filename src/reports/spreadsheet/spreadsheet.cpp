#include "reports/spreadsheet/spreadsheet.h"

#include "book/file_replacement.h"
#include "book/output_target.h"
#include "book/owned_temp_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <cerrno>
#include <optional>
#include <random>
#include <string>

SpreadsheetError::SpreadsheetError(const QString& message)
    : std::runtime_error(message.toStdString()), message_(message) {}

Worksheet::~Worksheet() = default;
Workbook::~Workbook() = default;
SpreadsheetApp::~SpreadsheetApp() = default;

QString SheetNameProblem(const QString& name, const QStringList& otherSheetNames) {
    const QString quoted = QStringLiteral("「") + name + QStringLiteral("」");
    if (name.isEmpty()) {
        return QStringLiteral("空のシート名は使えません。");
    }
    if (name.size() > 31) {
        return QStringLiteral("シート名") + quoted +
               QStringLiteral("は31文字を超えるため使えません。");
    }
    static const QString kForbidden = QStringLiteral(":\\/?*[]");
    for (const QChar c : name) {
        if (kForbidden.contains(c)) {
            return QStringLiteral("シート名") + quoted +
                   QStringLiteral("には使えない文字（: \\ / ? * [ ]）が含まれています。");
        }
    }
    if (name.startsWith(u'\'') || name.endsWith(u'\'')) {
        return QStringLiteral("シート名") + quoted +
               QStringLiteral("は先頭や末尾に「'」があるため使えません。");
    }
    for (const QString& other : otherSheetNames) {
        if (other.compare(name, Qt::CaseInsensitive) == 0) {
            return QStringLiteral("シート名") + quoted +
                   QStringLiteral("は同じブックの別のシートで使われています。");
        }
    }
    return {};
}

namespace {

constexpr int kMaxSheetName = 31;

QString CutTo(const QString& text, int length) {
    if (text.size() <= length) {
        return text;
    }
    // Never half a character made of two code units.
    const int cut = text.at(length - 1).isHighSurrogate() ? length - 1 : length;
    return text.left(cut);
}

}  // namespace

QString UsableSheetName(const QString& name, const QStringList& otherSheetNames) {
    if (SheetNameProblem(name, otherSheetNames).isEmpty()) {
        return name;
    }
    static const QString kForbidden = QStringLiteral(":\\/?*[]");
    QString base = name;
    for (QChar& c : base) {
        if (kForbidden.contains(c)) {
            c = u'_';
        }
    }
    if (base.isEmpty()) {
        base = QStringLiteral("科目");
    }
    base = CutTo(base, kMaxSheetName);
    if (base.startsWith(u'\'')) {
        base[0] = u'_';
    }
    if (base.endsWith(u'\'')) {
        base[base.size() - 1] = u'_';
    }
    if (SheetNameProblem(base, otherSheetNames).isEmpty()) {
        return base;
    }
    for (int k = 2;; ++k) {
        const QString suffix = QStringLiteral(" (%1)").arg(k);
        const QString candidate = CutTo(base, kMaxSheetName - int(suffix.size())) + suffix;
        if (SheetNameProblem(candidate, otherSheetNames).isEmpty()) {
            return candidate;
        }
    }
}

int SaveFormatRows(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    const bool excel97 = suffix != QStringLiteral("xlsx") && suffix != QStringLiteral("ods");
    return excel97 ? kXlsRows : 0;
}

QString SaveFormatProblem(const QString& path, int lastRow) {
    const int rows = SaveFormatRows(path);
    if (rows > 0 && lastRow > rows) {
        return QStringLiteral("Excel 97形式（.xls）のシートは65,536行までのため、%1行の表は「")
                   .arg(lastRow) +
               path +
               QStringLiteral("」に保存できません。拡張子 .xlsx または .ods で保存してください。");
    }
    return {};
}

namespace {

// The file a save at `path` writes: links followed, also a dangling one.
QString ResolvedTarget(const QString& path) {
    return ResolveOutputTarget(path).path;
}

QString Quoted(const QString& text) {
    return QStringLiteral("「") + text + QStringLiteral("」");
}

// A lock file of the office: ",USER,HOST,DATE,PROFILE;" (the first field is
// empty; the profile is the URL of the office's profile folder).
struct OfficeLock {
    QString path;
    QString user, host, time, profile;
};

QString OfficeLockPath(const QString& target) {
    const QFileInfo info(target);
    return info.absolutePath() + QStringLiteral("/.~lock.") + info.fileName() + u'#';
}

std::optional<OfficeLock> ReadOfficeLock(const QString& target) {
    OfficeLock lock;
    lock.path = OfficeLockPath(target);
    struct stat st {};
    if (::lstat(QFile::encodeName(lock.path).constData(), &st) != 0) {
        return std::nullopt;
    }
    QFile file(lock.path);
    if (S_ISREG(st.st_mode) && file.open(QIODevice::ReadOnly)) {
        QString text = QString::fromUtf8(file.read(4096)).trimmed();
        if (text.endsWith(u';')) {
            text.chop(1);
        }
        const QStringList fields = text.split(u',');
        if (fields.size() >= 5) {
            lock.user = fields[1];
            lock.host = fields[2];
            lock.time = fields[3];
            lock.profile = fields.mid(4).join(u',');
        }
    }
    return lock;
}

QString ThisHost() {
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    return QString::fromLocal8Bit(name);
}

// Whether a process of this machine that we can look into has `target` open
// (a running office keeps the document it shows open).
bool OpenByAProcess(const QString& target) {
    const QByteArray wanted = QFile::encodeName(QFileInfo(target).canonicalFilePath());
    if (wanted.isEmpty()) {
        return false;
    }
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) {
        return true;  // cannot tell: the lock holds
    }
    bool open = false;
    while (const dirent* p = ::readdir(proc)) {
        if (open || p->d_name[0] < '1' || p->d_name[0] > '9') {
            continue;
        }
        const std::string fds = std::string("/proc/") + p->d_name + "/fd";
        DIR* dir = ::opendir(fds.c_str());
        if (dir == nullptr) {
            continue;
        }
        while (const dirent* f = ::readdir(dir)) {
            char link[4096];
            const std::string fd = fds + '/' + f->d_name;
            const ssize_t n = ::readlink(fd.c_str(), link, sizeof link);
            if (n == wanted.size() && QByteArray(link, int(n)) == wanted) {
                open = true;
                break;
            }
        }
        ::closedir(dir);
    }
    ::closedir(proc);
    return open;
}

// A lock its office left behind when it crashed: written on this machine, by
// an office whose processes we can all see (its profile is this user's, or we
// see every process), and no process has the file open any more.
bool Stale(const OfficeLock& lock, const QString& target) {
    if (lock.host.isEmpty() || lock.host != ThisHost()) {
        return false;
    }
    if (::getuid() != 0) {
        const QString profile = QUrl(lock.profile).toLocalFile();
        struct stat st {};
        if (profile.isEmpty() || ::stat(QFile::encodeName(profile).constData(), &st) != 0 ||
            st.st_uid != ::getuid()) {
            return false;
        }
    }
    return !OpenByAProcess(target);
}

// The lock of an office that holds `target` open, if any.
std::optional<OfficeLock> LiveOfficeLock(const QString& target) {
    std::optional<OfficeLock> lock = ReadOfficeLock(target);
    if (lock && Stale(*lock, target)) {
        return std::nullopt;
    }
    return lock;
}

void RemoveStaleOfficeLock(const QString& target) {
    const std::optional<OfficeLock> lock = ReadOfficeLock(target);
    if (lock && Stale(*lock, target)) {
        ::unlink(QFile::encodeName(lock->path).constData());
    }
}

}  // namespace

QString DiskFullMessage(const QString& path) {
    return QStringLiteral("ディスクの空きが足りないため、ファイル") + Quoted(path) +
           QStringLiteral("に保存できませんでした。空きを作ってからもう一度保存してください。");
}

QString OfficeTemporaryFolderPattern() {
    return QDir::tempPath() + QStringLiteral("/torivo-office-") + QString::number(::getpid()) +
           QStringLiteral("-XXXXXX");
}

QString SaveTargetProblem(const QString& path) {
    const OutputTarget output = ResolveOutputTarget(path);
    if (!output.problem.isEmpty()) {
        return output.problem;
    }
    const QString target = output.path;
    const QFileInfo info(target);
    const QString folder = info.absolutePath();
    if (!QFileInfo(folder).isDir()) {
        return QStringLiteral("保存先のフォルダ") + Quoted(folder) +
               QStringLiteral("がありません。");
    }
    std::optional<OfficeLock> lock = LiveOfficeLock(target);
    if (!lock && target != QFileInfo(path).absoluteFilePath()) {
        lock = LiveOfficeLock(QFileInfo(path).absoluteFilePath());
    }
    if (lock) {
        QString message = QStringLiteral("ファイル") + Quoted(target) +
                          QStringLiteral(
                              "はほかのところ（LibreOfficeなど）で開かれているため保存できません。"
                              "閉じてからもう一度保存してください。");
        if (!lock->user.isEmpty() || !lock->host.isEmpty()) {
            message += QStringLiteral("\r\n（%1で%2が%3から開いています。ロックファイル：%4）")
                           .arg(lock->host, lock->user, lock->time, lock->path);
        }
        return message;
    }
    const QByteArray name = QFile::encodeName(target);
    struct stat st {};
    if (::stat(name.constData(), &st) == 0) {
        // A file nobody may write is read-only on purpose, also for the superuser.
        if ((st.st_mode & 0222) == 0 || ::access(name.constData(), W_OK) != 0) {
            return QStringLiteral("ファイル") + Quoted(target) +
                   QStringLiteral("は読み取り専用のため保存できません。");
        }
    }
    if (::access(QFile::encodeName(folder).constData(), W_OK) != 0) {
        return QStringLiteral("フォルダ") + Quoted(folder) + QStringLiteral("に書き込めません。");
    }
    return {};
}

void ReplaceFileWith(const QString& path,
                     const std::function<void(const QString& temporary)>& write,
                     const std::function<bool()>& keep) {
    const QString problem = SaveTargetProblem(path);
    if (!problem.isEmpty()) {
        throw SpreadsheetError(problem);
    }
    const QString target = ResolvedTarget(path);
    RemoveStaleOfficeLock(target);
    const QFileInfo info(target);
    const QByteArray targetName = QFile::encodeName(target);
    struct stat existing {};
    const bool existed = ::stat(targetName.constData(), &existing) == 0;

    // Named as every temporary file of ours beside a file it replaces, so a
    // crash's leftovers are cleaned up like those of a book.
    RemoveStaleTempFiles(target);
    QString temporary;
    int fd = -1;
    std::random_device random;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temporary = OwnedTempFilePath(target, random());
        fd = ::open(QFile::encodeName(temporary).constData(),
                    O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd < 0) {
        throw SpreadsheetError(QStringLiteral("フォルダ") + Quoted(info.absolutePath()) +
                               QStringLiteral("に書き込めません。"));
    }
    if (existed) {
        ::fchmod(fd, existing.st_mode & 07777);
    }
    ::close(fd);
    const QByteArray temporaryName = QFile::encodeName(temporary);
    struct Remove {
        const QByteArray& name;
        bool armed = true;
        ~Remove() {
            if (armed) {
                ::unlink(name.constData());
            }
        }
    } remove{temporaryName};
    write(temporary);
    // The writer may have put a file of its own in the temporary file's place.
    if (existed) {
        ::chmod(temporaryName.constData(), existing.st_mode & 07777);
    }
    const int written = ::open(temporaryName.constData(), O_RDONLY | O_CLOEXEC);
    const bool synced = written >= 0 && ::fsync(written) == 0;
    const int syncError = errno;
    if (written >= 0) {
        ::close(written);
    }
    if (!synced && (syncError == ENOSPC || syncError == EDQUOT)) {
        throw SpreadsheetError(DiskFullMessage(target));
    }
    if (synced && keep && !keep()) {
        throw SpreadsheetStopped();  // the temporary file goes with `remove`
    }
    if (!synced || ::rename(temporaryName.constData(), targetName.constData()) != 0) {
        throw SpreadsheetError(QStringLiteral("ファイル") + Quoted(target) +
                               QStringLiteral("に保存できませんでした。"));
    }
    remove.armed = false;
    SyncFolder(info.absolutePath());
}

QString TemplateDamagedMessage(const QString& path) {
    return QStringLiteral("ひな形ファイルが壊れています。\r\n") + path;
}
