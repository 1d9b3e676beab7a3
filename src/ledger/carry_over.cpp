#include "ledger/carry_over.h"

#include <QStringList>
#include <algorithm>
#include <vector>

#include "accounts/class_table.h"
#include "book/amount_text.h"
#include "book/cp932.h"
#include "book/date_text.h"
#include "ledger/period_balances.h"

QString RetainedEarningsAccount() {
    return QStringLiteral("繰越利益剰余金");
}
QString OwnerCapitalAccount() {
    return QStringLiteral("元入金");
}
QString OwnerDrawingsAccount() {
    return QStringLiteral("事業主貸");
}
QString OwnerContributionsAccount() {
    return QStringLiteral("事業主借");
}

namespace {
constexpr qsizetype kNone = -1;

qsizetype FindByName(const Book& book, const QString& name) {
    for (size_t i = 0; i < book.accounts.size(); ++i) {
        if (book.accounts[i].name == name) {
            return qsizetype(i);
        }
    }
    return kNone;
}

qsizetype FindRetainedEarnings(const Book& book) {
    if (const qsizetype named = FindByName(book, RetainedEarningsAccount()); named != kNone) {
        return named;
    }
    const ClassTable& c = ClassTable::Instance();
    for (size_t i = 0; i < book.accounts.size(); ++i) {
        const Account& a = book.accounts[i];
        if (a.class1 == c.cell(3, 1, 1) && a.class2 == c.cell(3, 4, 1) &&
            a.class3 == c.cell(3, 4, 4)) {
            return qsizetype(i);
        }
    }
    return kNone;
}

bool IsBalanceSheetTop(const QString& top) {
    const ClassTable& c = ClassTable::Instance();
    return top == c.cell(1, 1, 1) || top == c.cell(2, 1, 1) || top == c.cell(3, 1, 1);
}

// +1 for revenue, −1 for expense and tax, 0 for every other top class.
int ProfitSign(const QString& top) {
    const ClassTable& c = ClassTable::Instance();
    if (top == c.cell(4, 1, 1)) {
        return 1;
    }
    if (top == c.cell(5, 1, 1) || top == c.cell(6, 1, 1)) {
        return -1;
    }
    return 0;
}

int DigitValue(QChar c) {
    if (c >= u'0' && c <= u'9') {
        return c.unicode() - u'0';
    }
    if (c >= u'０' && c <= u'９') {
        return c.unicode() - u'０';
    }
    return -1;
}

struct DigitRun {
    qsizetype start = -1;
    qsizetype length = 0;
};

// Every run of digits followed by "年"; when there is none and `orLast`, the
// last run of digits.
std::vector<DigitRun> YearNumbers(const QString& text, bool orLast) {
    std::vector<DigitRun> years;
    DigitRun last;
    for (qsizetype i = 0; i < text.size();) {
        if (DigitValue(text[i]) < 0) {
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < text.size() && DigitValue(text[j]) >= 0) {
            ++j;
        }
        last = {i, j - i};
        if (j < text.size() && text[j] == u'年') {
            years.push_back(last);
        }
        i = j;
    }
    if (years.empty() && orLast && last.start >= 0) {
        years.push_back(last);
    }
    return years;
}

QString RaiseYear(const QString& text, bool orLast, int byteLimit) {
    const std::vector<DigitRun> runs = YearNumbers(text, orLast);
    QString next = text;
    // From the end, so the earlier runs keep their places when one grows.
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
        if (run->length > 9) {
            return text;
        }
        qint64 value = 0;
        for (qsizetype i = 0; i < run->length; ++i) {
            value = value * 10 + DigitValue(text[run->start + i]);
        }
        QString digits = QString::number(value + 1).rightJustified(run->length, u'0');
        if (text[run->start] >= u'０') {
            for (QChar& c : digits) {
                c = QChar(c.unicode() - u'0' + u'０');
            }
        }
        next.replace(run->start, run->length, digits);
    }
    // A text that would grow past its field is left for the user to write.
    const qsizetype bytes = cp932::ByteLength(next);
    return bytes <= byteLimit || bytes <= cp932::ByteLength(text) ? next : text;
}
}  // namespace

QString NextFiscalYearText(const QString& fiscalYear) {
    return RaiseYear(fiscalYear, true, limits::kFiscalYear);
}

QString NextClosingPeriodText(const QString& closingPeriod) {
    return RaiseYear(closingPeriod, false, limits::kClosingPeriod);
}

