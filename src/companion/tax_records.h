#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "book/book.h"
#include "companion/companion_store.h"
#include "companion/history_store.h"
#include "ledger/tax_law.h"
#include "ledger/tax_report_inputs.h"
#include "ledger/tax_return.h"
#include "ledger/tax_settlement.h"
#include "ledger/tax_summary.h"

// The consumption-tax module of the companion file: each account's default
// 税区分 (by account name, with the account's code so that a rename made here
// or in another program follows the account), each entry's own 税区分 (by the
// row's permanent serial) and the book's tax settings (計算方法, 事業者の区分,
// the default 事業区分, 経理方式, the split's rounding, 中間納付). The book file has no room for
// any of it; a row with no record of its own takes its account's default, an account with no record
// its preset. Categories are kept as their stored codes: a code this program
// does not know (a newer program's) is kept as it is and named, never guessed.

struct AccountTaxRecord {
    QString account;      // 勘定科目 as last saved
    QString accountCode;  // its コード then: finds the account again after a rename
    QString category;     // the stored code
    std::uint8_t businessKind = 0;
};

struct EntryTaxRecord {
    QString category;  // the stored code
    std::uint8_t businessKind = 0;
};

// The tax records of the open book.
struct BookTaxRecords {
    std::vector<AccountTaxRecord> accounts;
    std::map<int, EntryTaxRecord> entries;  // by serial
    std::optional<TaxMethod> method;        // unset: none chosen (原則課税)
    std::optional<BusinessType> businessType;
    int businessKind = 0;  // 簡易課税's default 事業区分; 0: none
    TaxAccounting accounting = TaxAccounting::Inclusive;  // 経理方式
    TaxRounding rounding = TaxRounding::Truncate;         // 税抜経理's split, per line
    // 中間納付 already made for the fiscal period: 消費税 and 地方消費税 (whole yen).
    Currency interimNational;
    Currency interimLocal;
    // Settings stored with a value this program does not know ("method=x").
    QStringList unknownSettings;
    // Settings under keys this program does not know (a newer program's): kept
    // as stored and written back, so that saving here does not lose them.
    std::map<QString, QString> otherSettings;
    // The companion held records that could not be read: saving them now
    // would put nothing in their place, so they are not saved.
    bool unreadable = false;
    // The entries' records were put on the rows of the book in memory
    // (PlaceEntryTaxRecords): from then on the rows' own marks
    // (JournalEntry::taxCategory) are what each entry carries, and `entries`
    // only keeps the codes this program does not know.
    bool placed = false;
    void clear() { *this = BookTaxRecords{}; }
};

struct TaxRecordsResult {
    bool ok = true;
    CompanionProblem problem = CompanionProblem::None;
    QString message;  // for the user; empty when there is nothing to tell
};

// Reads the records from the companion beside `bookPath` into `records`
// (cleared first). No companion, or one without this module, gives no records
// (every account its preset, every row its account's). Reads only.
TaxRecordsResult LoadTaxRecords(const QString& bookPath, BookTaxRecords& records);

// Puts each entry's record on its row (by the serial the history gave it):
// the row's mark is its category from now on, as windows change it.
void PlaceEntryTaxRecords(Book& book, BookTaxRecords& records);

// The mark a row carries for the category with stored code `code` (empty:
// none of its own).
std::uint8_t TaxMarkOfCode(const QString& code);

// Writes `records` into the companion beside `bookPath` in one transaction:
// account records under the accounts' present names (a renamed account's
// record follows it), an entry record for every row of `book` that has a
// category of its own (by its serial: the one it carries, else its record
// unless the records were placed on the rows; a code this program does not
// know as it was read), and the settings.
TaxRecordsResult SaveTaxRecords(const QString& bookPath, const Book& book,
                                const BookTaxRecords& records);

// The record of each account of `book`: the one under its name, else the one
// under its code (the account was renamed), else none. In account order; a
// placeholder gets none.
std::vector<const AccountTaxRecord*> AccountRecordsOf(const Book& book,
                                                      const BookTaxRecords& records);

