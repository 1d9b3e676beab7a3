#include "ledger/trial_balance.h"

#include <algorithm>
#include <array>
#include <vector>

#include "accounts/class_table.h"
#include "book/date_text.h"
#include "ledger/amount_places.h"
#include "ledger/fiscal_year.h"
#include "ledger/journal_date_range.h"
#include "ledger/journal_reading.h"
#include "ledger/period_balances.h"
#include "ledger/report_request.h"

namespace {

using ledger_detail::DateKeyOf;
using ledger_detail::DateOfKey;

// One account's figures, or the sum of a group of them.
struct Figures {
    Currency broughtForward, debit, credit, balance;

    void add(const Figures& other) {
        broughtForward += other.broughtForward;
        debit += other.debit;
        credit += other.credit;
        balance += other.balance;
    }
    QStringList cells(const QString& label, const QString& name,
                      const ReportAmounts& amounts) const {
        return {label,
                name,
                amounts.format(broughtForward),
                amounts.format(debit),
                amounts.format(credit),
                amounts.format(balance)};
    }
};

struct AccountFigures {
    Figures figures;
    bool active = false;  // postings in the period
};

// The period's debit and credit totals of every account, and from them and the
// balances at the end the balance brought forward.
bool ComputeFigures(const Book& book, const QDate& start, const QDate& end,
                    std::vector<AccountFigures>* out, ledger_detail::DateKeySpan* span,
                    LedgerError* error) {
    PeriodBalanceTable balances;
    std::vector<ledger_detail::RowPosting> postings;
    // Balances at the end count everything from the book's start; the period's
    // own postings are then taken back out for the balance brought forward.
    if (!ledger_detail::ComputePeriodBalancesIndexed(book, OpenStartDate(), end, &balances,
                                                     &postings, error, span)) {
        return false;
    }
    out->assign(balances.size(), AccountFigures{});
    const int startKey = DateKeyOf(start);
    const int endKey = DateKeyOf(end);
    for (qsizetype i = 0; i < qsizetype(postings.size()); ++i) {
        const ledger_detail::RowPosting& p = postings[size_t(i)];
        if (p.dateKey < startKey || p.dateKey > endKey) {
            continue;
        }
        Currency amount;
        if (p.debit >= 0) {
            if (!ledger_detail::ReadRowDebitAmount(book.journal, i, &amount, error)) {
                return false;
            }
            AccountFigures& a = (*out)[size_t(p.debit)];
            a.figures.debit += amount;
            a.active = true;
        }
        if (p.credit >= 0) {
            if (!ledger_detail::ReadRowCreditAmount(book.journal, i, &amount, error)) {
                return false;
            }
            AccountFigures& a = (*out)[size_t(p.credit)];
            a.figures.credit += amount;
            a.active = true;
        }
    }
    for (size_t k = 0; k < balances.size(); ++k) {
        Figures& f = (*out)[k].figures;
        const QString& topClass = balances[k].class1;
        f.balance = balances[k].balance;
        f.broughtForward = f.balance - SignedAmount(EntrySide::Debit, topClass, f.debit) -
                           SignedAmount(EntrySide::Credit, topClass, f.credit);
    }
    return true;
}

// The period line. An open start reads as the start of the fiscal year of the
// first entry, and すべて as the fiscal years the entries fall in: the journal's
// first and last dates would say neither (a book just carried over has none).
// A 決算期 that does not read is noted, since the calendar year stood in.
QString TrialCaption(const Book& book, PeriodKind periodKind, const QDate& start, const QDate& end,
                     const ledger_detail::DateKeySpan& span) {
    if (periodKind == ReportRequest::Range) {
        return FromToCaption(start, end);
    }
    if (periodKind != ReportRequest::UpToDate && periodKind != ReportRequest::All) {
        return {};
    }
    const FiscalYearEnd close = ClosingPeriodOrDecember(book.company.closingPeriod);
    const bool anyEntry = span.latest >= span.earliest;
    const QDate today = QDate::currentDate();
    QString caption;
    if (periodKind == ReportRequest::UpToDate) {
        const QDate first = anyEntry ? std::min(DateOfKey(span.earliest), end) : end;
        caption = FromToCaption(FiscalYearOf(close, first).first, end);
    } else {
        const QDate first = anyEntry ? DateOfKey(span.earliest) : today;
        const QDate last = anyEntry ? DateOfKey(span.latest) : today;
        caption = FromToCaption(FiscalYearOf(close, first).first, FiscalYearOf(close, last).second);
    }
    const QString note = UnreadClosingPeriodNote(book.company.closingPeriod);
    return note.isEmpty() ? caption : caption + u"　※"_qs + note;
}

// Which side each account's balance is on: +1 debit-natured, -1 credit-natured,
// 0 neither (a class the sign rule does not know).
int NatureOf(const Account& account) {
    return SideSign(EntrySide::Debit, account.class1);
}

// When the balances do not agree: opening balances whose two sides differ are
// the likely cause; with those in agreement, an entry is.
TrialBalanceCause CauseOfBalanceMismatch(const Book& book) {
    Currency debit;
    Currency credit;
    for (const Account& a : book.accounts) {
        const int nature = NatureOf(a);
        if (nature > 0) {
            debit += a.openingBalance;
        } else if (nature < 0) {
            credit += a.openingBalance;
        }
    }
    return debit != credit ? TrialBalanceCause::OpeningBalances : TrialBalanceCause::DamagedEntry;
}

}  // namespace

