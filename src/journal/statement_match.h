#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "book/book.h"
#include "journal/entry_check.h"
#include "journal/statement_profile.h"
#include "journal/voucher.h"

// A statement's lines set against the book: the counter account each line
// would take (from the profile's rules, else learnt from the book's own past
// entries of the account), whether the book already holds it, and the entries
// that importing it writes. Nothing here changes the book but
// InsertImportedEntries.

enum class ImportState { New, Registered, NeedsReview };
enum class ProposalSource { Rule, Learned, None };
QString ImportStateName(ImportState state);         // 新規, 登録済み, 要確認
QString ProposalSourceName(ProposalSource source);  // 規則, 学習, なし

struct ImportLine {
    StatementLine line;
    QString description;  // what the entry's 適用 would be (a rule may rewrite it)
    QString counterAccount;
    ProposalSource source = ProposalSource::None;
    int rule = -1;  // index into the profile's rules when source is Rule
    QString taxCategory;
    // A fee inside the amount, by the rule: the line is written as a voucher.
    std::optional<Currency> fee;
    QString feeAccount;
    ImportState state = ImportState::NeedsReview;
    // Lines already in the book are not imported again unless the user says so.
    bool ticked = true;
    // Why the line is never written, whatever the user chooses (an amount of
    // 0 has nothing to book); empty for a line that can be.
    QString refusal;
};

struct ImportPreview {
    QString account;
    std::vector<ImportLine> lines;
    // The 残高 after the statement's latest line, when the file has the column.
    std::optional<Currency> lastBalance;
    QDate lastBalanceDate;
};

// What the book's past entries of one account say about a 適用: the counter
// account of the most recent entry with the most similar 適用 on the same
// side (money in: the account was debited). Similar means, in this order: the
// same text folded; the same without its figures (「4月分」 and 「5月分」);
// the longest common start of at least three characters.
class ImportLearning {
  public:
    ImportLearning(const Journal& journal, const QString& account);
    // The counter account, or an empty text.
    QString propose(const QString& folded, bool moneyIn) const;

  private:
    struct Known {
        QString key;
        QString counter;
        int dateKey;
    };
    struct Side {
        std::vector<Known> exact;      // by folded 適用, sorted
        std::vector<Known> unfigured;  // by folded 適用 without figures, sorted
    };
    static void Put(std::vector<Known>& list, QString key, const QString& counter, int dateKey);
    static void Finish(std::vector<Known>& list);
    static const Known* Exact(const std::vector<Known>& list, const QString& key);
    static const Known* Nearest(const std::vector<Known>& list, const QString& key);
    Side in_;
    Side out_;
};

// The preview of `lines` read by `profile`: each line's proposal, 適用 and
// state. A line is 登録済み when the book holds an entry of that date and
// amount with the account on the line's side (a voucher of several rows by
// its rows' sum for the account); each answers for one line only, so two
// equal payments on one day are two lines.
ImportPreview BuildImportPreview(const Book& book, const StatementProfile& profile,
                                 const std::vector<StatementLine>& lines);

// The entry texts of a line (its account, as chosen, opposite the profile's):
// the date as yyyy/mm/dd, the amount "#,##0" on both sides (with its places
// when it has a fraction), the 適用 cut to
// what the entry field holds. Characters the book cannot store (emoji, 𠮷)
// are left out, as the entry fields leave them out, and `changed` is set.
EntryTexts ImportEntryTexts(const QString& account, const ImportLine& line,
                            bool* changed = nullptr);

// The voucher of a line with a fee inside: money out, the counter account
// debited with the amount less the fee and the fee account with the fee,
// against the account credited with the whole amount; money in, the account
// and the fee account debited against the counter account credited with the
// amount and the fee. Nullopt, with `why`, when the fee is not inside the
// amount paid out.
std::optional<Voucher> ImportSplitVoucher(const QString& account, const ImportLine& line,
                                          QString* why);

// The entries of the ticked, placed lines that are not in the book, each
// checked as the entry panel checks it. A line whose check fails, or that has
// a refusal, is not written: it is named in `refused` with the reason.
struct ImportEntries {
    std::vector<JournalEntry> entries;  // in statement order
    std::vector<size_t> lineIndex;      // the preview line of each entry
    // Lines with a fee inside, each a voucher checked as the 振替伝票 window
    // checks one; PostVoucher writes them.
    struct Split {
        size_t lineIndex;
        Voucher voucher;
        VoucherCheck check;
    };
    std::vector<Split> vouchers;
    struct Refusal {
        size_t lineIndex;
        QString messages;
    };
    std::vector<Refusal> refused;
};
ImportEntries MakeImportEntries(const Book& book, const ImportPreview& preview);

// Puts the entries into the journal at their places (after rows of an equal
// 優先番号, in statement order among themselves), moving the journal's rows
// once whatever their number. Returns the 0-based row each entry took.
std::vector<qsizetype> InsertImportedEntries(Book& book, const std::vector<JournalEntry>& entries);

// The 適用 field's limit in bytes, as the entry panel's.
constexpr int kImportDescriptionBytes = 30;
