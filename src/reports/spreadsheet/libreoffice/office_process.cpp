#include "reports/spreadsheet/libreoffice/office_process.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QByteArray>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Process groups of the offices now running, for the signal handler. A fixed
// table of atomics: the handler may neither lock nor allocate.
constexpr int kMaxOffices = 16;
std::array<std::atomic<pid_t>, kMaxOffices> g_offices{};
struct sigaction g_previous[3];
constexpr int kSignals[3] = {SIGINT, SIGTERM, SIGHUP};
std::once_flag g_handlersOnce;

void EndOfficesOnSignal(int sig) {
    for (auto& slot : g_offices) {
        const pid_t group = slot.load();
        if (group > 0) {
            ::kill(-group, SIGKILL);
        }
    }
    for (int k = 0; k < 3; ++k) {
        if (kSignals[k] == sig) {
            sigaction(sig, &g_previous[k], nullptr);
        }
    }
    raise(sig);
}

void InstallHandlers() {
    std::call_once(g_handlersOnce, [] {
        for (int k = 0; k < 3; ++k) {
            struct sigaction current {};
            sigaction(kSignals[k], nullptr, &current);
            // A program that chose to ignore the signal keeps ignoring it.
            if (current.sa_handler == SIG_IGN) {
                g_previous[k] = current;
                continue;
            }
            struct sigaction ours {};
            ours.sa_handler = EndOfficesOnSignal;
            sigemptyset(&ours.sa_mask);
            ours.sa_flags = SA_RESTART;
            sigaction(kSignals[k], &ours, &g_previous[k]);
        }
    });
}

void Register(pid_t pid) {
    for (auto& slot : g_offices) {
        pid_t expected = 0;
        if (slot.compare_exchange_strong(expected, pid)) {
            return;
        }
    }
}

void Unregister(pid_t pid) {
    for (auto& slot : g_offices) {
        pid_t expected = pid;
        slot.compare_exchange_strong(expected, 0);
    }
}

const QString& ProfilePrefix() {
    static const QString prefix = QStringLiteral("torivo-office-");
    return prefix;
}

// Whether `name` (the part after a prefix) begins with the id of a process of
// ours that has ended.
bool OwnerGone(const QString& name) {
    bool numeric = false;
    const pid_t owner = pid_t(name.section(u'-', 0, 0).toInt(&numeric));
    return numeric && owner > 0 && owner != getpid() && ::kill(owner, 0) == -1 && errno == ESRCH;
}

// Removes the entry `name` of the open folder `parent`, and all it holds when
// it is a folder. A symbolic link is removed as a link and never followed, and
// a folder that is not ours is left alone with all it holds: in a temporary
// folder shared with others, anyone can make a name point anywhere.
bool RemoveEntryAt(int parent, const char* name, int depth) {
    struct stat entry {};
    if (::fstatat(parent, name, &entry, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno == ENOENT;
    }
    if (entry.st_uid != getuid()) {
        return false;
    }
    if (!S_ISDIR(entry.st_mode)) {
        return ::unlinkat(parent, name, 0) == 0 || errno == ENOENT;
    }
    if (depth > 64) {
        return false;
    }
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // The folder opened must be the one looked at, not one put in its place.
    struct stat opened {};
    DIR* dir = nullptr;
    if (::fstat(fd, &opened) != 0 || opened.st_dev != entry.st_dev ||
        opened.st_ino != entry.st_ino || (dir = ::fdopendir(fd)) == nullptr) {
        ::close(fd);
        return false;
    }
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(dir)) {
        const std::string n = e->d_name;
        if (n != "." && n != "..") {
            names.push_back(n);
        }
    }
    bool removed = true;
    for (const std::string& n : names) {
        removed = RemoveEntryAt(::dirfd(dir), n.c_str(), depth + 1) && removed;
    }
    ::closedir(dir);
    return removed && (::unlinkat(parent, name, AT_REMOVEDIR) == 0 || errno == ENOENT);
}

}  // namespace

