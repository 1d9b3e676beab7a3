#include "cli/book_cli.h"

#include "cli/book_cli_session.h"
#include "cli/book_cli_tax.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <optional>

#include "accounts/tax_accounts.h"
#include "book/amount_text.h"
#include "book/app_state.h"
#include "book/background_backups.h"
#include "book/book_file.h"
#include "book/book_lock.h"
#include "book/typed_input.h"
#include "cli/book_cli_year.h"
#include "cli/report_cli.h"
#include "companion/book_unit.h"
#include "companion/tax_records.h"
#include "journal/entry_check.h"
#include "journal/entry_insert.h"
#include "journal/statement_reader.h"
#include "journal/voucher.h"
#include "journal/voucher_file.h"
#include "journal/voucher_posting.h"
#include "ledger/tax_exclusive_entry.h"

namespace {

struct BookCliCommand {
    const char* name;
    const char* usage;
    const char* help;
    int (*run)(CliArgs& args, QTextStream& out, QTextStream& err, const QString& iniPath);
};

}  // namespace

// Every line of a message, each after the program's name: the window's
// messages hold several lines (one per failed rule).
void Tell(QTextStream& err, const QString& message) {
    QString text = message;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
        err << kBookCliPrefix << line << '\n';
    }
    err.flush();
}

namespace {

std::optional<QString> TakeBook(CliArgs& args) {
    const QStringList rest = args.takePositional();
    if (!args.failed() && rest.size() != 1) {
        args.fail(QStringLiteral("BOOK を一つ指定してください"));
    }
    if (args.failed()) {
        return std::nullopt;
    }
    return rest[0];
}

}  // namespace

// A name that is no book at all, told as torivo-report tells it.
bool IsBookName(const QString& path, QTextStream& err) {
    const QFileInfo info(path);
    if (info.isDir()) {
        Tell(err,
             QStringLiteral("フォルダーです。帳簿ファイル (.trvo) を指定してください: ") + path);
        return false;
    }
    if (!info.exists()) {
        Tell(err, QStringLiteral("ファイルが存在しません。ファイル名を確認してください: ") + path);
        return false;
    }
    return true;
}

bool OpenForWriting(const QString& path, QTextStream& err, OpenedBook* opened) {
    const QFileInfo info(path);
    if (!IsBookName(path, err)) {
        return false;
    }
    if (info.isFile() && !opened->lock.hold(path)) {
        Tell(err, QStringLiteral("このファイルは他のプログラムで開かれています。"
                                 "閉じてからもう一度実行してください: ") +
                      path);
        return false;
    }
    opened->unit = OpenBookUnit(path, QDateTime::currentDateTime());
    if (!opened->unit.interruptedCopy.isEmpty()) {
        // A book that may be half written is not written over from a script:
        // someone should look at it first.
        Tell(err, InterruptedSaveMessage(opened->unit.interruptedCopy));
        return false;
    }
    if (opened->unit.status != BookOpenOutcome::Status::Opened) {
        Tell(err, OpenFailedMessage(opened->unit) + QStringLiteral("\n") + path);
        return false;
    }
    if (!opened->unit.companion.message.isEmpty()) {
        Tell(err, opened->unit.companion.message);
    }
    if (!opened->unit.closingLoad.message.isEmpty()) {
        Tell(err, opened->unit.closingLoad.message);
    }
    return true;
}

// The save of a changed book and what is told of it, the same for every
// command that writes.
int SaveOpened(OpenedBook& opened, const QString& path, QTextStream& err, const QString& iniPath) {
    return TellSaveOutcome(
        SaveBookUnit(opened.unit.book, opened.unit.history, opened.lock, path,
                     SaveSettingsFrom(iniPath, QDateTime::currentDateTime()), &opened.unit.vouchers,
                     &opened.unit.tax, &opened.unit.closing),
        err);
}

int TellSaveOutcome(const BookSaveOutcome& saved, QTextStream& err) {
    switch (saved.status) {
        case BookSaveOutcome::Status::TooManyAccounts:
            Tell(err, QStringLiteral("勘定科目数が多いので削除してから保存してください。"));
            return kRefused;
        case BookSaveOutcome::Status::Failed:
            Tell(err,
                 QStringLiteral("申し訳ありません。エラーが発生し、保存にできませんでした。\n") +
                     saved.detail);
            return kRefused;
        case BookSaveOutcome::Status::Saved:
            break;
    }
    // Saved: what the companion or the backup could not hold is told, the
    // exit code says the book is written.
    if (const QString problems = SavedWithProblemsMessage(saved); !problems.isEmpty()) {
        Tell(err, problems);
    }
    return kOk;
}

