/*
 * Loads, changes and saves the consumption tax records of a book: a category per account, a
 * category per journal row and the tax settings, kept in three companion tables. Loading fills a
 * BookTaxRecords, and PlaceEntryTaxRecords then puts the row categories on the journal as marks;
 * from there on the marks decide, and saving rebuilds the tables from marks and records together.
 * Codes and values this program does not know are carried along as text, so a save returns them
 * and a tax calculation can refuse because of them. Records that could not be read are flagged,
 * and the flag blocks saving.
 */
#include "companion/tax_records.h"

#include <QFileInfo>
#include <QHash>
#include <memory>

#include "book/amount_text.h"
#include "book/typed_input.h"

namespace {

// Accounts are keyed by name, with the code beside it to find a renamed one. Settings are plain
// key and value rows, so a key this program does not know can be read and written back without a
// change to the table.
const std::vector<const char*> kTablesV1 = {
    "CREATE TABLE tax_account (account TEXT PRIMARY KEY, account_code TEXT NOT NULL,"
    " category TEXT NOT NULL, business_kind INTEGER NOT NULL)",
    "CREATE TABLE tax_entry (serial INTEGER PRIMARY KEY, category TEXT NOT NULL,"
    " business_kind INTEGER NOT NULL)",
    "CREATE TABLE tax_setting (key TEXT PRIMARY KEY, value TEXT NOT NULL)",
};

const QString kNotRead = QStringLiteral("税区分の記録を読めませんでした。");
const QString kNotWritten = QStringLiteral("この保存の税区分の記録は書き込まれていません。");

// A failure must carry a problem, so None becomes Other before the text is made. Callers may
// therefore pass `db.problem()` even when the store itself noticed nothing.
TaxRecordsResult Failed(const QString& what, CompanionProblem problem) {
    TaxRecordsResult result;
    result.ok = false;
    result.problem = problem == CompanionProblem::None ? CompanionProblem::Other : problem;
    result.message = what + CompanionProblemText(result.problem);
    return result;
}

// The range is tested before narrowing to eight bits: 6 stays 6, 0 and 7 give 0, and 257 gives 0
// where a bare cast would give 1.
std::uint8_t KindOf(qint64 value) {
    // A 事業区分 outside 1…6 is kept as none; the return asks for one then.
    return value >= 1 && value <= 6 ? std::uint8_t(value) : std::uint8_t(0);
}

bool ReadSettings(CompanionStore& db, BookTaxRecords& out);

// Appends to `out`, so it has to be given cleared records. On false the rows read up to then are
// still in `out`, and the caller has to drop them.
bool ReadStored(CompanionStore& db, BookTaxRecords& out) {
    CompanionStatement accounts =
        db.prepare("SELECT account, account_code, category, business_kind FROM tax_account");
    while (accounts.next()) {
        out.accounts.push_back(
            {accounts.text(0), accounts.text(1), accounts.text(2), KindOf(accounts.int64(3))});
    }
    if (accounts.failed()) {
        return false;
    }
    CompanionStatement entries =
        db.prepare("SELECT serial, category, business_kind FROM tax_entry");
    while (entries.next()) {
        const qint64 serial = entries.int64(0);
        // The upper bound is 2147483647, the largest 32-bit int, so the cast below loses nothing.
        // A row outside the range is passed over without failing the load.
        if (serial > 0 && serial <= (qint64(1) << 31) - 1) {
            out.entries[int(serial)] = {entries.text(1), KindOf(entries.int64(2))};
        }
    }
    if (entries.failed()) {
        return false;
    }
    return ReadSettings(db, out);
}

// Sorts what it cannot use into two places. A known key with an unreadable value leaves its field
// empty or at a default and goes to `unknownSettings` as "key=value"; a key it does not know goes
// to `otherSettings`. WriteAll puts both back, but only the first kind makes TaxReportInputsOf
// refuse. A key without a row leaves its field as the caller had it.
bool ReadSettings(CompanionStore& db, BookTaxRecords& out) {
    CompanionStatement settings = db.prepare("SELECT key, value FROM tax_setting");
    while (settings.next()) {
        const QString key = settings.text(0);
        const QString value = settings.text(1);
        bool known = true;
        if (key == u"method") {
            out.method = TaxMethodByKey(value);
            known = out.method.has_value();
        } else if (key == u"business_type") {
            out.businessType = BusinessTypeByKey(value);
            known = out.businessType.has_value();
        } else if (key == u"business_kind") {
            // Text that is not a number converts to 0, which means no kind, so this key is never
            // listed among the unknown settings.
            out.businessKind = KindOf(value.toLongLong());
        } else if (key == u"accounting") {
            const std::optional<TaxAccounting> a = TaxAccountingByKey(value);
            out.accounting = a.value_or(TaxAccounting::Inclusive);
            known = a.has_value();
        } else if (key == u"rounding") {
            const std::optional<TaxRounding> r = TaxRoundingByKey(value);
            out.rounding = r.value_or(TaxRounding::Truncate);
            known = r.has_value();
        } else if (key == u"interim_national" || key == u"interim_local") {
            const std::optional<Currency> amount = InterimAmountOf(value);
            (key == u"interim_national" ? out.interimNational : out.interimLocal) =
                amount.value_or(Currency());
            known = amount.has_value();
        } else {
            out.otherSettings[key] = value;
        }
        if (!known) {
            out.unknownSettings.append(key + u'=' + value);
        }
    }
    return !settings.failed();
}

// Empties the three tables and fills them again, so whatever is not inserted below is gone after
// the commit. It must run inside a transaction that the caller rolls back on false; otherwise a
// failed insert would leave the tables half filled.
bool WriteAll(CompanionStore& db, const Book& book, const BookTaxRecords& records) {
    for (const char* sql :
         {"DELETE FROM tax_account", "DELETE FROM tax_entry", "DELETE FROM tax_setting"}) {
        if (!db.exec(sql)) {
            return false;
        }
    }
    CompanionStatement account = db.prepare(
        "INSERT OR REPLACE INTO tax_account (account, account_code, category, business_kind)"
        " VALUES (?, ?, ?, ?)");
    // `found` runs parallel to `book.accounts`. Each record is written under the account's present
    // name and code, which is how a renamed account's record gets its new key; a record that no
    // account claims is not written.
    const std::vector<const AccountTaxRecord*> found = AccountRecordsOf(book, records);
    for (size_t i = 0; i < found.size(); ++i) {
        if (found[i] == nullptr) {
            continue;
        }
        const Account& a = book.accounts[i];
        account.reset();
        account.bind(1, a.name);
        account.bind(2, a.code);
        account.bind(3, found[i]->category);
        account.bind(4, qint64(found[i]->businessKind));
        if (!account.run()) {
            return false;
        }
    }
    // By the rows the book still has: a deleted row's category goes with it.
    // A row's own mark is its category; with the records placed on the rows,
    // a row without one has none, else its record (by serial) stands.
    CompanionStatement entry =
        db.prepare("INSERT INTO tax_entry (serial, category, business_kind) VALUES (?, ?, ?)");
    for (qsizetype i = 0; i < qsizetype(book.journal.size()); ++i) {
        const std::uint8_t mark = book.journal.taxCategory(i);
        const int serial = book.journal.serial(i);
        // A row without a positive serial has no key to be stored under. An unmarked row is
        // skipped only once the records are placed; before that a missing mark says nothing, and
        // the record found by serial below is kept.
        if (serial <= 0 || (mark == kNoTaxMark && records.placed)) {
            continue;
        }
        const auto read = records.entries.find(serial);
        EntryTaxRecord record;
        if (const std::optional<TaxCategoryId> category = TaxCategoryOfMark(mark)) {
            record.category = TaxCategoryCode(*category);
            // The business kind belongs to the category it was recorded with. If a row was read
            // with kind 3 and now carries another category, it is written with kind 0.
            if (read != records.entries.end() && read->second.category == record.category) {
                record.businessKind = read->second.businessKind;
            }
        } else if (read != records.entries.end()) {
            record = read->second;  // as recorded; a code this program does not know as read
        } else {
            continue;
        }
        entry.reset();
        // The serial is the table's primary key and this is a plain INSERT, so the serials written
        // must be unique; a repeated one fails the whole save.
        entry.bind(1, qint64(serial));
        entry.bind(2, record.category);
        entry.bind(3, qint64(record.businessKind));
        if (!entry.run()) {
            return false;
        }
    }
    CompanionStatement setting = db.prepare("INSERT INTO tax_setting (key, value) VALUES (?, ?)");
    QHash<QString, bool> written;
    // Notes each key as it is written. The loops for carried-over settings consult that note,
    // since a second INSERT of the same key would break the primary key and fail the save.
    auto put = [&](const QString& key, const QString& value) {
        written.insert(key, true);
        setting.reset();
        setting.bind(1, key);
        setting.bind(2, value);
        return setting.run();
    };
    if (records.method && !put(QStringLiteral("method"), TaxMethodKey(*records.method))) {
        return false;
    }
    if (records.businessType &&
        !put(QStringLiteral("business_type"), BusinessTypeKey(*records.businessType))) {
        return false;
    }
    if (records.businessKind != 0 &&
        !put(QStringLiteral("business_kind"), QString::number(records.businessKind))) {
        return false;
    }
    // Inclusive here and Truncate below are stored as no row at all. The DELETE above has already
    // removed an older row, so going back to the default leaves no stale value.
    if (records.accounting != TaxAccounting::Inclusive &&
        !put(QStringLiteral("accounting"), TaxAccountingKey(records.accounting))) {
        return false;
    }
    if (records.rounding != TaxRounding::Truncate &&
        !put(QStringLiteral("rounding"), TaxRoundingKey(records.rounding))) {
        return false;
    }
    for (const auto& [key, amount] :
         {std::pair{QStringLiteral("interim_national"), records.interimNational},
          std::pair{QStringLiteral("interim_local"), records.interimLocal}}) {
        // Stored in whole units. InterimAmountOf accepts no fraction, so an amount that came
        // through it loses nothing in this division; zero is stored as no row.
        if (!amount.isZero() && !put(key, QString::number(amount.raw() / Currency::kScale))) {
            return false;
        }
    }
    // A value this program could not read is written back as it was, unless
    // a value of this program's was written for that setting now.
    for (const QString& stored : records.unknownSettings) {
        // Splits at the first equals sign, so the value may contain more of them:
        // "interim_local=1=2" gives the key "interim_local" and the value "1=2". An entry with an
        // empty key is dropped.
        const qsizetype eq = stored.indexOf(u'=');
        if (eq > 0 && !written.contains(stored.left(eq)) &&
            !put(stored.left(eq), stored.mid(eq + 1))) {
            return false;
        }
    }
    for (const auto& [key, value] : records.otherSettings) {
        if (!written.contains(key) && !put(key, value)) {
            return false;
        }
    }
    return true;
}

// The settings as the history shows them, by the names the window gives them.
std::vector<std::pair<QString, QString>> SettingTexts(const BookTaxRecords& r) {
    // Goes through the settings with their defaults filled in, so an unset method and an explicit
    // Standard give the same text and do not count as a change. The list has the same length and
    // order for any records, which TaxSettingChanges relies on when it compares by index.
    const TaxReturnSettings s = RecordedTaxReturnSettings(r);
    return {
        {QStringLiteral("課税方式"), TaxMethodName(s.method)},
        {QStringLiteral("事業者"), s.businessType == BusinessType::Individual
                                       ? QStringLiteral("個人事業者")
                                       : QStringLiteral("法人")},
        {QStringLiteral("簡易課税の事業区分"), s.businessKind > 0
                                                   ? QStringLiteral("第%1種").arg(s.businessKind)
                                                   : QStringLiteral("なし")},
        {QStringLiteral("経理方式"), TaxAccountingName(r.accounting)},
        {QStringLiteral("端数処理"), TaxRoundingName(r.rounding)},
        {QStringLiteral("中間納付税額"), FormatAmount(r.interimNational)},
        {QStringLiteral("中間納付譲渡割額"), FormatAmount(r.interimLocal)},
    };
}

}  // namespace

