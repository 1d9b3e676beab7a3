#include "companion/book_unit.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include "book/background_backups.h"
#include "book/backup_setting.h"
#include "book/book_backups.h"
#include "book/book_file.h"
#include "book/book_lock.h"
#include "book/late_entry_setting.h"
#include "book/owned_temp_files.h"
#include "companion/companion_backup.h"
#include "companion/companion_store.h"

namespace {
QString FolderOr(const QString& folder) {
    return folder.isEmpty() ? BackupFolder() : folder;
}
}  // namespace

BookOpenOutcome OpenBookUnit(const QString& path, const QDateTime& now, const QString& backupFolder,
                             const HistoryProgress& progress) {
    BookOpenOutcome outcome;
    RemoveStaleTempFiles(path);
    outcome.interruptedCopy = InterruptedSaveCopy(FolderOr(backupFolder), path);
    // The file is read into a book of its own; the caller's book is replaced
    // only when the whole file was read.
    BookReadResult read = ReadBookFile(path);
    outcome.detail = read.detail;
    if (read.status == BookReadStatus::Missing) {
        outcome.status = BookOpenOutcome::Status::Missing;
        return outcome;
    }
    if (read.status != BookReadStatus::Ok) {
        outcome.status = BookOpenOutcome::Status::Unreadable;
        return outcome;
    }
    outcome.status = BookOpenOutcome::Status::Opened;
    outcome.book = std::move(read.book);
    outcome.companion = OpenHistory(path, outcome.book, outcome.history, now, progress);
    outcome.voucherLoad =
        LoadVoucherRecords(path, outcome.book, outcome.vouchers.registry, outcome.vouchers.saved);
    outcome.taxLoad = LoadTaxRecords(path, outcome.tax);
    PlaceEntryTaxRecords(outcome.book, outcome.tax);
    outcome.closingLoad = LoadClosingMarks(path, outcome.book, outcome.closing);
    return outcome;
}

BookSaveSettings SaveSettingsFrom(const QString& iniPath, const QDateTime& now) {
    BookSaveSettings s;
    s.keepBackups = ReadBackupCount(iniPath);
    s.lateEntryDays = LateEntryDays(iniPath);
    s.now = now;
    return s;
}

BookSaveOutcome SaveBookUnit(Book& book, HistoryState& history, BookLock& lock, const QString& path,
                             const BookSaveSettings& settings, BookVouchers* vouchers,
                             const BookTaxRecords* tax, ClosingMarksState* closing) {
    BookSaveOutcome outcome;
    if (book.accounts.size() > size_t(limits::kMaxAccounts)) {
        outcome.status = BookSaveOutcome::Status::TooManyAccounts;
        return outcome;
    }
    // A book this user may only read is refused before anything is recorded
    // beside it: a history made or grown by a save that never happened would
    // tell of changes the book never had, and, made by another user in a
    // shared folder, keep the book's owner from recording their own saves.
    if (::access(QFile::encodeName(path).constData(), W_OK) != 0 &&
        (errno == EACCES || errno == EPERM)) {
        outcome.detail = QStringLiteral("ファイルに書き込む権限がありません");
        return outcome;
    }
    const QString backups = FolderOr(settings.backupFolder);
    // The last save's backups are compressed before anything else is kept.
    WaitForBackgroundBackups();
    // The companion as it was, for the backup of the pair: copied before this
    // save records anything in it.
    QString companionCopy;
    const QString companion = CompanionPathFor(path);
    if (settings.keepBackups > 0 && QFileInfo(path).isFile() && QFileInfo(companion).isFile() &&
        QDir().mkpath(backups)) {
        RemoveStaleBackupTemps(backups);
        companionCopy = BackupTempPath(backups, QStringLiteral("history-copy"));
        if (!BackupCompanionTo(companion, companionCopy).isEmpty()) {
            companionCopy.clear();
        }
    }
    // The companion is written first, so a book is never saved with changes
    // it has not recorded; but it never keeps the book from being saved.
    // The tax settings kept beside the book are recorded with the basic information.
    std::vector<InfoChange> settingChanges =
        tax != nullptr ? TaxSettingChanges(path, *tax) : std::vector<InfoChange>{};
    // So are the entries' own categories changed since the last save.
    if (tax != nullptr) {
        for (InfoChange& c : TaxEntryChanges(path, book, *tax)) {
            settingChanges.push_back(std::move(c));
        }
    }
    const HistorySaveResult recorded =
        RecordSave(path, book, history, settings.now, settings.lateEntryDays, settings.progress,
                   settingChanges);
    if (!recorded.ok) {
        outcome.companionCause = recorded.problem;
        outcome.companionProblem = CompanionProblemText(recorded.problem);
    }
    BookSaveOptions options;
    options.keepBackups = settings.keepBackups;
    options.backupFolder = backups;
    options.companionCopy = companionCopy;
    options.compressLater = true;
    const BookWriteResult written = WriteBookFile(book, path, options);
    // Gone into the backup, unless none could be kept.
    if (!companionCopy.isEmpty()) {
        QFile::remove(companionCopy);
    }
    outcome.detail = written.detail;
    if (written.status == BookWriteStatus::TooManyAccounts) {
        outcome.status = BookSaveOutcome::Status::TooManyAccounts;
        return outcome;
    }
    if (written.status != BookWriteStatus::Ok) {
        outcome.status = BookSaveOutcome::Status::Failed;
        return outcome;
    }
    outcome.status = BookSaveOutcome::Status::Saved;
    const QFileInfo info(path);
    outcome.path = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    outcome.inPlace = written.inPlace;
    outcome.backup = written.backup;
    outcome.backupProblem = written.backupProblem;
    // A renamed file is a new file: the lock moves to it, and gives up the old
    // file, whose room the voucher records below may need on a nearly full disk.
    lock.hold(path);
    if (vouchers != nullptr) {
        // Rows the entry panel or another window left without a voucher get one now.
        NumberLooseRows(book, vouchers->registry);
        if (recorded.ok) {
            const VoucherSaveResult saved =
                SaveVoucherRecords(path, book, vouchers->registry, vouchers->saved, settings.now);
            if (!saved.ok) {
                outcome.voucherProblem = saved.message;
            }
        }
    }
    if (tax != nullptr && recorded.ok && !tax->unreadable) {
        const TaxRecordsResult saved = SaveTaxRecords(path, book, *tax);
        if (!saved.ok) {
            outcome.taxProblem = saved.message;
        }
    }
    if (closing != nullptr && recorded.ok) {
        const ClosingMarksResult saved = SaveClosingMarks(path, book, *closing, settings.now);
        if (!saved.ok) {
            outcome.closingProblem = saved.message;
        }
    }
    // The old pair waits uncompressed: compressed, and the oldest trimmed,
    // while the user goes on.
    if (settings.keepBackups > 0) {
        CompressBackupsLater(backups, outcome.path, settings.keepBackups);
    }
    return outcome;
}