namespace {

int RunAdd(CliArgs& args, QTextStream& out, QTextStream& err, const QString& iniPath) {
    EntryTexts texts;
    const std::optional<QString> date = args.takeValue(QStringLiteral("--date"));
    const std::optional<QString> debit = args.takeValue(QStringLiteral("--debit"));
    const std::optional<QString> credit = args.takeValue(QStringLiteral("--credit"));
    const std::optional<QString> amount = args.takeValue(QStringLiteral("--amount"));
    const std::optional<QString> description = args.takeValue(QStringLiteral("--desc"));
    const std::optional<QString> taxText = args.takeValue(QStringLiteral("--tax"));
    const bool closing = args.takeFlag(QStringLiteral("--closing"));
    const std::optional<QString> book = TakeBook(args);
    if (!book) {
        return kUsage;
    }
    // The entry's own 税区分, by its code (P10) or its name (課税仕入10%).
    std::optional<TaxCategoryId> tax;
    if (taxText) {
        tax = TaxCategoryByCodeOrName(*taxText);
        if (!tax) {
            args.fail(QStringLiteral("--tax の税区分「%1」はありません（S10、P10 などのコードか"
                                     "税区分の名前を指定してください）")
                          .arg(*taxText));
            return kUsage;
        }
    }
    if (!date || !debit || !credit || !amount) {
        args.fail(QStringLiteral("--date、--debit、--credit、--amount を指定してください"));
        return kUsage;
    }
    texts.date = *date;
    texts.debitAccount = *debit;
    texts.creditAccount = *credit;
    // One amount on both sides, as an entry of one debit and one credit has,
    // written as the window writes it ("12,345"); a fraction keeps its places,
    // and a text that is no amount stays for the check to name.
    const QString typed = HalfWidthNumberText(*amount);
    const std::optional<Currency> value = ParseAmount(typed);
    texts.debitAmount = texts.creditAmount = value ? VoucherAmountText(*value) : *amount;
    texts.description = description.value_or(QString());

    OpenedBook opened;
    if (!OpenForWriting(*book, err, &opened)) {
        return kRefused;
    }
    Book& b = opened.unit.book;
    const EntryCheck check = ValidateEntry(b, texts);
    if (!check.ok) {
        Tell(err, check.messages);
        return kRefused;
    }
    // A mark that could not be written would leave the entry in the business
    // of its month without a word: such an entry is not added.
    if (closing && opened.unit.closing.unreadable) {
        Tell(err, QStringLiteral("決算整理の印を記録できないため、仕訳は追加しませんでした。"));
        return kRefused;
    }
    const std::uint8_t mark = tax ? TaxCategoryMark(*tax) : kNoTaxMark;
    qsizetype row = -1;
    qsizetype rows = 1;
    // 税抜経理: the net and the tax as one voucher, as the window enters it.
    std::optional<ExclusiveTaxEntry> split;
    if (opened.unit.tax.accounting == TaxAccounting::Exclusive) {
        const AccountTaxDefaults defaults = RecordedAccountTaxDefaults(b, opened.unit.tax, nullptr);
        TaxRowClass taxed =
            EntryAccountsTaxDefault(b, defaults, texts.debitAccount, texts.creditAccount);
        if (tax) {
            taxed.category = *tax;
        }
        split = SplitForExclusiveTax(texts, taxed, mark, opened.unit.tax.rounding);
    }
    if (split) {
        const std::vector<Account> missing = MissingHoldingAccounts(b, *split);
        AddAccountsInCodeOrder(b, missing);
        for (const Account& a : missing) {
            Tell(err, QStringLiteral("勘定科目「%1」（%2、コード %3）を追加しました。")
                          .arg(a.name, a.class2, a.code));
        }
        QString refusal;
        const VoucherPosting posting = PostExclusiveTaxEntry(b, opened.unit.vouchers.registry,
                                                             *split, DirectEdits(b), &refusal);
        if (posting.rowCount == 0) {
            Tell(err, refusal);
            return kRefused;
        }
        row = posting.firstRow;
        rows = posting.rowCount;
    } else {
        AppState state;
        row = InsertEntryRow(b, state, 0, texts, check);
        if (row < 0) {
            Tell(err, QStringLiteral("申し訳ありません。エラーが発生し、保存にできませんでした。"));
            return kRefused;
        }
        // Recorded by the save, under the serial it gives the row.
        b.journal.setTaxCategory(row, mark);
    }
    // Every row of the entry (the net and the tax of 税抜経理) carries the mark.
    for (qsizetype i = row; i < row + rows; ++i) {
        b.journal.setClosing(i, closing);
    }
    if (const int code = SaveOpened(opened, *book, err, iniPath); code != kOk) {
        return code;
    }
    if (tax && b.journal.serial(row) <= 0) {
        Tell(err, QStringLiteral("仕訳は保存しましたが、訂正・削除履歴に記録されなかったため、"
                                 "税区分は記録できませんでした。"));
        return kRefused;
    }
    out.flush();
    return kOk;
}

// The vouchers of a file of lines, each checked as the 振替伝票 window checks
// it; nothing is written unless every one of them passes.
int RunVoucher(CliArgs& args, QTextStream& out, QTextStream& err, const QString& iniPath) {
    const QStringList rest = args.takePositional();
    if (!args.failed() && rest.size() != 2) {
        args.fail(QStringLiteral("BOOK と FILE を指定してください"));
    }
    if (args.failed()) {
        return kUsage;
    }
    const QString& book = rest[0];
    const QString& file = rest[1];
    QFile lines(file);
    if (!QFileInfo(file).isFile() || !lines.open(QIODevice::ReadOnly)) {
        Tell(err, QStringLiteral("伝票のファイルを読めません: ") + file);
        return kRefused;
    }
    if (lines.size() > kMaxStatementBytes) {
        Tell(err, file + QStringLiteral(": ファイルが大きすぎます。"));
        return kRefused;
    }
    const VoucherFileResult read = ReadVoucherFile(lines.readAll());
    if (!read.ok) {
        Tell(err, file + QStringLiteral(": ") + read.problem);
        return kRefused;
    }
    OpenedBook opened;
    if (!OpenForWriting(book, err, &opened)) {
        return kRefused;
    }
    if (!opened.unit.voucherLoad.message.isEmpty()) {
        Tell(err, opened.unit.voucherLoad.message);
    }
    Book& b = opened.unit.book;
    std::vector<VoucherCheck> checks;
    bool refused = false;
    for (const VoucherFileEntry& entry : read.vouchers) {
        checks.push_back(ValidateVoucher(b, entry.voucher));
        if (!checks.back().ok) {
            refused = true;
            const QString which =
                entry.name.isEmpty() ? file : QStringLiteral("伝票「%1」").arg(entry.name);
            Tell(err,
                 QStringLiteral("%1（ファイルの%2行目から）:").arg(which).arg(entry.firstLine));
            Tell(err, checks.back().messages);
        }
    }
    if (refused) {
        return kRefused;
    }
    const bool marks = std::any_of(read.vouchers.begin(), read.vouchers.end(),
                                   [](const VoucherFileEntry& e) { return e.voucher.closing; });
    if (marks && opened.unit.closing.unreadable) {
        Tell(err, QStringLiteral("決算整理の印を記録できないため、伝票は登録しませんでした。"));
        return kRefused;
    }
    std::vector<VoucherPosting> posted;
    for (size_t i = 0; i < read.vouchers.size(); ++i) {
        posted.push_back(PostVoucher(b, opened.unit.vouchers.registry, 0, read.vouchers[i].voucher,
                                     checks[i], DirectEdits(b)));
    }
    if (const int code = SaveOpened(opened, book, err, iniPath); code != kOk) {
        return code;
    }
    // What was posted, for the script: one line per voucher.
    for (size_t i = 0; i < posted.size(); ++i) {
        WriteRecord({read.vouchers[i].name, QString::number(posted[i].number),
                     QString::number(posted[i].rowCount)},
                    TextFormat::Tsv, out);
    }
    out.flush();
    return kOk;
}

int RunAccounts(CliArgs& args, QTextStream& out, QTextStream& err, const QString&) {
    const std::optional<QString> path = TakeBook(args);
    if (!path) {
        return kUsage;
    }
    if (!IsBookName(*path, err)) {
        return kRefused;
    }
    // Only read: listing the chart neither starts a history nor takes the lock.
    BookOpenOutcome opened;
    BookReadResult read = ReadBookFile(*path);
    if (read.status != BookReadStatus::Ok) {
        opened.status = read.status == BookReadStatus::Missing
                            ? BookOpenOutcome::Status::Missing
                            : BookOpenOutcome::Status::Unreadable;
        opened.detail = read.detail;
        Tell(err, OpenFailedMessage(opened) + QStringLiteral("\n") + *path);
        return kRefused;
    }
    opened.book = std::move(read.book);
    WriteRecord({QStringLiteral("勘定科目"), QStringLiteral("コード"), QStringLiteral("所属1"),
                 QStringLiteral("所属2"), QStringLiteral("所属3"), QStringLiteral("期首残高")},
                TextFormat::Tsv, out);
    for (const Account& a : opened.book.accounts) {
        // The placeholder of a book without accounts is no account.
        if (a.isPlaceholder()) {
            continue;
        }
        WriteRecord(
            {a.name, a.code, a.class1, a.class2, a.class3, FormatPlainDecimal(a.openingBalance)},
            TextFormat::Tsv, out);
    }
    out.flush();
    return kOk;
}

const BookCliCommand kCommands[] = {
    {"add", "add BOOK --date D --debit A --credit B --amount N [--desc T] [--tax CODE] [--closing]",
     "仕訳を一件追加して保存 (画面の追加と同じ検査、同じ保存。--tax はその仕訳の税区分、"
     "--closing は決算整理仕訳)",
     &RunAdd},
    {"voucher", "voucher BOOK FILE",
     "振替伝票を CSV/TSV の行から登録して保存 (画面の振替伝票と同じ検査、同じ保存。"
     "決算整理の列に 1 で決算整理仕訳)",
     &RunVoucher},
    {"import", "import BOOK FILE [--profile NAME|FILE] [--dry-run] [--save-profile]",
     "銀行・カードの明細 (CSV/TSV) を取込設定の規則で仕訳にして保存 (--dry-run は下見を TSV "
     "で表示)",
     &RunBookImport},
    {"tax-setting",
     "tax-setting BOOK [--method M] [--business B] [--kind N] [--accounting inclusive|exclusive]"
     " [--rounding truncate|half-up|up] [--interim-national YEN] [--interim-local YEN]"
     " [--account A --category CODE]",
     "消費税の計算方法・事業者・事業区分・経理方式・端数処理・中間納付と勘定科目の既定の税区分を記"
     "録 "
     "(指定なしは一覧を表示)",
     &RunTaxSettingCommand},
    {"accounts", "accounts BOOK", "勘定科目の一覧 (科目名・コード・所属1〜3・期首残高、TSV)",
     &RunAccounts},
    {"new", "new BOOK --chart NAME --company TEXT [--period TEXT] [--year TEXT]",
     "科目表 (名前かファイル) から新しい帳簿を作成 (既にあるファイルは置き換えない)",
     &RunNewBookCommand},
    {"carry-over", "carry-over OLD NEW | carry-over --update [--dry-run] OLD NEW",
     "前期の帳簿 OLD から繰越した新しい帳簿 NEW を作成し、繰り越した金額を表示 (利益は"
     "繰越利益剰余金または元入金へ); --update: NEW の期首残高を OLD の期末残高で更新し、"
     "差額を表示",
     &RunCarryOverCommand},
};

void WriteUsage(QTextStream& to) {
    to << "使い方: torivo-book COMMAND BOOK [OPTIONS]\n";
    for (const BookCliCommand& c : kCommands) {
        to << "  torivo-book " << QString::fromUtf8(c.usage) << "\n      "
           << QString::fromUtf8(c.help) << '\n';
    }
    to << "終了コード: 0 成功, 1 帳簿を読み書きできない・他のプログラムが開いている・"
          "仕訳が検査を通らない, 2 使い方や引数の誤り, 3 取込で相手科目の決まらない行が残った\n";
    to << "  torivo-book --version   版数を表示\n";
    to.flush();
}
}  // namespace

int RunBookCli(const QStringList& args, QTextStream& out, QTextStream& err,
               const QString& iniPath) {
    if (args.isEmpty()) {
        WriteUsage(err);
        return kUsage;
    }
    if (args[0] == u"--help" || args[0] == u"-h" || args[0] == u"help") {
        WriteUsage(out);
        return kOk;
    }
    if (args[0] == u"--version") {
        out << "torivo-book " << ProgramVersion() << Qt::endl;
        return kOk;
    }
    for (const BookCliCommand& c : kCommands) {
        if (args[0] != QLatin1String(c.name)) {
            continue;
        }
        CliArgs rest(args.mid(1));
        const int code = c.run(rest, out, err, iniPath);
        // A command ends with its saves whole: their backups compressed too.
        WaitForBackgroundBackups();
        if (code == kUsage && rest.failed()) {
            err << kBookCliPrefix << rest.error() << '\n'
                << "使い方: torivo-book " << QString::fromUtf8(c.usage) << Qt::endl;
        }
        err.flush();
        return code;
    }
    err << kBookCliPrefix << "不明なコマンド: " << args[0] << '\n';
    WriteUsage(err);
    return kUsage;
}
