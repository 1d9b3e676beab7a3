#include "ledger/general_ledger.h"

#include "book/amount_text.h"
#include "book/date_text.h"
#include "ledger/amount_places.h"
#include "ledger/general_ledger_rows.h"

namespace ledger_detail {

QString DateTextCache::text(int dateKey) {
    auto it = texts_.find(dateKey);
    if (it == texts_.end()) {
        it = texts_.insert(dateKey, FormatDate(DateOfKey(dateKey)));
    }
    return it.value();
}

namespace {

Currency Abs(Currency value) {
    return value < Currency() ? -value : value;
}

// Key of the last day of the month of `dateKey`.
int LastDayOfMonthKey(int dateKey) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int year = dateKey / 10000;
    const int month = dateKey / 100 % 100;
    const int days = month == 2 && QDate::isLeapYear(year) ? 29 : kDays[month - 1];
    return dateKey / 100 * 100 + days;
}

const std::array<ReportTable::Column, 6>& LedgerColumns() {
    using Align = ReportTable::Align;
    static const std::array<ReportTable::Column, 6> columns = {{
        {u"日付"_qs, Align::Left},
        {u"相手科目"_qs, Align::Center},
        {u"適用"_qs, Align::Left},
        {u"借方"_qs, Align::Right},
        {u"貸方"_qs, Align::Right},
        {u"残高"_qs, Align::Right},
    }};
    return columns;
}

}  // namespace

AccountRow AccountRowOf(const Journal& journal, qsizetype i, int dateKey, bool onDebit,
                        bool onCredit) {
    const Journal::Row& row = journal.rows()[size_t(i)];
    AccountRow r;
    r.debit = row.debit;
    r.credit = row.credit;
    r.index = i;
    r.dateKey = dateKey;
    r.date = row.date;
    r.debitAccount = row.debitAccount;
    r.creditAccount = row.creditAccount;
    r.description = row.description;
    r.onDebit = onDebit;
    r.onCredit = onCredit;
    r.debitValid = Journal::AmountCodeIsValue(row.debitAmount);
    r.creditValid = Journal::AmountCodeIsValue(row.creditAmount);
    return r;
}

namespace {

class LedgerWriter {
  public:
    // `places`: the fraction digits every amount of the ledger is written with.
    LedgerWriter(const Account& account, LedgerRowSink* sink, int places)
        : debitSign_(SideSign(EntrySide::Debit, account.class1)),
          creditSign_(SideSign(EntrySide::Credit, account.class1)),
          debitNatured_(debitSign_ > 0),
          places_(places),
          sink_(sink) {}

    void WriteColumns() { sink_->columns(LedgerColumns()); }

    // `balance` is the account's balance at the start, as the period balances
    // give it: it is the running balance as it is. A balance against the
    // account's nature goes to the other column as a positive amount, so that
    // the section's columns differ by the balance.
    void Open(const QString& label, Currency balance) {
        running_ = balance;
        const bool onDebit = (balance < Currency()) != debitNatured_;
        const Currency amount = Abs(balance);
        (onDebit ? debitSum_ : creditSum_) = amount;
        LedgerRow row;
        row[2] = LedgerCell::Text(label);
        row[onDebit ? 3 : 4] = Amount(amount);
        row[5] = Amount(running_);
        sink_->row(row);
    }

    // A journal date whose month differs from the last posting's starts a new
    // month section. Year and month are both compared, so postings a whole year
    // apart are not taken for one month.
    void BeforePosting(int dateKey) {
        if (posted_ > 0 && dateKey / 100 != previous_ / 100) {
            CloseMonth();
            OpenMonth(dateKey);
        }
    }

    // `dateText` is the row's date as stored, `dateKey` the same date read.
    void Post(EntrySide side, const QString& dateText, int dateKey, const QString& otherAccount,
              const QString& description, Currency amount) {
        running_ += Signed(side, amount);
        const bool debit = side == EntrySide::Debit;
        (debit ? debitSum_ : creditSum_) += amount;
        LedgerRow row;
        // A stored "yyyy/mm/dd" is shown as it is; any other accepted form is
        // rewritten to it.
        row[0] = dateText.size() == 10 ? LedgerCell::Text(dateText) : LedgerCell::DateOf(dateKey);
        row[1] = LedgerCell::Text(otherAccount);
        row[2] = LedgerCell::Text(description);
        row[debit ? 3 : 4] = Amount(amount);
        row[5] = Amount(running_);
        sink_->row(row);
    }

    void AfterPosting(int dateKey) {
        previous_ = dateKey;
        ++posted_;
    }

