#include "ledger/general_ledger.h"

#include "book/amount_text.h"
#include "book/date_text.h"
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

// True when `text` is exactly what FormatAmount gives for its value: "0", or an
// optional "-" and a digit run without leading zero, grouped by three with ",".
// A posting shows such a text as it is instead of formatting its value anew.
bool IsFormattedAmount(const QString& text) {
    const char16_t* c = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype n = text.size();
    if (n == 1 && c[0] == u'0') {
        return true;
    }
    const qsizetype first = n > 0 && c[0] == u'-' ? 1 : 0;
    if (first >= n || c[first] < u'1' || c[first] > u'9') {
        return false;
    }
    // Counted from the right, every fourth character is the separator.
    for (qsizetype i = first; i < n; ++i) {
        const bool separator = (n - i) % 4 == 0;
        if (separator ? c[i] != u',' : (c[i] < u'0' || c[i] > u'9')) {
            return false;
        }
    }
    return true;
}

// Key of the last day of the month of `dateKey`.
int LastDayOfMonthKey(int dateKey) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int year = dateKey / 10000;
    const int month = dateKey / 100 % 100;
    const int days = month == 2 && QDate::isLeapYear(year) ? 29 : kDays[month - 1];
    return dateKey / 100 * 100 + days;
}

class LedgerWriter {
  public:
    LedgerWriter(const Account& account, ReportTable* table, DateTextCache* dateTexts)
        : debitSign_(SideSign(EntrySide::Debit, account.class1)),
          creditSign_(SideSign(EntrySide::Credit, account.class1)),
          debitNatured_(debitSign_ > 0),
          table_(table),
          dateTexts_(dateTexts) {}

    void WriteColumns() {
        using Align = ReportTable::Align;
        table_->addColumn(u"日付"_qs, Align::Left);
        table_->addColumn(u"相手科目"_qs, Align::Center);
        table_->addColumn(u"適用"_qs, Align::Left);
        table_->addColumn(u"借方"_qs, Align::Right);
        table_->addColumn(u"貸方"_qs, Align::Right);
        table_->addColumn(u"残高"_qs, Align::Right);
    }

    // `balance` is the account's balance at the start, as the period balances
    // give it: it is the running balance as it is. A balance against the
    // account's nature goes to the other column as a positive amount, so that
    // the section's columns differ by the balance.
    void Open(const QString& label, Currency balance) {
        running_ = balance;
        const bool onDebit = (balance < Currency()) != debitNatured_;
        const Currency amount = Abs(balance);
        (onDebit ? debitSum_ : creditSum_) = amount;
        const QString text = FormatAmount(amount);
        table_->appendRow({QString(), QString(), label, onDebit ? text : QString(),
                           onDebit ? QString() : text, FormatAmount(running_)});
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
              const QString& description, const QString& amountText, Currency amount) {
        // A stored "yyyy/mm/dd" is shown as it is; any other accepted form is
        // rewritten to it.
        running_ += Signed(side, amount);
        const bool debit = side == EntrySide::Debit;
        (debit ? debitSum_ : creditSum_) += amount;
        // One row per posting: the cells are set in place, where a braced list
        // would copy every text once more.
        QStringList row(6);
        QString* cell = row.data();
        cell[0] = dateText.size() == 10 ? dateText : dateTexts_->text(dateKey);
        cell[1] = otherAccount;
        cell[2] = description;
        cell[debit ? 3 : 4] = IsFormattedAmount(amountText) ? amountText : FormatAmount(amount);
        cell[5] = FormatAmount(running_);
        table_->appendRow(std::move(row));
    }

    void AfterPosting(int dateKey) {
        previous_ = dateKey;
        ++posted_;
    }

    void ClosePeriod() {
        if (running_.isZero() && posted_ == 0) {
            return;
        }
        const QString balance = FormatAmount(SectionDifference());
        if (debitSum_ > creditSum_) {
            table_->appendRow({QString(), QString(), u"次期繰越"_qs, QString(), balance});
            AppendTotal(debitSum_);
        } else if (debitSum_ < creditSum_) {
            table_->appendRow({QString(), QString(), u"次期繰越"_qs, balance});
            AppendTotal(creditSum_);
        } else {
            AppendTotal(creditSum_);
        }
    }