bool RemoveOwnFolder(const QString& path) {
    const QFileInfo info(path);
    const QByteArray parent = QFile::encodeName(info.absolutePath());
    const QByteArray name = QFile::encodeName(info.fileName());
    const int fd = ::open(parent.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return errno == ENOENT;
    }
    const bool removed = RemoveEntryAt(fd, name.constData(), 0);
    ::close(fd);
    return removed;
}

namespace {

// Profiles and documents left behind by programs that ended without cleaning
// up (killed by a signal, for instance), and their offices' pipe sockets: the
// names carry the owner's process id. Only what is ours is touched, and
// nothing is followed: the temporary folder may be shared.
void RemoveStaleProfiles() {
    const QDir temp(QDir::tempPath());
    const QStringList entries =
        temp.entryList({ProfilePrefix() + QStringLiteral("*")},
                       QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        if (OwnerGone(entry.mid(ProfilePrefix().size()))) {
            RemoveOwnFolder(temp.filePath(entry));
        }
    }
    const QString socketPrefix = QStringLiteral("OSL_PIPE_%1_torivo-").arg(getuid());
    for (const char* folder : {"/tmp", "/var/tmp"}) {
        const QDir sockets(QString::fromLatin1(folder));
        for (const QString& entry :
             sockets.entryList({socketPrefix + QStringLiteral("*")}, QDir::System)) {
            struct stat socket {};
            const QByteArray path = QFile::encodeName(sockets.filePath(entry));
            if (::lstat(path.constData(), &socket) == 0 && S_ISSOCK(socket.st_mode) &&
                socket.st_uid == getuid() && OwnerGone(entry.mid(socketPrefix.size()))) {
                ::unlink(path.constData());
            }
        }
    }
}

// The office's environment: ours, with its worker threads limited to one and
// its temporary folder inside our work folder. Its .xls export hands every
// sheet's rows to a pool of threads that are started and ended for each sheet;
// on a workbook of some hundred account sheets that costs more than the rows
// themselves (a third of the save). Its own temporary folders (lu….tmp) then go
// with ours, also when a killed program leaves both behind.
std::vector<QByteArray> OfficeEnvironment(const QString& temporaryFolder) {
    static const QByteArray kConcurrency = "MAX_CONCURRENCY=";
    static const QByteArray kTemporary[] = {"TMPDIR=", "TMP=", "TEMP="};
    std::vector<QByteArray> entries;
    for (char** e = environ; e && *e; ++e) {
        const QByteArray entry(*e);
        if (!entry.startsWith(kConcurrency) &&
            std::none_of(std::begin(kTemporary), std::end(kTemporary),
                         [&](const QByteArray& t) { return entry.startsWith(t); })) {
            entries.push_back(entry);
        }
    }
    entries.push_back(kConcurrency + '1');
    entries.push_back(kTemporary[0] + QFile::encodeName(temporaryFolder));
    return entries;
}

}  // namespace

namespace {

// Settings of the throwaway profile. Calc prints only the selected sheets by
// default, and a print of several account sheets would give the first alone.
void WriteProfileSettings(const QString& profileDir) {
    QDir(profileDir).mkpath(QStringLiteral("user"));
    QFile file(profileDir + QStringLiteral("/user/registrymodifications.xcu"));
    if (!file.open(QIODevice::WriteOnly)) {
        return;  // the print then shows it; the office still starts
    }
    file.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Calc/Print/Other"><prop oor:name="AllSheets" oor:op="fuse"><value>true</value></prop></item>
</oor:items>
)");
}

// Where the profile a first start made is kept for this office; empty when
// there is no cache folder.
QString KeptProfileDir(const QString& programDir) {
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty()) {
        return {};
    }
    const QByteArray key =
        QCryptographicHash::hash(OfficeIdentity(programDir).toUtf8(), QCryptographicHash::Sha256)
            .toHex();
    return cache + QStringLiteral("/torivo/office-profile/") + QString::fromLatin1(key);
}