    void ClosePeriod() {
        if (running_.isZero() && posted_ == 0) {
            return;
        }
        static const QString kLabel = u"次期繰越"_qs;
        LedgerRow row;
        row[2] = LedgerCell::Text(kLabel);
        if (debitSum_ > creditSum_) {
            row[4] = Amount(SectionDifference());
            sink_->row(row);
            AppendTotal(debitSum_);
        } else if (debitSum_ < creditSum_) {
            row[3] = Amount(SectionDifference());
            sink_->row(row);
            AppendTotal(creditSum_);
        } else {
            AppendTotal(creditSum_);
        }
    }

    int posted() const { return posted_; }

  private:
    LedgerCell Amount(Currency value) const { return LedgerCell::Of(value, places_); }

    // SignedAmount(side, the account's class, amount), overflow included.
    Currency Signed(EntrySide side, Currency amount) const {
        const int sign = side == EntrySide::Debit ? debitSign_ : creditSign_;
        return sign == 0 ? Currency() : sign > 0 ? amount : -amount;
    }

    // What the smaller column of the current section lacks to equal the larger
    // one: the carried amount of a close, so that every total line foots. It is
    // |running balance| for every account whose class the sign rule knows.
    Currency SectionDifference() const { return Abs(debitSum_ - creditSum_); }

    void AppendTotal(Currency total) {
        LedgerRow row;
        row[3] = Amount(total);
        row[4] = row[3];
        sink_->row(row);
    }

    void CloseMonth() {
        static const QString kZero = u"0"_qs;
        static const QString kLabel = u"次月繰越"_qs;
        LedgerRow row;
        row[0] = LedgerCell::DateOf(LastDayOfMonthKey(previous_));
        row[2] = LedgerCell::Text(kLabel);
        Currency total;
        if (debitSum_ == creditSum_) {
            row[debitNatured_ ? 4 : 3] =
                places_ == 0 ? LedgerCell::Text(kZero) : Amount(Currency());
            total = debitSum_;
        } else if (debitSum_ > creditSum_) {
            row[4] = Amount(SectionDifference());
            total = debitSum_;
        } else {
            row[3] = Amount(SectionDifference());
            total = creditSum_;
        }
        sink_->row(row);
        AppendTotal(total);
    }

    // The closed month's difference goes to the column of its larger sum and
    // starts the new month's sum there; 残高 is the running balance, sign and all.
    void OpenMonth(int dateKey) {
        static const QString kLabel = u"前月繰越"_qs;
        const Currency carried = SectionDifference();
        const bool onDebit = debitSum_ == creditSum_ ? debitNatured_ : debitSum_ > creditSum_;
        debitSum_ = Currency();
        creditSum_ = Currency();
        (onDebit ? debitSum_ : creditSum_) = carried;
        LedgerRow row;
        row[0] = LedgerCell::DateOf(dateKey / 100 * 100 + 1);
        row[2] = LedgerCell::Text(kLabel);
        row[onDebit ? 3 : 4] = Amount(carried);
        row[5] = Amount(running_);
        sink_->row(row);
    }

    const int debitSign_;
    const int creditSign_;
    // The natural side, on which a balance is placed: the side on which the sign
    // rule lets the account grow; an account of no known class counts as
    // credit-natured.
    const bool debitNatured_;
    const int places_;
    LedgerRowSink* sink_;
    Currency running_;
    Currency debitSum_;   // of the current month section
    Currency creditSum_;  // of the current month section
    int posted_ = 0;
    int previous_ = 0;  // date key of the last posting
};

// Rows into a ReportTable, as the screen, the printed ledgers and the workbooks
// read them.
class TableRowSink : public LedgerRowSink {
  public:
    TableRowSink(ReportTable* table, DateTextCache* dateTexts)
        : table_(table), dateTexts_(dateTexts) {}

    void columns(std::span<const ReportTable::Column> columns) override {
        for (const ReportTable::Column& c : columns) {
            table_->addColumn(c.header, c.align, c.widthTwips);
        }
    }

    void row(const LedgerRow& cells) override {
        // The cells are set in place, where a braced list would copy every
        // text once more.
        QStringList row(qsizetype(cells.size()));
        QString* text = row.data();
        for (const LedgerCell& c : cells) {
            switch (c.kind) {
                case LedgerCell::Kind::Empty:
                    break;
                case LedgerCell::Kind::Text:
                    *text = *c.text;
                    break;
                case LedgerCell::Kind::Amount:
                    *text = FormatAmountPlaces(c.amount, c.places);
                    break;
                case LedgerCell::Kind::Date:
                    *text = dateTexts_->text(c.dateKey);
                    break;
            }
            ++text;
        }
        table_->appendRow(std::move(row));
    }

  private:
    ReportTable* table_;
    DateTextCache* dateTexts_;
};

}  // namespace

bool WriteGeneralLedger(const Book& book, const ReportRequest& request, const LedgerSource& source,
                        ReportTable* table, std::uint8_t* result, LedgerError* error) {
    DateTextCache localDateTexts;
    TableRowSink sink(table, source.dateTexts ? source.dateTexts : &localDateTexts);
    return WriteGeneralLedger(book, request, source, &sink, result, error);
}

