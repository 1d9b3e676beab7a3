#include "cli/book_cli_year.h"

#include <QDateTime>
#include <QFileInfo>
#include <optional>

#include "accounts/chart_file.h"
#include "accounts/chart_folders.h"
#include "book/book_file.h"
#include "book/book_lock.h"
#include "book/cp932.h"
#include "cli/book_cli.h"
#include "cli/book_cli_session.h"
#include "companion/book_unit.h"
#include "companion/previous_book_link.h"
#include "companion/tax_records.h"
#include "ledger/carry_over.h"
#include "ledger/opening_balance_update.h"

namespace {

// A book is named as 名前を付けて保存 names it: ".trvo" added to a name without it.
QString BookPath(const QString& name) {
    return name.endsWith(QStringLiteral(".trvo"), Qt::CaseInsensitive)
               ? name
               : name + QStringLiteral(".trvo");
}

// A new book never replaces a file: a script that names an existing one has
// made a mistake the window would have asked about.
bool IsFreeName(const QString& path, QTextStream& err) {
    if (QFileInfo(path).exists() || QFileInfo(path).isSymLink()) {
        Tell(err, QStringLiteral("ファイルが既にあります。別の名前を指定してください: ") + path);
        return false;
    }
    const QFileInfo folder(QFileInfo(path).absolutePath());
    if (!folder.isDir()) {
        Tell(err, QStringLiteral("フォルダーがありません: ") + folder.filePath());
        return false;
    }
    return true;
}

// The basic information as the basic-information window takes it.
bool CheckText(const QString& label, const QString& text, int limit, QTextStream& err) {
    if (!cp932::IsStorable(text)) {
        Tell(err, QStringLiteral("%1に帳簿に保存できない文字があります。").arg(label));
        return false;
    }
    if (cp932::ByteLength(text) > limit) {
        Tell(err, QStringLiteral("%1は%2バイトまでです。").arg(label).arg(limit));
        return false;
    }
    return true;
}

// The chart a name stands for: a chart file's path, else a chart listed by
// its name in the chart folders.
std::optional<Chart> FindChart(const QString& name, QTextStream& err) {
    QString path;
    if (QFileInfo(name).isFile()) {
        path = name;
    } else {
        QStringList names;
        QStringList problems;
        for (const ChartListing& c : ListCharts(ChartFolders(), &problems)) {
            if (c.name == name) {
                path = c.path;
                break;
            }
            names.append(c.name);
        }
        if (path.isEmpty()) {
            Tell(err, QStringLiteral("科目表「%1」がありません。ある科目表: %2")
                          .arg(name, names.join(QStringLiteral("、"))));
            // The chart meant may be one whose file does not read.
            for (const QString& problem : problems) {
                Tell(err, QStringLiteral("読み込めない科目表: ") + problem);
            }
            return std::nullopt;
        }
    }
    ChartReadResult read = ReadChartFile(path);
    if (!read.chart) {
        Tell(err, QStringLiteral("科目表を読み込めませんでした。\n") + read.problem);
        return std::nullopt;
    }
    return std::move(read.chart);
}

// The first save of a new book, through the window's save path; `tax`: the
// tax records it starts with (none for a book from a chart).
int SaveNewBook(Book& book, const QString& path, QTextStream& err, const QString& iniPath,
                const BookTaxRecords* tax = nullptr) {
    HistoryState history;
    BookLock lock;
    BookVouchers vouchers;
    return TellSaveOutcome(
        SaveBookUnit(book, history, lock, path,
                     SaveSettingsFrom(iniPath, QDateTime::currentDateTime()), &vouchers, tax),
        err);
}
}  // namespace

int RunNewBookCommand(CliArgs& args, QTextStream& out, QTextStream& err, const QString& iniPath) {
    const std::optional<QString> chart = args.takeValue(QStringLiteral("--chart"));
    const std::optional<QString> company = args.takeValue(QStringLiteral("--company"));
    const std::optional<QString> period = args.takeValue(QStringLiteral("--period"));
    const std::optional<QString> year = args.takeValue(QStringLiteral("--year"));
    const QStringList rest = args.takePositional();
    if (!args.failed() && rest.size() != 1) {
        args.fail(QStringLiteral("BOOK を一つ指定してください"));
    }
    if (!args.failed() && (!chart || !company)) {
        args.fail(QStringLiteral("--chart と --company を指定してください"));
    }
    if (args.failed()) {
        return kUsage;
    }
    if (company->trimmed().isEmpty()) {
        Tell(err, QStringLiteral("会社名を入力してください。"));
        return kRefused;
    }
    Book book;
    book.company.companyName = cp932::NormalizeInput(*company);
    book.company.closingPeriod = cp932::NormalizeInput(period.value_or(QString()));
    book.company.fiscalYear = cp932::NormalizeInput(year.value_or(QString()));
    if (!CheckText(QStringLiteral("会社名"), book.company.companyName, limits::kCompanyName, err) ||
        !CheckText(QStringLiteral("決算期"), book.company.closingPeriod, limits::kClosingPeriod,
                   err) ||
        !CheckText(QStringLiteral("年度"), book.company.fiscalYear, limits::kFiscalYear, err)) {
        return kRefused;
    }
    const QString path = BookPath(rest[0]);
    if (!IsFreeName(path, err)) {
        return kRefused;
    }
    const std::optional<Chart> found = FindChart(*chart, err);
    if (!found) {
        return kRefused;
    }
    book.accounts = ChartBookAccounts(*found);
    if (const int code = SaveNewBook(book, path, err, iniPath); code != kOk) {
        return code;
    }
    out << path << '\t' << found->name << '\t' << book.accounts.size() << Qt::endl;
    return kOk;
}