// Copies the folder `from` into the existing folder `to`; false when any of
// it could not be copied.
bool CopyFolder(const QString& from, const QString& to) {
    const QDir source(from);
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        const QString relative = source.relativeFilePath(entry.filePath());
        const QString target = to + u'/' + relative;
        if (entry.isSymLink()) {
            continue;  // a profile has none; nothing outside it is followed
        }
        if (relative == u"tmp" || relative.startsWith(QStringLiteral("tmp/"))) {
            continue;  // the office's temporary files, not part of its profile
        }
        if (entry.isDir() ? !QDir().mkpath(target) : !QFile::copy(entry.filePath(), target)) {
            return false;
        }
    }
    return true;
}

}  // namespace

QString OfficeIdentity(const QString& programDir) {
    const QFileInfo office(programDir + QStringLiteral("/soffice.bin"));
    return office.canonicalFilePath() + u'|' + QString::number(office.size()) + u'|' +
           QString::number(office.lastModified().toMSecsSinceEpoch());
}

OfficeProcess::OfficeProcess(const QString& programDir, const QString& pipeName)
    : programDir_(programDir), pipeName_(pipeName) {}

OfficeProcess::~OfficeProcess() {
    stop(std::chrono::milliseconds(0));
}

bool OfficeProcess::start(QString* error) {
    InstallHandlers();
    if (profileDir_.isEmpty()) {
        RemoveStaleProfiles();
        QTemporaryDir dir(OfficeTemporaryFolderPattern());
        if (!dir.isValid()) {
            *error = QStringLiteral("LibreOffice用の作業フォルダを作れませんでした。");
            return false;
        }
        dir.setAutoRemove(false);
        profileDir_ = dir.path();
        const QString kept = KeptProfileDir(programDir_);
        if (!kept.isEmpty() && QFileInfo(kept).isDir()) {
            profileFromKept_ = CopyFolder(kept, profileDir_);
            if (!profileFromKept_) {
                // Half a profile is worse than none: start from nothing.
                RemoveOwnFolder(profileDir_);
                QDir().mkdir(profileDir_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            }
        }
        WriteProfileSettings(profileDir_);
    }
    const QByteArray program = QFile::encodeName(programDir_ + QStringLiteral("/soffice.bin"));
    if (::access(program.constData(), X_OK) != 0) {
        *error = QStringLiteral("LibreOffice Calcが見つかりません（") +
                 QString::fromLocal8Bit(program) + QStringLiteral("）。");
        return false;
    }
    const QByteArray profileArg =
        "-env:UserInstallation=" + QUrl::fromLocalFile(profileDir_).toEncoded();
    const QByteArray acceptArg =
        "--accept=pipe,name=" + pipeName_.toUtf8() + ";urp;StarOffice.ComponentContext";
    std::vector<QByteArray> args{program,           profileArg,    "--headless", "--invisible",
                                 "--nocrashreport", "--nodefault", "--nologo",   "--norestore",
                                 "--nolockcheck",   acceptArg};
    std::vector<char*> argv;
    for (QByteArray& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    const QString temporaryFolder = profileDir_ + QStringLiteral("/tmp");
    QDir().mkdir(temporaryFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    std::vector<QByteArray> environment = OfficeEnvironment(temporaryFolder);
    std::vector<char*> envp;
    for (QByteArray& e : environment) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);

    const pid_t child = fork();
    if (child < 0) {
        *error = QStringLiteral("LibreOfficeを起動できませんでした（fork）。");
        return false;
    }
    if (child == 0) {
        // Only async-signal-safe calls from here to exec.
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
        }
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    setpgid(child, child);  // also from here: no race with an early kill
    pid_ = child;
    Register(child);
    return true;
}

void OfficeProcess::keepProfileForNextStarts() {
    const QString kept = KeptProfileDir(programDir_);
    if (profileFromKept_ || profileDir_.isEmpty() || kept.isEmpty() || QFileInfo::exists(kept)) {
        return;
    }
    const QString parent = QFileInfo(kept).absolutePath();
    if (!QDir().mkpath(parent)) {
        return;  // costs the next starts their restart, nothing more
    }
    // Copied aside and renamed into place: an office never starts from half a
    // copy, and of two programs copying at once the first one's is kept.
    QTemporaryDir copy(parent + QStringLiteral("/.copy-XXXXXX"));
    const QByteArray from = QFile::encodeName(copy.path());
    const QByteArray to = QFile::encodeName(kept);
    if (copy.isValid() && CopyFolder(profileDir_, copy.path()) &&
        ::rename(from.constData(), to.constData()) == 0) {
        copy.setAutoRemove(false);
    }
}

void OfficeProcess::discardKeptProfile() {
    const QString kept = KeptProfileDir(programDir_);
    if (!kept.isEmpty()) {
        RemoveOwnFolder(kept);
    }
    if (!profileDir_.isEmpty()) {
        RemoveOwnFolder(profileDir_);
        profileDir_.clear();
    }
    profileFromKept_ = false;
}

int OfficeProcess::pollExit() {
    const pid_t pid = pid_.load();
    if (pid <= 0) {
        return -1;
    }
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) != pid) {
        return -1;
    }
    // The group may still hold children of the office.
    ::kill(-pid, SIGKILL);
    forget(pid);
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : 0;
}

