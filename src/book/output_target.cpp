#include "book/output_target.h"

#include <sys/stat.h>
#include <QFile>
#include <QFileInfo>

namespace {

QString Quoted(const QString& text) {
    return QStringLiteral("「") + text + QStringLiteral("」");
}

// What a name that is no regular file is, in the words of the refusal.
QString KindOf(mode_t mode) {
    if (S_ISDIR(mode)) {
        return QStringLiteral("フォルダ");
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return QStringLiteral("デバイス");
    }
    if (S_ISFIFO(mode)) {
        return QStringLiteral("名前付きパイプ");
    }
    if (S_ISSOCK(mode)) {
        return QStringLiteral("ソケット");
    }
    return QStringLiteral("通常のファイルではないもの");
}

}  // namespace

OutputTarget ResolveOutputTarget(const QString& path) {
    OutputTarget target;
    if (path.isEmpty()) {
        target.problem = QStringLiteral("出力するファイルの名前がありません。");
        return target;
    }
    QFileInfo info(path);
    constexpr int kMaxLinks = 32;  // as many as the system follows itself
    for (int hops = 0; info.isSymLink() && hops < kMaxLinks; ++hops) {
        info = QFileInfo(info.symLinkTarget());
    }
    target.path = info.absoluteFilePath();
    const QString given = QFileInfo(path).absoluteFilePath();
    const QString named = given == target.path ? Quoted(path)
                                               : Quoted(path) + QStringLiteral("（リンク先") +
                                                     Quoted(target.path) + QStringLiteral("）");
    if (info.isSymLink()) {
        target.problem = named + QStringLiteral("はリンクが循環しているため保存できません。");
        return target;
    }
    struct stat st {};
    if (::stat(QFile::encodeName(target.path).constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
        target.problem = named + QStringLiteral("は") + KindOf(st.st_mode) +
                         QStringLiteral("のため保存できません。");
    }
    return target;
}