bool WriteGeneralLedger(const Book& book, const ReportRequest& request, const LedgerSource& source,
                        LedgerRowSink* sink, std::uint8_t* result, LedgerError* error) {
    *error = LedgerError();
    *result = 0;
    static const Account kNoAccount;
    const Account& account =
        source.account >= 0 ? book.accounts[size_t(source.account)] : kNoAccount;
    const QString& target = request.target;

    Currency broughtForward;
    std::int32_t broughtCount = 0;
    if (source.account >= 0 && source.broughtForward) {
        const PeriodBalanceRow& row = (*source.broughtForward)[size_t(source.account)];
        broughtForward = row.balance;
        broughtCount = row.entryCount;
    }

    const int startKey = DateKeyOf(request.startDate);
    const int endKey = DateKeyOf(request.endDate);
    const Journal& journal = book.journal;

    // The account's rows of the period: the batch's, or found here.
    std::vector<AccountRow> found;
    const AccountRow* rows = source.rows;
    qsizetype rowCount = source.rowCount;
    if (rows == nullptr) {
        if (const std::optional<std::uint32_t> targetId = journal.accountId(target)) {
            // Rows naming one account carry one name id.
            for (qsizetype i = 0; i < qsizetype(journal.size()); ++i) {
                const bool onDebit = journal.debitAccountId(i) == *targetId;
                const bool onCredit = journal.creditAccountId(i) == *targetId;
                if (!onDebit && !onCredit) {
                    continue;
                }
                int date = 0;
                if (!ReadRowDateKey(journal, i, &date, error)) {
                    return false;
                }
                if (date < startKey || date > endKey) {
                    continue;
                }
                found.push_back(AccountRowOf(journal, i, date, onDebit, onCredit));
            }
        }
        rows = found.data();
        rowCount = qsizetype(found.size());
    }
    // Every amount of the ledger is an opening, a posting or a sum of them.
    ReportAmounts amounts;
    amounts.see(account.openingBalance);
    amounts.see(broughtForward);
    for (const AccountRow* r = rows; r != rows + rowCount; ++r) {
        amounts.see(r->onDebit && r->debitValid ? r->debit : Currency());
        amounts.see(r->onCredit && r->creditValid ? r->credit : Currency());
    }

    LedgerWriter writer(account, sink, amounts.places());
    writer.WriteColumns();
    try {
        if ((request.periodKind == ReportRequest::UpToDate ||
             request.periodKind == ReportRequest::All) &&
            !account.openingBalance.isZero()) {
            writer.Open(u"期首繰越"_qs, account.openingBalance);
        } else if (request.periodKind == ReportRequest::Range &&
                   (broughtCount >= 1 || !broughtForward.isZero())) {
            writer.Open(u"繰越"_qs, broughtForward);
        }

        const auto post = [&](const AccountRow& r) {
            writer.BeforePosting(r.dateKey);
            const QString& dateText = journal.datePool().at(r.date);
            const QString& description = journal.descriptionPool().at(r.description);
            Currency amount;
            if (r.onDebit) {
                if (!r.debitValid) {
                    return ReadRowDebitAmount(journal, r.index, &amount, error);
                }
                writer.Post(EntrySide::Debit, dateText, r.dateKey,
                            journal.accountName(r.creditAccount), description, r.debit);
            }
            if (r.onCredit) {
                if (!r.creditValid) {
                    return ReadRowCreditAmount(journal, r.index, &amount, error);
                }
                writer.Post(EntrySide::Credit, dateText, r.dateKey,
                            journal.accountName(r.debitAccount), description, r.credit);
            }
            writer.AfterPosting(r.dateKey);
            return true;
        };
        for (const AccountRow* r = rows; r != rows + rowCount; ++r) {
            if (!post(*r)) {
                return false;
            }
        }

        if (request.carryForward == 1) {
            writer.ClosePeriod();
        }
    } catch (const CurrencyOverflow&) {
        *error = LedgerError::Overflow(target);
        return false;
    }
    *result = (writer.posted() > 0 || request.printIdle != 0 || !broughtForward.isZero()) ? 1 : 0;
    return true;
}

}  // namespace ledger_detail

bool BuildGeneralLedger(const Book& book, const ReportRequest& request, ReportTable* table,
                        std::uint8_t* result, LedgerError* error) {
    *result = 0;
    PeriodBalanceTable broughtForward;
    if (!ComputePeriodBalances(book, OpenStartDate(), request.startDate.addDays(-1),
                               &broughtForward, error)) {
        return false;
    }
    ledger_detail::LedgerSource source;
    source.account = int(book.findAccount(request.target));
    source.broughtForward = &broughtForward;
    return ledger_detail::WriteGeneralLedger(book, request, source, table, result, error);
}