// Compares the stored settings with `records`, so it must run before the save that replaces them.
// With no companion file, or one without the tax module, the comparison is with default records,
// and a first save lists each setting that differs from its default. When the stored side cannot
// be read the list is empty, which then does not mean that nothing changed.
std::vector<InfoChange> TaxSettingChanges(const QString& bookPath, const BookTaxRecords& records) {
    std::vector<InfoChange> changes;
    if (records.unreadable || bookPath.isEmpty()) {
        return changes;
    }
    // Only the settings are read: the entries' records may be many.
    BookTaxRecords stored;
    const QString path = CompanionPathFor(bookPath);
    if (QFileInfo(path).isFile()) {
        try {
            CompanionStore db(path, CompanionStore::Access::Read);
            // The version is asked for only when the store opened; the 0 used otherwise is never
            // acted on, because the next test checks `db.ok()` first.
            const int version = db.ok() ? db.moduleVersion(TaxModule().name) : 0;
            if (!db.ok() || version > TaxModule().version() ||
                (version > 0 && !ReadSettings(db, stored))) {
                return changes;
            }
        } catch (const std::exception&) {
            return changes;
        }
    }
    const auto before = SettingTexts(stored);
    const auto after = SettingTexts(records);
    for (size_t i = 0; i < before.size(); ++i) {
        // The displayed texts are compared, not the values, so an entry never shows the same
        // wording before and after.
        if (before[i].second != after[i].second) {
            changes.push_back({0, before[i].second, after[i].second, before[i].first});
        }
    }
    return changes;
}