void OfficeProcess::forget(pid_t pid) {
    Unregister(pid);
    pid_ = -1;
    // An office that did not end by itself leaves its pipe's socket behind
    // (the office's own naming: uid and pipe name, in /tmp or /var/tmp).
    const QString socket = QStringLiteral("OSL_PIPE_%1_").arg(getuid()) + pipeName_;
    for (const char* folder : {"/tmp/", "/var/tmp/"}) {
        QFile::remove(QString::fromLatin1(folder) + socket);
    }
}

void OfficeProcess::kill() {
    const pid_t group = pid_.load();
    if (group > 0) {
        ::kill(-group, SIGKILL);
    }
}

void OfficeProcess::stop(std::chrono::milliseconds grace, bool removeProfile) {
    if (pid_ > 0) {
        using Clock = std::chrono::steady_clock;
        const auto waitFor = [this](std::chrono::milliseconds limit) {
            const auto end = Clock::now() + limit;
            do {
                if (pollExit() >= 0) {
                    return true;
                }
                usleep(10000);
            } while (Clock::now() < end);
            return false;
        };
        if (!waitFor(grace)) {
            ::kill(-pid_.load(), SIGTERM);
            if (!waitFor(std::chrono::milliseconds(2000))) {
                const pid_t pid = pid_.load();
                ::kill(-pid, SIGKILL);
                int status = 0;
                waitpid(pid, &status, 0);
                forget(pid);
            }
        }
    }
    if (removeProfile && !profileDir_.isEmpty()) {
        RemoveOwnFolder(profileDir_);
        profileDir_.clear();
    }
}

OfficeWatchdog::OfficeWatchdog(OfficeProcess& process)
    : process_(process), thread_([this] { run(); }) {}

OfficeWatchdog::~OfficeWatchdog() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void OfficeWatchdog::arm(std::chrono::milliseconds limit) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        deadline_ = std::chrono::steady_clock::now() + limit;
        armed_ = true;
    }
    wake_.notify_all();
}

void OfficeWatchdog::disarm() {
    std::lock_guard<std::mutex> lock(mutex_);
    armed_ = false;
}

bool OfficeWatchdog::fired() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return fired_;
}

void OfficeWatchdog::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!quit_) {
        if (!armed_) {
            wake_.wait(lock);
            continue;
        }
        if (wake_.wait_until(lock, deadline_) == std::cv_status::timeout && armed_ &&
            std::chrono::steady_clock::now() >= deadline_) {
            fired_ = true;
            armed_ = false;
            process_.kill();
        }
    }
}
