#include "book/output_target.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <functional>

namespace {

bool MakeSocket(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::strncpy(address.sun_path, name.constData(), sizeof address.sun_path - 1);
    const bool bound =
        fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0) {
        ::close(fd);
    }
    return bound;
}

// Every kind of name an output may be given: where it is written, or why not.
TEST(OutputTarget, RegularFilesAndLinksAreWrittenOtherNamesRefused) {
    QTemporaryDir dir;
    const auto at = [&](const char* name) { return dir.filePath(QString::fromLatin1(name)); };
    QFile(at("file.pdf")).open(QIODevice::WriteOnly);
    QDir(dir.path()).mkdir(QStringLiteral("folder"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(at("pipe")).constData(), 0600), 0);
    ASSERT_TRUE(MakeSocket(at("socket")));
    QFile::link(at("file.pdf"), at("link.pdf"));
    QFile::link(at("link.pdf"), at("link-to-link.pdf"));
    QFile::link(at("nowhere.pdf"), at("dangling.pdf"));
    QFile::link(at("pipe"), at("link-to-pipe"));
    QFile::link(at("folder"), at("link-to-folder"));
    QFile::link(at("loop-b"), at("loop-a"));
    QFile::link(at("loop-a"), at("loop-b"));
    const struct {
        const char* name;
        const char* writes;   // where the output goes
        const char* refusal;  // nullptr: written
    } cases[] = {
        {"file.pdf", "file.pdf", nullptr},
        {"new.pdf", "new.pdf", nullptr},
        {"link.pdf", "file.pdf", nullptr},
        {"link-to-link.pdf", "file.pdf", nullptr},
        {"dangling.pdf", "nowhere.pdf", nullptr},
        {"folder", "folder", "「%1」はフォルダのため保存できません。"},
        {"pipe", "pipe", "「%1」は名前付きパイプのため保存できません。"},
        {"socket", "socket", "「%1」はソケットのため保存できません。"},
        {"link-to-pipe", "pipe", "「%1」（リンク先「%2」）は名前付きパイプのため保存できません。"},
        {"link-to-folder", "folder", "「%1」（リンク先「%2」）はフォルダのため保存できません。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const OutputTarget t = ResolveOutputTarget(at(c.name));
        EXPECT_EQ(t.path, at(c.writes));
        const QString refusal = QString::fromUtf8(c.refusal)
                                    .replace(u"%1"_qs, at(c.name))
                                    .replace(u"%2"_qs, at(c.writes));
        EXPECT_EQ(t.problem, refusal);
    }
    EXPECT_TRUE(ResolveOutputTarget(at("loop-a")).problem.contains(u"循環"));
    EXPECT_FALSE(ResolveOutputTarget(QString()).problem.isEmpty());
    // A relative name is told as given.
    const QString before = QDir::currentPath();
    QDir::setCurrent(dir.path());
    EXPECT_EQ(ResolveOutputTarget(QStringLiteral("pipe")).problem,
              QStringLiteral("「pipe」は名前付きパイプのため保存できません。"));
    QDir::setCurrent(before);
}

// A device node of our own (never the system's): only the superuser can make one.
TEST(OutputTarget, ADeviceIsRefused) {
    QTemporaryDir dir;
    const QString device = dir.filePath(QStringLiteral("null"));
    if (::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0600, makedev(1, 3)) != 0) {
        GTEST_SKIP() << "making a device node needs the superuser";
    }
    EXPECT_EQ(ResolveOutputTarget(device).problem,
              QStringLiteral("「%1」はデバイスのため保存できません。").arg(device));
}

}  // namespace