// TaxEntryChangeSerial takes this name apart again, so the wording here and its `head` and `tail`
// have to change together.
QString TaxEntryChangeName(int serial) {
    return QStringLiteral("連番%1の仕訳の税区分").arg(serial);
}

int TaxEntryChangeSerial(const QString& name) {
    static const QString head = QStringLiteral("連番");
    static const QString tail = QStringLiteral("の仕訳の税区分");
    if (!name.startsWith(head) || !name.endsWith(tail)) {
        return 0;
    }
    bool ok = false;
    // Takes what lies between head and tail. For 連番12の仕訳の税区分 that is 11 - 2 - 7 = 2 characters,
    // "12", giving 12. With nothing or a non-number in between, the conversion fails and the
    // answer is 0, which here means not such a name.
    const int serial = name.mid(head.size(), name.size() - head.size() - tail.size()).toInt(&ok);
    return ok && serial > 0 ? serial : 0;
}

// Like TaxSettingChanges, to be called before saving. It needs placed records: without them the
// rows have no marks yet, and each stored category would look as if it had been removed. It walks
// the present journal, so a deleted row is not listed, and it compares categories only, so a
// change of business kind alone is not listed either.
std::vector<InfoChange> TaxEntryChanges(const QString& bookPath, const Book& book,
                                        const BookTaxRecords& records) {
    std::vector<InfoChange> changes;
    if (records.unreadable || !records.placed || bookPath.isEmpty()) {
        return changes;
    }
    QHash<int, QString> stored;
    const QString path = CompanionPathFor(bookPath);
    if (QFileInfo(path).isFile()) {
        try {
            CompanionStore db(path, CompanionStore::Access::Read);
            const int version = db.ok() ? db.moduleVersion(TaxModule().name) : 0;
            if (!db.ok() || version > TaxModule().version()) {
                return changes;
            }
            if (version > 0) {
                CompanionStatement q = db.prepare("SELECT serial, category FROM tax_entry");
                while (q.next()) {
                    stored.insert(int(q.int64(0)), q.text(1));
                }
                if (q.failed()) {
                    return changes;
                }
            }
        } catch (const std::exception&) {
            return changes;
        }
    }
    // An empty code means the row has no category of its own and follows its account. A code this
    // program does not know is shown as the bare code.
    const auto shown = [](const QString& code) {
        if (code.isEmpty()) {
            return QStringLiteral("勘定科目の既定");
        }
        const std::optional<TaxCategoryId> category = TaxCategoryByCode(code);
        return category ? TaxCategoryName(*category) : code;
    };
    for (qsizetype i = 0; i < qsizetype(book.journal.size()); ++i) {
        const int serial = book.journal.serial(i);
        if (serial <= 0) {
            continue;
        }
        const std::uint8_t mark = book.journal.taxCategory(i);
        const QString was = stored.value(serial);
        const std::optional<TaxCategoryId> own = TaxCategoryOfMark(mark);
        // A code this program does not know stays as it was read.
        const QString is = own ? TaxCategoryCode(*own) : mark == kUnknownTaxMark ? was : QString();
        // A serial with no stored row yields an empty `was`, equal to the empty `is` of an
        // unmarked row, so a row that never had a category is not reported. An unknown mark takes
        // `was` itself and so never differs.
        if (was != is) {
            changes.push_back({0, shown(was), shown(is), TaxEntryChangeName(serial)});
        }
    }
    return changes;
}

