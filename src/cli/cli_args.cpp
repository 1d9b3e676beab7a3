#include "cli/cli_args.h"

std::optional<QString> CliArgs::takeValue(const QString& name) {
    const QString prefix = name + u'=';
    for (qsizetype i = 0; i < args_.size(); ++i) {
        if (args_[i] == u"--") {
            break;
        }
        if (args_[i].startsWith(prefix)) {
            QString value = args_[i].mid(prefix.size());
            args_.remove(i);
            return value;
        }
        if (args_[i] == name) {
            if (i + 1 >= args_.size()) {
                fail(name + QStringLiteral(" に値がありません"));
                args_.remove(i);
                return std::nullopt;
            }
            QString value = args_[i + 1];
            args_.remove(i, 2);
            return value;
        }
    }
    return std::nullopt;
}

bool CliArgs::takeFlag(const QString& name) {
    for (qsizetype i = 0; i < args_.size(); ++i) {
        if (args_[i] == u"--") {
            break;
        }
        if (args_[i] == name) {
            args_.remove(i);
            return true;
        }
    }
    return false;
}

QStringList CliArgs::takePositional() {
    QStringList rest;
    bool optionsEnded = false;
    for (const QString& a : std::as_const(args_)) {
        if (!optionsEnded && a == u"--") {
            optionsEnded = true;
        } else if (!optionsEnded && a.startsWith(u"--")) {
            fail(QStringLiteral("不明なオプション: ") + a);
        } else {
            rest << a;
        }
    }
    args_.clear();
    return rest;
}