bool PlanCarryOver(const Book& old, CarryOverPlan* plan, LedgerError* error) {
    PeriodBalanceTable table;
    if (!ComputePeriodBalances(old, OpenStartDate(), OpenEndDate(), &table, error)) {
        return false;
    }
    CarryOverPlan p;
    const size_t n = std::min(old.accounts.size(), table.size());
    QString current;
    try {
        for (size_t i = 0; i < n; ++i) {
            current = old.accounts[i].name;
            const int sign = ProfitSign(old.accounts[i].class1);
            if (sign > 0) {
                p.profit += table[i].balance;
            } else if (sign < 0) {
                p.profit -= table[i].balance;
            }
        }
        p.openingBalances.resize(old.accounts.size());
        for (size_t i = 0; i < old.accounts.size(); ++i) {
            const Account& a = old.accounts[i];
            if (IsBalanceSheetTop(a.class1)) {
                p.openingBalances[i] = i < n ? table[i].balance : a.openingBalance;
            } else if (ProfitSign(a.class1) != 0) {
                p.openingBalances[i] = Currency();
            } else {
                // Classes the table does not hold: neither side of the statements
                // knows them, so they keep what they had.
                p.openingBalances[i] = a.openingBalance;
            }
        }
        const qsizetype capital = FindByName(old, OwnerCapitalAccount());
        std::vector<qsizetype> touched;
        if (capital != kNone) {
            p.kind = CarryOverPlan::Kind::SoleProprietor;
            p.equityAccount = old.accounts[size_t(capital)].name;
            Currency carried = p.openingBalances[size_t(capital)] + p.profit;
            current = p.equityAccount;
            // Opening 事業主貸 and 事業主借 at zero moves their balances into
            // capital, in the direction that keeps the book balanced: a debit
            // side's balance (資産) lowers it, a credit side's raises it,
            // whichever class the user gave them.
            for (const QString& name : {OwnerContributionsAccount(), OwnerDrawingsAccount()}) {
                const qsizetype at = FindByName(old, name);
                if (at == kNone || !IsBalanceSheetTop(old.accounts[size_t(at)].class1)) {
                    continue;
                }
                const Currency balance = p.openingBalances[size_t(at)];
                const bool debitSide =
                    old.accounts[size_t(at)].class1 == ClassTable::Instance().cell(1, 1, 1);
                carried = debitSide ? carried - balance : carried + balance;
                p.openingBalances[size_t(at)] = Currency();
                touched.push_back(at);
            }
            p.openingBalances[size_t(capital)] = carried;
            touched.push_back(capital);
        } else {
            p.kind = CarryOverPlan::Kind::Company;
            const qsizetype retained = FindRetainedEarnings(old);
            if (retained != kNone) {
                p.equityAccount = old.accounts[size_t(retained)].name;
                current = p.equityAccount;
                p.openingBalances[size_t(retained)] += p.profit;
                touched.push_back(retained);
            }
        }
        std::sort(touched.begin(), touched.end());
        for (const qsizetype at : touched) {
            const size_t i = size_t(at);
            p.changed.push_back({old.accounts[i].name,
                                 i < n ? table[i].balance : old.accounts[i].openingBalance,
                                 p.openingBalances[i]});
        }
    } catch (const CurrencyOverflow&) {
        *error = LedgerError::Overflow(current);
        return false;
    }
    p.fiscalYear = NextFiscalYearText(old.company.fiscalYear);
    p.closingPeriod = NextClosingPeriodText(old.company.closingPeriod);
    *plan = std::move(p);
    return true;
}

void ApplyCarryOver(const CarryOverPlan& plan, Book* book) {
    for (size_t i = 0; i < book->accounts.size() && i < plan.openingBalances.size(); ++i) {
        book->accounts[i].openingBalance = plan.openingBalances[i];
    }
    book->journal.clear();
    book->company.fiscalYear = plan.fiscalYear;
    book->company.closingPeriod = plan.closingPeriod;
}

QString CarryOverSummary(const CarryOverPlan& plan, const CompanyInfo& old) {
    QStringList lines;
    const bool owner = plan.kind == CarryOverPlan::Kind::SoleProprietor;
    lines << (owner ? QStringLiteral("所得: ") : QStringLiteral("当期純利益: ")) +
                 FormatAmount(plan.profit);
    if (plan.equityAccount.isEmpty()) {
        lines << QStringLiteral("繰越利益剰余金の科目がないため、当期純利益は繰り越されません。");
    }
    for (const CarriedFigure& f : plan.changed) {
        lines << QStringLiteral("%1: %2 → %3")
                     .arg(f.account, FormatAmount(f.closing), FormatAmount(f.opening));
    }
    if (owner) {
        lines << QStringLiteral("（元入金 = 元入金 + 所得 + 事業主借 − 事業主貸）");
    }
    lines << QStringLiteral("年度: %1 → %2").arg(old.fiscalYear, plan.fiscalYear);
    lines << QStringLiteral("決算期: %1 → %2").arg(old.closingPeriod, plan.closingPeriod);
    lines << QStringLiteral("収益・費用の科目は 0 から始まります。");
    return lines.join(u'\n');
}