QString TrialBalanceTotalsMismatch() {
    return u"エラー：試算表の借方合計と貸方合計が一致しません。帳簿が壊れている可能性があります。"_qs;
}

QString TrialBalanceBalancesMismatch(TrialBalanceCause cause) {
    if (cause == TrialBalanceCause::DamagedEntry) {
        return u"エラー：試算表の借方残高と貸方残高が一致しません。期首残高は一致しているため、"
               u"仕訳が壊れている可能性があります（借方と貸方の金額が違う仕訳、勘定科目表にない科目"
               u"や分類外の科目への記入）。"_qs;
    }
    return u"エラー：試算表の借方残高と貸方残高が一致しません。期首残高が間違っている可能性があります。"_qs;
}

bool BuildTrialBalance(const Book& book, PeriodKind periodKind, const QDate& start,
                       const QDate& end, bool printIdle, ReportTable* table,
                       const TrialBalanceNotice& notice, LedgerError* error) {
    std::vector<AccountFigures> figures;
    ledger_detail::DateKeySpan span{DateKeyOf(OpenEndDate()), DateKeyOf(ZeroDate())};
    try {
        if (!ComputeFigures(book, start, end, &figures, &span, error)) {
            return false;
        }
    } catch (const CurrencyOverflow&) {
        *error = LedgerError::Overflow(u"合計残高試算表"_qs);
        return false;
    }
    const QString caption = TrialCaption(book, periodKind, start, end, span);
    if (!caption.isEmpty()) {
        table->setCaption(caption);
    }

    using Align = ReportTable::Align;
    table->addColumn(u"区分"_qs, Align::Left, 3000);
    table->addColumn(u"勘定科目"_qs, Align::Left);
    table->addColumn(u"前期繰越"_qs, Align::Right);
    table->addColumn(u"借方合計"_qs, Align::Right);
    table->addColumn(u"貸方合計"_qs, Align::Right);
    table->addColumn(u"残高"_qs, Align::Right);

    const std::vector<Account>& accounts = book.accounts;
    // Every figure is an account's or a sum of them: their places are all.
    ReportAmounts amounts;
    for (const AccountFigures& a : figures) {
        for (const Currency& c :
             {a.figures.broughtForward, a.figures.debit, a.figures.credit, a.figures.balance}) {
            amounts.see(c);
        }
    }
    const auto shown = [&](size_t k) {
        const AccountFigures& a = figures[k];
        return a.active || !a.figures.balance.isZero() ||
               (printIdle && !accounts[k].name.isEmpty());
    };
    std::vector<bool> placed(accounts.size(), false);
    Figures debitNatured;
    Figures creditNatured;
    Figures all;
    const auto count = [&](size_t k) {
        placed[k] = true;
        const Figures& f = figures[k].figures;
        all.add(f);
        // +1 debit-natured, -1 credit-natured, 0 neither.
        const int nature = NatureOf(accounts[k]);
        if (nature > 0) {
            debitNatured.add(f);
        } else if (nature < 0) {
            creditNatured.add(f);
        }
    };

    try {
        const ClassTable& classes = ClassTable::Instance();
        for (int t = 1; t < ClassTable::kTops; ++t) {
            const QString& top = classes.cell(t, 1, 1);
            if (top.isEmpty()) {
                continue;
            }
            Figures topSum;
            bool topShown = false;
            for (const QString& second : classes.SecondLevels(t)) {
                Figures groupSum;
                bool groupShown = false;
                for (size_t k = 0; k < accounts.size(); ++k) {
                    if (accounts[k].class1 != top || accounts[k].class2 != second) {
                        continue;
                    }
                    count(k);
                    if (!shown(k)) {
                        continue;
                    }
                    if (!topShown) {
                        table->appendRow({top});
                        topShown = true;
                    }
                    table->appendRow(figures[k].figures.cells(groupShown ? QString() : second,
                                                              accounts[k].name, amounts));
                    groupShown = true;
                    groupSum.add(figures[k].figures);
                }
                if (groupShown) {
                    table->appendRow(groupSum.cells(second + u"計"_qs, QString(), amounts));
                    topSum.add(groupSum);
                }
            }
            if (topShown) {
                table->appendRow(topSum.cells(top + u"合計"_qs, QString(), amounts));
            }
        }
        // Accounts outside the class table still carry postings: without them the
        // totals would not balance. Their class is shown whole, so that the user
        // sees why they are here, and their balances are summed by nature: a
        // debit-natured and a credit-natured balance do not add into one figure.
        bool otherShown = false;
        std::array<Figures, 3> otherSums{};  // by nature: debit, credit, neither
        for (size_t k = 0; k < accounts.size(); ++k) {
            if (placed[k]) {
                continue;
            }
            count(k);
            if (!shown(k)) {
                continue;
            }
            if (!otherShown) {
                table->appendRow({u"分類外"_qs});
                otherShown = true;
            }
            const Account& a = accounts[k];
            table->appendRow(
                figures[k].figures.cells(a.class1 + u"／"_qs + a.class2, a.name, amounts));
            const int nature = NatureOf(a);
            otherSums[nature > 0 ? 0 : nature < 0 ? 1 : 2].add(figures[k].figures);
        }
        if (otherShown) {
            Figures postings;
            for (const Figures& f : otherSums) {
                postings.add(f);
            }
            table->appendRow({u"分類外合計"_qs, QString(), QString(),
                              amounts.format(postings.debit), amounts.format(postings.credit)});
            const QString labels[3][2] = {{u"分類外借方残高計"_qs, u"資産・費用・法人税等"_qs},
                                          {u"分類外貸方残高計"_qs, u"負債・資本・収益"_qs},
                                          {u"分類外その他残高計"_qs, u"貸借の性質なし"_qs}};
            for (size_t n = 0; n < otherSums.size(); ++n) {
                const Figures& f = otherSums[n];
                if (n == 2 && f.broughtForward.isZero() && f.balance.isZero()) {
                    continue;  // no account of neither nature with anything to show
                }
                table->appendRow({labels[n][0], labels[n][1], amounts.format(f.broughtForward),
                                  QString(), QString(), amounts.format(f.balance)});
            }
        }

        table->appendRow({u"合計"_qs, QString(), QString(), amounts.format(all.debit),
                          amounts.format(all.credit)});
        table->appendRow({u"借方残高計"_qs, u"資産・費用・法人税等"_qs,
                          amounts.format(debitNatured.broughtForward), QString(), QString(),
                          amounts.format(debitNatured.balance)});
        table->appendRow({u"貸方残高計"_qs, u"負債・資本・収益"_qs,
                          amounts.format(creditNatured.broughtForward), QString(), QString(),
                          amounts.format(creditNatured.balance)});
    } catch (const CurrencyOverflow&) {
        *error = LedgerError::Overflow(u"合計残高試算表"_qs);
        return false;
    }

    QStringList problems;
    if (all.debit != all.credit) {
        problems << u"借方合計と貸方合計が不一致"_qs;
        if (notice) {
            notice(TrialBalanceTotalsMismatch());
        }
    }
    if (debitNatured.balance != creditNatured.balance) {
        problems << u"残高の貸借が不一致"_qs;
        if (notice) {
            notice(TrialBalanceBalancesMismatch(CauseOfBalanceMismatch(book)));
        }
    }
    if (!problems.isEmpty()) {
        table->setCaption(table->caption() + u"　※"_qs + problems.join(u"・"_qs));
    }
    return true;
}
