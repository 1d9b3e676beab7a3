#include "app/report_cli.h"

// Every subcommand of torivo-report, in the order the usage lists them.
const std::vector<CliCommand>& CliCommands() {
    static const std::vector<CliCommand> commands = {
        {"info", "info BOOK", "会社名・決算期・年度・勘定科目数・仕訳数", &RunInfoCommand},
        {"journal", "journal BOOK [PERIOD] [OUTPUT]", "仕訳帳 (日付の範囲で絞り込み)",
         &RunJournalCommand},
    };
    return commands;
}
