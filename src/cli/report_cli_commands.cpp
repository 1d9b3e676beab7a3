#include "cli/report_cli.h"
#include "cli/report_cli_history.h"

// Every subcommand of torivo-report, in the order the usage lists them.
namespace {
std::vector<CliCommand>& Registered() {
    static std::vector<CliCommand> commands = {
        {"info", "info BOOK", "会社名・決算期・年度・勘定科目数・仕訳数", &RunInfoCommand},
        {"journal", "journal BOOK [PERIOD] [--as-entered] [OUTPUT]",
         "仕訳帳 (日付の範囲で絞り込み、--as-entered: 振替伝票を入力した行のとおりに)",
         &RunJournalCommand},
        {"ledger", "ledger BOOK ACCOUNT|--all [PERIOD] [--carry-forward] [--print-idle] [OUTPUT]",
         "総勘定元帳 (--all: 記入のある全勘定科目、各科目の前に ## 科目名)", &RunLedgerCommand},
        {"pl", "pl BOOK [PERIOD] [--compare[=OLDBOOK]] [--composition] [--no-closing] [OUTPUT]",
         "損益計算書 (--compare: 前期・増減・増減率、既定は繰越元の帳簿; --composition: 構成比; "
         "--no-closing: 決算整理仕訳を除く)",
         &RunIncomeStatementCommand},
        {"bs", "bs BOOK [PERIOD] [--compare[=OLDBOOK]] [--composition] [--no-closing] [OUTPUT]",
         "貸借対照表 (利益の不一致は標準エラーへ)", &RunBalanceSheetCommand},
        {"trial",
         "trial BOOK [PERIOD] [--print-idle] [--compare[=OLDBOOK]] [--no-closing] [OUTPUT]",
         "合計残高試算表 (貸借の不一致は標準エラーへ)", &RunTrialBalanceCommand},
        {"monthly", "monthly BOOK [--to D] [--compare[=OLDBOOK]] [--same-month] [OUTPUT]",
         "月次推移表 (D を含む会計年度、既定は最後の仕訳の年度; --same-month: 前年同月の行; "
         "決算整理仕訳は決算整理の列に)",
         &RunMonthlyTrendCommand},
        {"tax",
         "tax BOOK [PERIOD] [--by-account] [OUTPUT] | tax BOOK --return [PERIOD] [--method M] "
         "[--business B] [--format csv|tsv]",
         "消費税集計表 (--by-account: 税区分別、--return: "
         "申告書の各欄。既定の期間は最後の仕訳の会計年度)",
         &RunTaxCommand},
        {"balance", "balance BOOK ACCOUNT DATE [--format csv|tsv]", "勘定科目のその日の残高",
         &RunBalanceCommand},
        HistoryCliCommand(),
    };
    return commands;
}
}  // namespace

const std::vector<CliCommand>& CliCommands() {
    return Registered();
}

void AddCliCommand(const CliCommand& command) {
    for (const CliCommand& c : Registered()) {
        if (qstrcmp(c.name, command.name) == 0) {
            return;
        }
    }
    Registered().push_back(command);
}