// Clears first, so nothing of a book loaded earlier remains. No companion, or one without the tax
// module, is a success with empty records. The journal is not touched here; PlaceEntryTaxRecords
// has to follow before the row marks mean anything.
TaxRecordsResult LoadTaxRecords(const QString& bookPath, BookTaxRecords& records) {
    records.clear();
    const QString path = CompanionPathFor(bookPath);
    if (bookPath.isEmpty() || !QFileInfo(path).isFile()) {
        return {};
    }
    try {
        CompanionStore db(path, CompanionStore::Access::Read);
        const int version = db.ok() ? db.moduleVersion(TaxModule().name) : 0;
        if (!db.ok() || version > TaxModule().version()) {
            // This flag makes SaveTaxRecords refuse. Without it the next save would delete the
            // stored rows and put these empty records in their place.
            records.unreadable = true;
            return Failed(kNotRead, db.ok() ? CompanionProblem::NewerVersion : db.problem());
        }
        if (version > 0 && !ReadStored(db, records)) {
            // Rows read before the failure are dropped, so half a set is never used. The flag is
            // set after clear(), so that it holds whatever clear() resets.
            records.clear();
            records.unreadable = true;
            return Failed(kNotRead, db.problem());
        }
        return {};
    } catch (const std::exception&) {
        records.clear();
        records.unreadable = true;
        return Failed(kNotRead, CompanionProblem::Damaged);
    }
}