// Sets the default of the account named `account` (a record under its name
// and code), replacing what was recorded for it.
void SetAccountTaxCategory(const Book& book, BookTaxRecords& records, const QString& account,
                           TaxCategoryId category, std::uint8_t businessKind = 0);

// Every account's default: its record, else its preset. Unknown stored codes
// go to *unknown ("勘定科目「X」の税区分コード「Z9」") and their accounts are
// left out.
AccountTaxDefaults RecordedAccountTaxDefaults(const Book& book, const BookTaxRecords& records,
                                              QStringList* unknown);

// What the tax reports read: the accounts' defaults, the entries' own records
// and the settings; `refusal` names every code and setting this program does
// not know.
TaxReportInputs TaxReportInputsOf(const Book& book, const BookTaxRecords& records);

// The settings of `records` that differ from those stored beside `bookPath`
// (none stored: the defaults), as the history records them with the basic
// information ("経理方式": "税込経理" → "税抜経理"). None for records that
// could not be read, or when the stored ones cannot be read now.
std::vector<InfoChange> TaxSettingChanges(const QString& bookPath, const BookTaxRecords& records);

// Each entry already saved whose own category in `book` (the rows' marks,
// once the records were placed on them) is not the one stored beside
// `bookPath`, as the history records it with the basic information
// ("連番12の仕訳の税区分": "課税仕入10%" → "課税仕入8%（軽減）"; an entry without
// one of its own reads "勘定科目の既定"). Entries this save adds (no serial
// yet) are recorded as added, not here.
std::vector<InfoChange> TaxEntryChanges(const QString& bookPath, const Book& book,
                                        const BookTaxRecords& records);
// The name the history gives the category change of entry `serial`, and
// back (0: not such a name).
QString TaxEntryChangeName(int serial);
int TaxEntryChangeSerial(const QString& name);

// The row classifier of the summary and the return: a row's own record where
// it has one, else its accounts' defaults; the side is the one its accounts
// give (the P/L-side account). False with *failure (the message for the user)
// when a record holds a code this program does not know. Keeps references to
// `book` and the defaults it makes, which must outlive the classifier.
bool RecordedTaxClassifier(const Book& book, const BookTaxRecords& records,
                           TaxRowClassifier* classifier, QString* failure);

// The category a row of `book` is shown with, and whether it is the row's own
// (false: its accounts' default).
struct ShownTaxCategory {
    QString name;  // the category's name, or the unknown code as stored
    bool own = false;
};
ShownTaxCategory ShownTaxCategoryOf(const Book& book, const BookTaxRecords& records,
                                    const AccountTaxDefaults& defaults, qsizetype row);

// The settings the return is computed with: the stored ones, else 原則課税
// for a 法人; the interim payments as recorded.
TaxReturnSettings RecordedTaxReturnSettings(const BookTaxRecords& records);

// What goes on into the next year's book: the accounts' categories and the
// settings; not the entries' own categories nor the interim payments, which
// belong to the year they were made for.
BookTaxRecords TaxRecordsForNextYear(const BookTaxRecords& records);

// Names of the methods and business types as stored and typed on the
// command line ("standard", "simplified", "two-tenths", "three-tenths";
// "corporation", "individual").
std::optional<TaxMethod> TaxMethodByKey(const QString& key);
QString TaxMethodKey(TaxMethod method);
std::optional<BusinessType> BusinessTypeByKey(const QString& key);
QString BusinessTypeKey(BusinessType type);
// "inclusive", "exclusive"; "truncate", "half-up", "up".
std::optional<TaxAccounting> TaxAccountingByKey(const QString& key);
QString TaxAccountingKey(TaxAccounting accounting);
std::optional<TaxRounding> TaxRoundingByKey(const QString& key);
QString TaxRoundingKey(TaxRounding rounding);
// As the windows and listings name them: "税込経理"; "切り捨て".
QString TaxAccountingName(TaxAccounting accounting);
QString TaxRoundingName(TaxRounding rounding);
// An interim payment as typed or stored: a whole, non-negative yen amount
// ("12,300"); nullopt for anything else.
std::optional<Currency> InterimAmountOf(const QString& text);

// The module's schema, for the store's migrations.
const CompanionModule& TaxModule();
