// torivo-book import: a bank's or card company's statement into the book, by
// an import profile's columns and rules, checked and saved as the window does.

#include <QFile>
#include <QFileInfo>

#include "accounts/tax_categories.h"
#include "book/amount_text.h"
#include "book/book_file.h"
#include "book/date_text.h"
#include "cli/book_cli_session.h"
#include "cli/text_records.h"
#include "companion/import_profiles.h"
#include "journal/statement_match.h"
#include "journal/voucher_posting.h"
#include "ledger/import_balance.h"
#include "ledger/import_tax.h"

namespace {

// A profile file is a few lines; the statement itself has its own limit.
constexpr qint64 kMaxProfileFileBytes = 1024 * 1024;

// The bytes of a file no larger than `limit`, refused by its size before a
// byte is read: a 2 GB file never reaches memory.
std::optional<QByteArray> ReadBounded(const QString& path, qint64 limit, const QString& what,
                                      QTextStream& err) {
    const QFileInfo info(path);
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        Tell(err, what + u"のファイルを読めません: "_qs + path);
        return std::nullopt;
    }
    if (info.size() > limit || file.size() > limit) {
        Tell(
            err,
            path + u": ファイルが大きすぎます（%1として読めるのは%2MBまでです）。"_qs.arg(what).arg(
                       limit / (1024 * 1024)));
        return std::nullopt;
    }
    QByteArray bytes = file.read(limit + 1);
    if (bytes.size() > limit) {
        Tell(err, path + u": ファイルが大きすぎます。"_qs);
        return std::nullopt;
    }
    return bytes;
}

// The profile named on the command line: a file of its own when one of that
// name exists, else one the book's companion keeps; without --profile, the
// companion's profile whose 見出し is the statement's.
std::optional<StatementProfile> ChooseProfile(const std::optional<QString>& wanted,
                                              const QString& book, const StatementTable& table,
                                              QTextStream& err, bool* fromFile) {
    *fromFile = false;
    if (wanted && QFileInfo(*wanted).isFile()) {
        const std::optional<QByteArray> bytes =
            ReadBounded(*wanted, kMaxProfileFileBytes, u"取込設定"_qs, err);
        if (!bytes) {
            return std::nullopt;
        }
        StatementProfileRead read = ReadStatementProfile(*bytes);
        if (!read.profile) {
            Tell(err, *wanted + u": "_qs + read.problem.text());
            return std::nullopt;
        }
        *fromFile = true;
        return std::move(read.profile);
    }
    ImportProfilesLoad stored = LoadImportProfiles(book);
    if (!stored.message.isEmpty()) {
        Tell(err, stored.message);
    }
    if (wanted) {
        for (StatementProfile& p : stored.profiles) {
            if (p.name == *wanted) {
                return std::move(p);
            }
        }
        Tell(err, u"取込設定「"_qs + *wanted +
                      u"」はこの帳簿の取込設定にも、ファイルとしてもありません。"_qs);
        return std::nullopt;
    }
    if (const StatementProfile* p = ChooseStatementProfile(stored.profiles, table)) {
        return *p;
    }
    Tell(err,
         u"この明細の見出しに合う取込設定が帳簿にありません。--profile で指定してください。"_qs);
    return std::nullopt;
}

// Accounts and 税区分 the profile names, against this book: a rule naming an
// account the book does not have would leave every line it fits unwritten.
bool ProfileFitsBook(const StatementProfile& profile, const Book& book, QTextStream& err) {
    bool ok = true;
    const auto where = [](const StatementRule& r) {
        return r.sourceLine > 0 ? QString::number(r.sourceLine) + u"行目の規則: "_qs : u"規則: "_qs;
    };
    if (book.findAccount(profile.account) < 0) {
        Tell(err, u"取込設定の勘定科目「"_qs + profile.account +
                      u"」は勘定科目のリストにありません。"_qs);
        ok = false;
    }
    for (const StatementRule& r : profile.rules) {
        if (book.findAccount(r.counterAccount) < 0) {
            Tell(err, where(r) + u"相手科目「"_qs + r.counterAccount +
                          u"」は勘定科目のリストにありません。"_qs);
            ok = false;
        }
        if (!r.feeAccount.isEmpty() && book.findAccount(r.feeAccount) < 0) {
            Tell(err, where(r) + u"手数料科目「"_qs + r.feeAccount +
                          u"」は勘定科目のリストにありません。"_qs);
            ok = false;
        }
        if (!r.taxCategory.isEmpty() && !TaxCategoryByCodeOrName(r.taxCategory)) {
            Tell(err, where(r) + u"税区分「"_qs + r.taxCategory + u"」はありません。"_qs);
            ok = false;
        }
    }
    return ok;
}

