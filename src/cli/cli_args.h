#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The arguments after the subcommand's name, taken option by option: one
// reading for torivo-report and torivo-book, below every subcommand.
class CliArgs {
  public:
    explicit CliArgs(QStringList args) : args_(std::move(args)) {}

    // "--name VALUE" or "--name=VALUE", removed from the list; nullopt when
    // absent. A missing value is a usage error.
    std::optional<QString> takeValue(const QString& name);
    bool takeFlag(const QString& name);
    // The arguments that are left; a remaining "--option" is a usage error
    // ("--" ends the options).
    QStringList takePositional();

    bool failed() const { return !error_.isEmpty(); }
    const QString& error() const { return error_; }
    void fail(const QString& message) {
        if (error_.isEmpty()) {
            error_ = message;
        }
    }

  private:
    QStringList args_;
    QString error_;
};
