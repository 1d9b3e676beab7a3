#include "ledger/general_ledger.h"

#include "accounts/class_table.h"
#include "book/amount_text.h"
#include "book/date_text.h"
#include "ledger/general_ledger_rows.h"

namespace ledger_detail {

namespace {

// Placement of opening and zero amounts: only 資産, 費用 and 法人税等 count as
// debit-natured here, while the arithmetic goes through SignedAmount.
bool PlacedAsDebit(const QString& topClass) {
    const ClassTable& classes = ClassTable::Instance();
    return topClass == classes.cell(1, 1, 1) || topClass == classes.cell(5, 1, 1) ||
           topClass == classes.cell(6, 1, 1);
}

class LedgerWriter {
  public:
    LedgerWriter(const Account& account, ReportTable* table)
        : topClass_(account.class1), debitNatured_(PlacedAsDebit(account.class1)), table_(table) {}

    void WriteColumns() {
        using Align = ReportTable::Align;
        table_->addColumn(u"日付"_qs, Align::Left);
        table_->addColumn(u"相手科目"_qs, Align::Center);
        table_->addColumn(u"適用"_qs, Align::Left);
        table_->addColumn(u"借方"_qs, Align::Right);
        table_->addColumn(u"貸方"_qs, Align::Right);
        table_->addColumn(u"残高"_qs, Align::Right);
    }

    void Open(const QString& label, Currency amount) {
        const EntrySide side = debitNatured_ ? EntrySide::Debit : EntrySide::Credit;
        running_ = SignedAmount(side, topClass_, amount);
        (debitNatured_ ? debitSum_ : creditSum_) = running_;
        const QString text = FormatAmount(amount);
        table_->appendRow({QString(), QString(), label, debitNatured_ ? text : QString(),
                           debitNatured_ ? QString() : text, FormatAmount(running_)});
    }

    // A journal date whose month differs from the last posting's starts a new
    // month section. Year and month are both compared, so postings a whole year
    // apart are not taken for one month.
    void BeforePosting(const QDate& date) {
        if (posted_ > 0 && (date.year() != previous_.year() || date.month() != previous_.month())) {
            CloseMonth();
            OpenMonth(date);
        }
    }

    void Post(EntrySide side, const QDate& date, const QString& otherAccount,
              const QString& description, Currency amount) {
        running_ += SignedAmount(side, topClass_, amount);
        const QString text = FormatAmount(amount);
        if (side == EntrySide::Debit) {
            debitSum_ += amount;
            table_->appendRow({FormatDate(date), otherAccount, description, text, QString(),
                               FormatAmount(running_)});
        } else {
            creditSum_ += amount;
            table_->appendRow({FormatDate(date), otherAccount, description, QString(), text,
                               FormatAmount(running_)});
        }
    }

    void AfterPosting(const QDate& date) {
        previous_ = date;
        ++posted_;
    }

    void ClosePeriod() {
        if (running_.isZero() && posted_ == 0) {
            return;
        }
        const QString balance = FormatAmount(running_);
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
    void AppendTotal(Currency total) {
        const QString text = FormatAmount(total);
        table_->appendRow({QString(), QString(), QString(), text, text});
    }

    void CloseMonth() {
        const QDate lastDay(previous_.year(), previous_.month(), previous_.daysInMonth());
        const QString zero = u"0"_qs;
        QString debitCell;
        QString creditCell;
        Currency total;
        if (debitSum_ == creditSum_) {
            (debitNatured_ ? creditCell : debitCell) = zero;
            total = debitSum_;
        } else if (debitSum_ > creditSum_) {
            creditCell = FormatAmount(running_);
            total = debitSum_;
        } else {
            debitCell = FormatAmount(running_);
            total = creditSum_;
        }
        table_->appendRow({FormatDate(lastDay), QString(), u"次月繰越"_qs, debitCell, creditCell});
        AppendTotal(total);
    }

    void OpenMonth(const QDate& date) {
        const QDate firstDay(date.year(), date.month(), 1);
        const Currency closedDebit = debitSum_;
        const Currency closedCredit = creditSum_;
        debitSum_ = Currency();
        creditSum_ = Currency();
        if (closedDebit == closedCredit) {
            const QString zero = u"0"_qs;
            table_->appendRow({FormatDate(firstDay), QString(), u"前月繰越"_qs,
                               debitNatured_ ? zero : QString(), debitNatured_ ? QString() : zero,
                               zero});
            return;
        }
        const EntrySide side = closedDebit > closedCredit ? EntrySide::Debit : EntrySide::Credit;
        const Currency carried = SignedAmount(side, topClass_, running_);
        const QString balance = FormatAmount(running_);
        (side == EntrySide::Debit ? debitSum_ : creditSum_) = carried;
        table_->appendRow({FormatDate(firstDay), QString(), u"前月繰越"_qs,
                           side == EntrySide::Debit ? balance : QString(),
                           side == EntrySide::Debit ? QString() : balance, FormatAmount(carried)});
    }

    const QString topClass_;
    const bool debitNatured_;
    ReportTable* table_;
    Currency running_;
    Currency debitSum_;   // of the current month section
    Currency creditSum_;  // of the current month section
    int posted_ = 0;
    QDate previous_;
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

    LedgerWriter writer(account, table);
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

        const qsizetype count =
            source.rows ? qsizetype(source.rows->size()) : qsizetype(book.journal.size());
        for (qsizetype n = 0; n < count; ++n) {
            const qsizetype i = source.rows ? (*source.rows)[size_t(n)] : n;
            const JournalEntry& row = book.journal[size_t(i)];
            const bool onDebit = row.debitAccount == target;
            const bool onCredit = row.creditAccount == target;
            if (!onDebit && !onCredit) {
                continue;
            }
            QDate date;
            if (source.postings) {
                date = (*source.postings)[size_t(i)].date;
            } else if (!ReadEntryDate(row, i, &date, error)) {
                return false;
            }
            if (date < request.startDate || date > request.endDate) {
                continue;
            }
            writer.BeforePosting(date);
            Currency amount;
            if (onDebit) {
                if (!ReadEntryAmount(row.debitAmount, i, &amount, error)) {
                    return false;
                }
                writer.Post(EntrySide::Debit, date, row.creditAccount, row.description, amount);
            }
            if (onCredit) {
                if (!ReadEntryAmount(row.creditAmount, i, &amount, error)) {
                    return false;
                }
                writer.Post(EntrySide::Credit, date, row.debitAccount, row.description, amount);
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