QString LineWords(const ImportLine& item) {
    return u"%1行目: %2 %3 %4"_qs.arg(item.line.line)
        .arg(FormatDate(item.line.date), item.line.text.simplified(),
             FormatAmount(item.line.amount));
}

// The preview, one record per statement line.
void WritePreview(const ImportPreview& preview, const ImportEntries& entries, QTextStream& out) {
    std::vector<bool> refused(preview.lines.size(), false);
    for (const ImportEntries::Refusal& r : entries.refused) {
        refused[r.lineIndex] = true;
    }
    TextRecordWriter w(TextFormat::Tsv, out);
    for (const char16_t* h : {u"行", u"日付", u"適用", u"金額", u"残高", u"状態", u"相手科目",
                              u"提案", u"税区分", u"仕訳の適用"}) {
        w.cell(QString::fromUtf16(h));
    }
    w.endRecord();
    for (size_t i = 0; i < preview.lines.size(); ++i) {
        const ImportLine& item = preview.lines[i];
        w.cell(QString::number(item.line.line));
        w.cell(FormatDate(item.line.date));
        w.cell(item.line.text);
        w.cell(FormatAmount(item.line.amount));
        w.cell(item.line.balance ? FormatAmount(*item.line.balance) : QString());
        // A placed line the entry check refuses is one to look at.
        w.cell(ImportStateName(refused[i] ? ImportState::NeedsReview : item.state));
        w.cell(item.counterAccount);
        w.cell(ProposalSourceName(item.source));
        w.cell(TaxCategoryShownName(item.taxCategory));
        w.cell(item.counterAccount.isEmpty() ? QString()
                                             : ImportEntryTexts(preview.account, item).description);
        w.endRecord();
        w.flushIfLarge();
    }
    w.flush();
}

void TellBalance(const Book& after, const ImportPreview& preview, QTextStream& err) {
    const ImportBalanceCheck check =
        CheckImportBalance(after, preview.account, preview.lastBalance, preview.lastBalanceDate);
    if (!check.message().isEmpty()) {
        Tell(err, check.message());
    }
}

}  // namespace