// Replaces the stored records in one transaction: on failure the tables keep what they held
// before. `book` has to be the journal and accounts as they are being saved, since its marks and
// names decide what is written.
TaxRecordsResult SaveTaxRecords(const QString& bookPath, const Book& book,
                                const BookTaxRecords& records) {
    if (records.unreadable) {
        return Failed(kNotWritten, CompanionProblem::Other);
    }
    const QString path = CompanionPathFor(bookPath);
    try {
        CompanionStore db(path, CompanionStore::Access::Write, bookPath);
        if (!db.ok() || !db.begin() || !db.migrate(TaxModule())) {
            return Failed(kNotWritten, db.problem());
        }
        if (!WriteAll(db, book, records) || !db.commit()) {
            // Read before the rollback, so that the rollback cannot change the cause. If the store
            // saw no problem, Failed turns None into Other.
            const CompanionProblem problem = db.problem();
            db.rollback();
            return Failed(kNotWritten, problem);
        }
        return {};
    } catch (const std::exception&) {
        return Failed(kNotWritten, CompanionProblem::Damaged);
    }
}

// Three outcomes: an empty code gives no mark, a known code its own mark, and any other code the
// shared unknown mark. That last one does not say which code it was; the text stays in
// `records.entries`, so the entries are still needed after placing.
std::uint8_t TaxMarkOfCode(const QString& code) {
    if (code.isEmpty()) {
        return kNoTaxMark;
    }
    const std::optional<TaxCategoryId> category = TaxCategoryByCode(code);
    return category ? TaxCategoryMark(*category) : kUnknownTaxMark;
}

// Copies the categories from the records to the rows with the same serial; rows without a record
// keep the mark they have. `placed` is set even when there are no entries, because it says that
// the marks now speak for the rows: WriteAll then takes an unmarked row as one without a category.
void PlaceEntryTaxRecords(Book& book, BookTaxRecords& records) {
    records.placed = true;
    if (records.entries.empty()) {
        return;
    }
    for (qsizetype i = 0; i < qsizetype(book.journal.size()); ++i) {
        const auto it = records.entries.find(book.journal.serial(i));
        if (it != records.entries.end()) {
            book.journal.setTaxCategory(i, TaxMarkOfCode(it->second.category));
        }
    }
}

// Finds the record of each account, by name first and by code only for a renamed one. The result
// has one slot per account in the same order, null for a placeholder or an account without a
// record. The pointers lead into `records.accounts` and hold only until that vector is changed.
std::vector<const AccountTaxRecord*> AccountRecordsOf(const Book& book,
                                                      const BookTaxRecords& records) {
    QHash<QString, const AccountTaxRecord*> byName;
    QHash<QString, const AccountTaxRecord*> byCode;
    QHash<QString, int> codeCount;
    for (const AccountTaxRecord& r : records.accounts) {
        byName.insert(r.account, &r);
        if (!r.accountCode.isEmpty()) {
            byCode.insert(r.accountCode, &r);
            ++codeCount[r.accountCode];
        }
    }
    QHash<QString, bool> names;
    for (const Account& a : book.accounts) {
        names.insert(a.name, true);
    }
    std::vector<const AccountTaxRecord*> found(book.accounts.size(), nullptr);
    for (size_t i = 0; i < book.accounts.size(); ++i) {
        const Account& a = book.accounts[i];
        if (a.isPlaceholder()) {
            continue;
        }
        if (const AccountTaxRecord* r = byName.value(a.name)) {
            found[i] = r;
            continue;
        }
        // Renamed: the record under this code whose name no account has any more.
        const AccountTaxRecord* r = byCode.value(a.code);
        // Say a record has the name A and the code 101, and the account with code 101 is now
        // called B: B gets the record. It does not if some account is still called A, since the
        // record is that account's, nor if two records share code 101, since either could be
        // meant. Empty codes were never put in `byCode`, so accounts without a code match by name
        // alone.
        if (r != nullptr && codeCount.value(a.code) == 1 && !names.contains(r->account)) {
            found[i] = r;
        }
    }
    return found;
}