    int posted() const { return posted_; }

  private:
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
        const QString text = FormatAmount(total);
        table_->appendRow({QString(), QString(), QString(), text, text});
    }

    void CloseMonth() {
        const QString zero = u"0"_qs;
        QString debitCell;
        QString creditCell;
        Currency total;
        if (debitSum_ == creditSum_) {
            (debitNatured_ ? creditCell : debitCell) = zero;
            total = debitSum_;
        } else if (debitSum_ > creditSum_) {
            creditCell = FormatAmount(SectionDifference());
            total = debitSum_;
        } else {
            debitCell = FormatAmount(SectionDifference());
            total = creditSum_;
        }
        table_->appendRow({dateTexts_->text(LastDayOfMonthKey(previous_)), QString(),
                           u"次月繰越"_qs, debitCell, creditCell});
        AppendTotal(total);
    }

    // The closed month's difference goes to the column of its larger sum and
    // starts the new month's sum there; 残高 is the running balance, sign and all.
    void OpenMonth(int dateKey) {
        const QString firstDay = dateTexts_->text(dateKey / 100 * 100 + 1);
        const Currency carried = SectionDifference();
        const bool onDebit = debitSum_ == creditSum_ ? debitNatured_ : debitSum_ > creditSum_;
        debitSum_ = Currency();
        creditSum_ = Currency();
        (onDebit ? debitSum_ : creditSum_) = carried;
        const QString text = FormatAmount(carried);
        table_->appendRow({firstDay, QString(), u"前月繰越"_qs, onDebit ? text : QString(),
                           onDebit ? QString() : text, FormatAmount(running_)});
    }

    const int debitSign_;
    const int creditSign_;
    // The natural side, on which a balance is placed: the side on which the sign
    // rule lets the account grow; an account of no known class counts as
    // credit-natured.
    const bool debitNatured_;
    ReportTable* table_;
    DateTextCache* dateTexts_;
    Currency running_;
    Currency debitSum_;   // of the current month section
    Currency creditSum_;  // of the current month section
    int posted_ = 0;
    int previous_ = 0;  // date key of the last posting
};

}  // namespace

bool WriteGeneralLedger(const Book& book, const ReportRequest& request, const LedgerSource& source,
                        ReportTable* table, std::uint8_t* result, LedgerError* error) {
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
    DateTextCache localDateTexts;
    LedgerWriter writer(account, table, source.dateTexts ? source.dateTexts : &localDateTexts);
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

        const Journal& journal = book.journal;
        const std::optional<std::uint32_t> targetId = journal.accountId(target);
        const qsizetype count = source.rows ? source.rowCount : qsizetype(journal.size());
        for (qsizetype n = 0; n < count; ++n) {
            const qsizetype i = source.rows ? source.rows[n] : n;
            bool onDebit = false;
            bool onCredit = false;
            int date = 0;
            if (source.postings) {
                // The accounts were found when the journal was read: the same
                // answer as comparing the names, since target's first account
                // is source.account.
                const RowPosting& p = (*source.postings)[size_t(i)];
                onDebit = p.debit == source.account && source.account >= 0;
                onCredit = p.credit == source.account && source.account >= 0;
                date = p.dateKey;
            } else if (targetId) {
                // Rows naming one account carry one name id.
                onDebit = journal.debitAccountId(i) == *targetId;
                onCredit = journal.creditAccountId(i) == *targetId;
            }
            if (!onDebit && !onCredit) {
                continue;
            }
            if (!source.postings && !ReadRowDateKey(journal, i, &date, error)) {
                return false;
            }
            if (date < startKey || date > endKey) {
                continue;
            }
            writer.BeforePosting(date);
            Currency amount;
            if (onDebit) {
                if (!ReadRowDebitAmount(journal, i, &amount, error)) {
                    return false;
                }
                writer.Post(EntrySide::Debit, journal.date(i), date, journal.creditAccount(i),
                            journal.description(i), journal.debitAmount(i), amount);
            }
            if (onCredit) {
                if (!ReadRowCreditAmount(journal, i, &amount, error)) {
                    return false;
                }
                writer.Post(EntrySide::Credit, journal.date(i), date, journal.debitAccount(i),
                            journal.description(i), journal.creditAmount(i), amount);
            }
            writer.AfterPosting(date);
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