int RunBookImport(CliArgs& args, QTextStream& out, QTextStream& err, const QString& iniPath) {
    const std::optional<QString> wanted = args.takeValue(u"--profile"_qs);
    const bool dryRun = args.takeFlag(u"--dry-run"_qs);
    const bool keepProfile = args.takeFlag(u"--save-profile"_qs);
    const QStringList rest = args.takePositional();
    if (!args.failed() && rest.size() != 2) {
        args.fail(u"BOOK と FILE を指定してください"_qs);
    }
    if (args.failed()) {
        return kUsage;
    }
    const QString& bookPath = rest[0];
    const QString& file = rest[1];
    if (!IsBookName(bookPath, err)) {
        return kRefused;
    }

    const std::optional<QByteArray> bytes = ReadBounded(file, kMaxStatementBytes, u"明細"_qs, err);
    if (!bytes) {
        return kRefused;
    }
    const StatementReadResult read = ReadStatementTable(*bytes);
    if (!read.table) {
        Tell(err, file + u": "_qs + read.problem.text());
        return kRefused;
    }
    bool fromFile = false;
    const std::optional<StatementProfile> profile =
        ChooseProfile(wanted, bookPath, *read.table, err, &fromFile);
    if (!profile) {
        return kRefused;
    }
    const StatementLayoutResult located = LocateStatement(*read.table, *profile);
    if (!located.layout) {
        Tell(err, file + u": "_qs + located.problem.text());
        return kRefused;
    }
    const StatementLinesResult lines =
        ReadStatementLines(*read.table, located.layout->headerRow, located.layout->columns);
    if (!lines.problems.empty()) {
        for (const StatementProblem& p : lines.problems) {
            Tell(err, file + u": "_qs + p.text());
        }
        Tell(err, u"明細を読めないので、何も取り込んでいません。"_qs);
        return kRefused;
    }

    // A dry run only reads: no lock, no history, as torivo-book accounts.
    OpenedBook opened;
    if (dryRun) {
        BookReadResult readBook = ReadBookFile(bookPath);
        if (readBook.status != BookReadStatus::Ok) {
            opened.unit.status = readBook.status == BookReadStatus::Missing
                                     ? BookOpenOutcome::Status::Missing
                                     : BookOpenOutcome::Status::Unreadable;
            opened.unit.detail = readBook.detail;
            Tell(err, OpenFailedMessage(opened.unit) + u"\n"_qs + bookPath);
            return kRefused;
        }
        opened.unit.book = std::move(readBook.book);
    } else if (!OpenForWriting(bookPath, err, &opened)) {
        return kRefused;
    }
    Book& book = opened.unit.book;
    if (!ProfileFitsBook(*profile, book, err)) {
        return kRefused;
    }
    const ImportPreview preview = BuildImportPreview(book, *profile, lines.lines);
    ImportEntries entries = MakeImportEntries(book, preview);
    MarkImportedEntries(preview, entries);

    if (dryRun) {
        WritePreview(preview, entries, out);
        Book after = book;
        InsertImportedEntries(after, entries.entries);
        VoucherRegistry scratch;
        for (const ImportEntries::Split& split : entries.vouchers) {
            PostVoucher(after, scratch, 0, split.voucher, split.check, DirectEdits(after));
        }
        TellBalance(after, preview, err);
        if (keepProfile && fromFile) {
            Tell(err, u"--dry-run では取込設定を保存しません。"_qs);
        }
        return kOk;
    }

    int registered = 0;
    int left = 0;
    for (const ImportLine& item : preview.lines) {
        if (item.state == ImportState::Registered) {
            ++registered;
        } else if (!item.refusal.isEmpty()) {
            ++left;
            Tell(err, LineWords(item) + u" — "_qs + item.refusal);
        } else if (item.state == ImportState::NeedsReview) {
            ++left;
            Tell(err,
                 LineWords(item) + u" — 相手科目が決まらないので取り込みません（要確認）。"_qs);
        }
    }
    for (const ImportEntries::Refusal& r : entries.refused) {
        ++left;
        Tell(err, LineWords(preview.lines[r.lineIndex]) + u" — 取り込めません:"_qs);
        Tell(err, r.messages);
    }
    if (!entries.entries.empty() || !entries.vouchers.empty()) {
        InsertImportedEntries(book, entries.entries);
        // A line with a fee inside is a voucher, posted as torivo-book voucher posts one.
        for (const ImportEntries::Split& split : entries.vouchers) {
            const VoucherPosting posted =
                PostVoucher(book, opened.unit.vouchers.registry, 0, split.voucher, split.check,
                            DirectEdits(book));
            MarkImportedVoucher(book, posted.id, preview.lines[split.lineIndex]);
        }
        if (const int code = SaveOpened(opened, bookPath, err, iniPath); code != kOk) {
            return code;
        }
    }
    if (keepProfile && fromFile) {
        if (const ImportProfileSave saved = SaveImportProfile(bookPath, *profile); !saved.ok) {
            Tell(err, saved.message);
        }
    }
    TellBalance(book, preview, err);
    TextRecordWriter w(TextFormat::Tsv, out);
    for (const auto& [name, count] :
         {std::pair{u"取込", int(entries.entries.size() + entries.vouchers.size())},
          std::pair{u"登録済み", registered}, std::pair{u"要確認", left}}) {
        w.cell(QString::fromUtf16(name));
        w.cell(QString::number(count));
        w.endRecord();
    }
    w.flush();
    return left > 0 ? kLinesLeft : kOk;
}