// Changes the account's record in place, or adds one. The old record is looked up through
// AccountRecordsOf, so a renamed account has its earlier record overwritten with the new name and
// code instead of gaining a second one.
void SetAccountTaxCategory(const Book& book, BookTaxRecords& records, const QString& account,
                           TaxCategoryId category, std::uint8_t businessKind) {
    const Account* target = nullptr;
    for (const Account& a : book.accounts) {
        if (a.name == account) {
            target = &a;
            break;
        }
    }
    const std::vector<const AccountTaxRecord*> found = AccountRecordsOf(book, records);
    const AccountTaxRecord* old = nullptr;
    for (size_t i = 0; i < found.size(); ++i) {
        // Compared by address, so of two accounts with the same name only the first, chosen above,
        // counts. A name that is not in the book leaves `target` null, which matches nothing.
        if (&book.accounts[i] == target) {
            old = found[i];
        }
    }
    AccountTaxRecord record{account, target != nullptr ? target->code : QString(),
                            TaxCategoryCode(category), businessKind};
    for (AccountTaxRecord& r : records.accounts) {
        // `old` points into this same vector and is still valid, as nothing has been added since
        // the lookup. When no record was matched to an account, one with exactly this name is
        // reused, so repeated calls do not pile up duplicates.
        if (&r == old || (old == nullptr && r.account == account)) {
            r = record;
            return;
        }
    }
    records.accounts.push_back(record);
}

// Starts from the preset defaults and lets each recorded category override the preset of its
// account. `unknown` may be null when the caller does not need to hear of codes that were not
// recognised.
AccountTaxDefaults RecordedAccountTaxDefaults(const Book& book, const BookTaxRecords& records,
                                              QStringList* unknown) {
    AccountTaxDefaults defaults = PresetAccountTaxDefaults(book);
    const std::vector<const AccountTaxRecord*> found = AccountRecordsOf(book, records);
    for (size_t i = 0; i < found.size(); ++i) {
        if (found[i] == nullptr) {
            continue;
        }
        const QString& name = book.accounts[i].name;
        const std::optional<TaxCategoryId> category = TaxCategoryByCode(found[i]->category);
        if (!category) {
            // The preset is removed too; left in place, it would pass for the category that was
            // recorded for this account.
            defaults.remove(name);
            if (unknown != nullptr) {
                unknown->append(QStringLiteral("勘定科目「%1」の税区分コード「%2」")
                                    .arg(name, found[i]->category));
            }
            continue;
        }
        defaults.insert(name, {*category, found[i]->businessKind});
    }
    return defaults;
}