namespace {

// carry-over --update OLD NEW: NEW's opening balances taken again from OLD,
// the differences printed first; --dry-run prints them only.
int RunOpeningBalanceUpdate(CliArgs& args, QTextStream& out, QTextStream& err,
                            const QString& iniPath) {
    const bool dryRun = args.takeFlag(QStringLiteral("--dry-run"));
    const QStringList rest = args.takePositional();
    if (!args.failed() && rest.size() != 2) {
        args.fail(QStringLiteral("OLD と NEW を指定してください"));
    }
    if (args.failed()) {
        return kUsage;
    }
    const QString& oldPath = rest[0];
    const QString& newPath = rest[1];
    if (!IsBookName(oldPath, err)) {
        return kRefused;
    }
    const std::optional<PreviousBookLink> link = FingerprintPreviousBook(oldPath);
    // The old book is only read: its history and lock stay as they are.
    const BookReadResult read = ReadBookFile(oldPath);
    if (read.status != BookReadStatus::Ok) {
        BookOpenOutcome failed;
        failed.status = read.status == BookReadStatus::Missing
                            ? BookOpenOutcome::Status::Missing
                            : BookOpenOutcome::Status::Unreadable;
        failed.detail = read.detail;
        Tell(err, OpenFailedMessage(failed) + QStringLiteral("\n") + oldPath);
        return kRefused;
    }
    OpenedBook opened;
    if (!OpenForWriting(newPath, err, &opened)) {
        return kRefused;
    }
    OpeningBalanceUpdate update;
    LedgerError error;
    if (!PlanOpeningBalanceUpdate(read.book, opened.unit.book, &update, &error)) {
        Tell(err, error.message());
        return kRefused;
    }
    out << OpeningBalanceUpdateSummary(update) << '\n';
    out.flush();
    if (dryRun || update.changes.empty()) {
        return kOk;
    }
    ApplyOpeningBalanceUpdate(update, &opened.unit.book);
    if (const int code = SaveOpened(opened, newPath, err, iniPath); code != kOk) {
        return code;
    }
    // The old book as it now is is the one this book's opening balances follow.
    if (link) {
        if (const PreviousBookLinkSave saved = SavePreviousBookLink(newPath, *link); !saved.ok) {
            Tell(err, saved.message);
        }
    }
    return kOk;
}

}  // namespace

int RunCarryOverCommand(CliArgs& args, QTextStream& out, QTextStream& err, const QString& iniPath) {
    if (args.takeFlag(QStringLiteral("--update"))) {
        return RunOpeningBalanceUpdate(args, out, err, iniPath);
    }
    const QStringList rest = args.takePositional();
    if (!args.failed() && rest.size() != 2) {
        args.fail(QStringLiteral("OLD と NEW を指定してください"));
    }
    if (args.failed()) {
        return kUsage;
    }
    const QString& oldPath = rest[0];
    const QString newPath = BookPath(rest[1]);
    const QFileInfo oldInfo(oldPath);
    if (!oldInfo.isFile()) {
        Tell(err, (oldInfo.isDir()
                       ? QStringLiteral("フォルダーです。帳簿ファイル (.trvo) を指定してください: ")
                       : QStringLiteral("ファイルが存在しません。ファイル名を確認してください: ")) +
                      oldPath);
        return kRefused;
    }
    if (!IsFreeName(newPath, err)) {
        return kRefused;
    }
    // The old book is only read: its history and lock stay as they are. Its
    // fingerprint is taken first, so that a change after it is noticed.
    const std::optional<PreviousBookLink> link = FingerprintPreviousBook(oldPath);
    BookReadResult read = ReadBookFile(oldPath);
    if (read.status != BookReadStatus::Ok) {
        BookOpenOutcome failed;
        failed.status = read.status == BookReadStatus::Missing
                            ? BookOpenOutcome::Status::Missing
                            : BookOpenOutcome::Status::Unreadable;
        failed.detail = read.detail;
        Tell(err, OpenFailedMessage(failed) + QStringLiteral("\n") + oldPath);
        return kRefused;
    }
    Book book = std::move(read.book);
    CarryOverPlan plan;
    LedgerError error;
    if (!PlanCarryOver(book, &plan, &error)) {
        Tell(err, error.message());
        return kRefused;
    }
    const CompanyInfo before = book.company;
    ApplyCarryOver(plan, &book);
    // The accounts' 税区分 and the tax settings go on into the new year; the
    // entries' own and the interim payments stay with theirs.
    BookTaxRecords stored;
    const TaxRecordsResult taxRead = LoadTaxRecords(oldPath, stored);
    if (!taxRead.ok) {
        Tell(err, taxRead.message);
        stored.clear();
    }
    BookTaxRecords tax = TaxRecordsForNextYear(stored);
    if (const int code = SaveNewBook(book, newPath, err, iniPath, &tax); code != kOk) {
        return code;
    }
    if (link) {
        if (const PreviousBookLinkSave saved = SavePreviousBookLink(newPath, *link); !saved.ok) {
            Tell(err, saved.message);
        }
    }
    if (plan.equityAccount.isEmpty()) {
        Tell(err, QStringLiteral("繰越利益剰余金の科目がないため、当期純利益は繰り越されません。"));
    }
    out << CarryOverSummary(plan, before) << '\n';
    out.flush();
    return kOk;
}