QString SavedWithProblemsMessage(const BookSaveOutcome& outcome) {
    if (outcome.status != BookSaveOutcome::Status::Saved ||
        (outcome.companionProblem.isEmpty() && outcome.backupProblem.isEmpty() &&
         outcome.voucherProblem.isEmpty() && outcome.taxProblem.isEmpty() &&
         outcome.closingProblem.isEmpty())) {
        return {};
    }
    QString text = QStringLiteral("帳簿は保存しました。");
    if (!outcome.companionProblem.isEmpty()) {
        text += QStringLiteral(
                    "\nただし、訂正・削除履歴のファイル「%1」に書き込めなかったため、"
                    "今回の保存での変更は履歴に記録されていません。\n原因：%2")
                    .arg(QFileInfo(CompanionPathFor(outcome.path)).fileName(),
                         outcome.companionProblem);
    }
    if (!outcome.voucherProblem.isEmpty()) {
        text += u'\n' + outcome.voucherProblem;
    }
    if (!outcome.taxProblem.isEmpty()) {
        text += u'\n' + outcome.taxProblem;
    }
    if (!outcome.closingProblem.isEmpty()) {
        text += u'\n' + outcome.closingProblem;
    }
    if (!outcome.backupProblem.isEmpty()) {
        text += QStringLiteral("\n保存する前の帳簿のバックアップは残せませんでした。\n原因：%1")
                    .arg(outcome.backupProblem);
    }
    return text;
}

QString OpenFailedMessage(const BookOpenOutcome& outcome) {
    if (outcome.status == BookOpenOutcome::Status::Missing) {
        return QStringLiteral("ファイルが存在しません。ファイル名を確認してください。");
    }
    QString message = QStringLiteral("ファイルを開けませんでした。");
    if (!outcome.detail.isEmpty()) {
        message += u'\n' + outcome.detail;
    }
    return message;
}

QString InterruptedSaveMessage(const QString& copy) {
    return QStringLiteral(
               "このファイルへの前回の保存は途中で終わりました。"
               "内容が壊れている可能性があります。保存する前の内容は「%1」に"
               "残っています（「バックアップから復元...」で開けます）。")
        .arg(copy);
}

QString RestoreBackupUnit(const BookBackup& backup, QString* book, QString* companionProblem,
                          const QString& backupFolder) {
    const QString folder = FolderOr(backupFolder);
    WaitForBackgroundBackups();
    // Folders of earlier restores whose program has ended go first.
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("restored-*")}, QDir::Dirs)) {
        bool ok = false;
        const qint64 pid = name.mid(9).toLongLong(&ok);
        if (ok && pid != ::getpid() && !ProcessRuns(pid)) {
            QDir(dir.filePath(name)).removeRecursively();
        }
    }
    return RestoreBackup(backup, dir.filePath(QStringLiteral("restored-%1").arg(::getpid())), book,
                         companionProblem);
}