// Gathers what the tax calculation needs and lists each category or setting that cannot be
// interpreted. A non-empty `refusal` means the figures must not be computed, but the other fields
// are filled all the same, so callers have to test it.
TaxReportInputs TaxReportInputsOf(const Book& book, const BookTaxRecords& records) {
    TaxReportInputs inputs;
    QStringList unknown;
    inputs.accountDefaults = RecordedAccountTaxDefaults(book, records, &unknown);
    inputs.recordsPlaced = records.placed;
    for (const auto& [serial, record] : records.entries) {
        if (const std::optional<TaxCategoryId> category = TaxCategoryByCode(record.category)) {
            // Before the records are placed, each unknown code in them counts against the
            // calculation. Afterwards only rows still carrying the unknown mark do, so the record
            // of a row that was deleted or given a known category no longer blocks it.
            inputs.entryBySerial.insert(serial, {*category, record.businessKind});
        } else if (!records.placed) {
            unknown.append(QStringLiteral("連番%1の仕訳の税区分コード「%2」")
                               .arg(serial)
                               .arg(record.category));
        }
    }
    if (records.placed) {
        for (qsizetype i = 0; i < qsizetype(book.journal.size()); ++i) {
            if (book.journal.taxCategory(i) != kUnknownTaxMark) {
                continue;
            }
            // A row whose record is gone has nothing unknown left: its default counts.
            const int serial = book.journal.serial(i);
            const auto it = records.entries.find(serial);
            if (it != records.entries.end()) {
                unknown.append(QStringLiteral("連番%1の仕訳の税区分コード「%2」")
                                   .arg(serial)
                                   .arg(it->second.category));
            }
        }
    }
    // Only settings whose key is known but whose value is not are listed here; those with an
    // unknown key, in `otherSettings`, do not stop the calculation.
    for (const QString& setting : records.unknownSettings) {
        unknown.append(QStringLiteral("消費税の設定「%1」").arg(setting));
    }
    if (!unknown.isEmpty()) {
        inputs.refusal = QStringLiteral(
                             "このプログラムの知らない税区分が記録されているため、消費税を計算でき"
                             "ません（新しい版のプログラムで記録された可能性があります）：\n") +
                         unknown.join(u'\n');
    }
    inputs.settings = RecordedTaxReturnSettings(records);
    return inputs;
}

// Fails only when the inputs carry a refusal; then `*failure` is set and `*classifier` is left as
// it was. Both pointers are written through without a test, so neither may be null.
bool RecordedTaxClassifier(const Book& book, const BookTaxRecords& records,
                           TaxRowClassifier* classifier, QString* failure) {
    // Kept for the classifier's lifetime: the inputs are copied into it.
    const TaxReportInputs inputs = TaxReportInputsOf(book, records);
    if (!inputs.refusal.isEmpty()) {
        *failure = inputs.refusal;
        return false;
    }
    *classifier = TaxInputsClassifier(book, inputs);
    return true;
}

// The flag in the result is true when the category is the row's own and false when it comes from
// its account. The mark is asked first, then the record, then the default.
ShownTaxCategory ShownTaxCategoryOf(const Book& book, const BookTaxRecords& records,
                                    const AccountTaxDefaults& defaults, qsizetype row) {
    const std::uint8_t mark = book.journal.taxCategory(row);
    if (const std::optional<TaxCategoryId> category = TaxCategoryOfMark(mark)) {
        return {TaxCategoryName(*category), true};
    }
    // The record is consulted only when the mark cannot answer: it is unknown, or the marks have
    // not been placed. An unmarked row in placed records goes on to the account's default even if
    // an old record for its serial is still held.
    if (mark == kUnknownTaxMark || !records.placed) {
        if (const auto it = records.entries.find(book.journal.serial(row));
            it != records.entries.end()) {
            const std::optional<TaxCategoryId> category = TaxCategoryByCode(it->second.category);
            return {category ? TaxCategoryName(*category) : it->second.category, true};
        }
    }
    const TaxRowClass c = AccountDefaultClassifier(book, defaults)(row);
    return {TaxCategoryName(c.category), false};
}

// Fills in Standard and Corporation where nothing was recorded, so the result no longer shows
// whether the user chose them. Accounting and rounding are not part of it; SettingTexts takes
// those from the records.
TaxReturnSettings RecordedTaxReturnSettings(const BookTaxRecords& records) {
    TaxReturnSettings settings;
    settings.method = records.method.value_or(TaxMethod::Standard);
    settings.businessType = records.businessType.value_or(BusinessType::Corporation);
    settings.businessKind = records.businessKind;
    settings.interimNational = records.interimNational;
    settings.interimLocal = records.interimLocal;
    return settings;
}

// Account categories, method and the other lasting settings carry over. The entries go because
// their serials belong to the old journal and could match unrelated rows of the new one; the
// interim amounts go because they were paid for the old year.
BookTaxRecords TaxRecordsForNextYear(const BookTaxRecords& records) {
    BookTaxRecords next = records;
    next.entries.clear();
    next.interimNational = Currency();
    next.interimLocal = Currency();
    // Unreadable interim values are held as text and would be written back by WriteAll, so they
    // have to go as well: "interim_local=abc" is removed, while "method=abc" stays.
    next.unknownSettings.removeIf([](const QString& s) { return s.startsWith(u"interim_"); });
    next.unreadable = false;
    return next;
}

// Tries each listed method against TaxMethodKey, so the spelling exists in one place. A new method
// must be added to this list too, or its stored key reads as unknown and stops the calculation.
// The match is exact, including case.
std::optional<TaxMethod> TaxMethodByKey(const QString& key) {
    for (TaxMethod m : {TaxMethod::Standard, TaxMethod::Simplified, TaxMethod::TwoTenths,
                        TaxMethod::ThreeTenths}) {
        if (key == TaxMethodKey(m)) {
            return m;
        }
    }
    return std::nullopt;
}

// These strings are what the tax_setting table holds. Changing one makes values already stored
// unreadable to TaxMethodByKey.
QString TaxMethodKey(TaxMethod method) {
    switch (method) {
        case TaxMethod::Standard:
            return QStringLiteral("standard");
        case TaxMethod::Simplified:
            return QStringLiteral("simplified");
        case TaxMethod::TwoTenths:
            return QStringLiteral("two-tenths");
        case TaxMethod::ThreeTenths:
            return QStringLiteral("three-tenths");
    }
    return QString();
}

std::optional<BusinessType> BusinessTypeByKey(const QString& key) {
    for (BusinessType t : {BusinessType::Corporation, BusinessType::Individual}) {
        if (key == BusinessTypeKey(t)) {
            return t;
        }
    }
    return std::nullopt;
}

QString BusinessTypeKey(BusinessType type) {
    switch (type) {
        case BusinessType::Corporation:
            return QStringLiteral("corporation");
        case BusinessType::Individual:
            return QStringLiteral("individual");
    }
    // Reached only by a value that is none of the enumerators; the empty key it gives matches
    // nothing when read back.
    return QString();
}

std::optional<TaxAccounting> TaxAccountingByKey(const QString& key) {
    for (TaxAccounting a : {TaxAccounting::Inclusive, TaxAccounting::Exclusive}) {
        if (key == TaxAccountingKey(a)) {
            return a;
        }
    }
    return std::nullopt;
}

QString TaxAccountingKey(TaxAccounting accounting) {
    return accounting == TaxAccounting::Exclusive ? QStringLiteral("exclusive")
                                                  : QStringLiteral("inclusive");
}

// As with the other key lookups, a rounding missing from this list is not found even if
// TaxRoundingKey can spell it; ReadSettings then falls back to Truncate and notes the value as
// unknown.
std::optional<TaxRounding> TaxRoundingByKey(const QString& key) {
    for (TaxRounding r : {TaxRounding::Truncate, TaxRounding::HalfUp, TaxRounding::Up}) {
        if (key == TaxRoundingKey(r)) {
            return r;
        }
    }
    return std::nullopt;
}

QString TaxRoundingKey(TaxRounding rounding) {
    switch (rounding) {
        case TaxRounding::Truncate:
            return QStringLiteral("truncate");
        case TaxRounding::HalfUp:
            return QStringLiteral("half-up");
        case TaxRounding::Up:
            return QStringLiteral("up");
    }
    return QString();
}

// Wording for display only. What is stored comes from TaxAccountingKey, so this text can change
// without touching existing companions.
QString TaxAccountingName(TaxAccounting accounting) {
    return accounting == TaxAccounting::Exclusive ? QStringLiteral("税抜経理")
                                                  : QStringLiteral("税込経理");
}

QString TaxRoundingName(TaxRounding rounding) {
    switch (rounding) {
        case TaxRounding::Truncate:
            return QStringLiteral("切り捨て");
        case TaxRounding::HalfUp:
            return QStringLiteral("四捨五入");
        case TaxRounding::Up:
            return QStringLiteral("切り上げ");
    }
    return QString();
}

// Accepts a whole amount of zero or more, and gives nullopt for anything else: "1200" passes, "-5"
// and "0.5" do not. ReadSettings uses it on stored text, so a value refused here is kept as an
// unknown setting and not rounded.
std::optional<Currency> InterimAmountOf(const QString& text) {
    AmountStatus status{};
    const std::optional<Currency> amount =
        ParseAmount(HalfWidthNumberText(text).trimmed(), &status);
    if (!amount || *amount < Currency() || amount->raw() % Currency::kScale != 0) {
        return std::nullopt;
    }
    return amount;
}

// Loading, saving and both change lists take the module's name and version from this one object,
// so they all judge a stored version by the same number.
const CompanionModule& TaxModule() {
    static const CompanionModule module{"tax", {{kTablesV1, nullptr}}};
    return module;
}
