#include "ledger/opening_balance_update.h"

#include "book/amount_text.h"
#include "ledger/account_match.h"
#include "ledger/carry_over.h"

bool PlanOpeningBalanceUpdate(const Book& old, const Book& current, OpeningBalanceUpdate* update,
                              LedgerError* error) {
    CarryOverPlan plan;
    if (!PlanCarryOver(old, &plan, error)) {
        return false;
    }
    *update = {};
    const AccountMatch match = MatchAccounts(current, old);
    std::vector<std::optional<Currency>> carried(current.accounts.size());
    for (size_t k = 0; k < old.accounts.size() && k < plan.openingBalances.size(); ++k) {
        const Account& account = old.accounts[k];
        if (account.isPlaceholder()) {
            continue;
        }
        const Currency opening = plan.openingBalances[k];
        const auto found = match.constFind(account.name);
        const qsizetype index = found == match.constEnd() ? -1 : current.findAccount(*found);
        if (index < 0) {
            if (!opening.isZero()) {
                update->unplaced.append(account.name + u'\t' + FormatAmount(opening));
            }
            continue;
        }
        carried[size_t(index)] = opening;
    }
    for (size_t i = 0; i < current.accounts.size(); ++i) {
        const Account& account = current.accounts[i];
        if (carried[i] && *carried[i] != account.openingBalance) {
            update->changes.push_back({account.name, account.openingBalance, *carried[i]});
        }
    }
    return true;
}

void ApplyOpeningBalanceUpdate(const OpeningBalanceUpdate& update, Book* book) {
    for (const OpeningBalanceChange& change : update.changes) {
        const qsizetype index = book->findAccount(change.account);
        if (index >= 0) {
            book->accounts[size_t(index)].openingBalance = change.after;
        }
    }
}

QString OpeningBalanceUpdateSummary(const OpeningBalanceUpdate& update) {
    QStringList lines;
    for (const OpeningBalanceChange& change : update.changes) {
        QString difference;
        try {
            const Currency d = change.after - change.before;
            difference = (d.raw() > 0 ? u"+"_qs : QString()) + FormatAmount(d);
        } catch (const CurrencyOverflow&) {
            difference = u"—"_qs;
        }
        lines.append(change.account + u": "_qs + FormatAmount(change.before) + u" → "_qs +
                     FormatAmount(change.after) + u" ("_qs + difference + u')');
    }
    if (lines.isEmpty()) {
        lines.append(u"期首残高は前期の帳簿と一致しています。"_qs);
    }
    if (!update.unplaced.isEmpty()) {
        lines.append(u"この帳簿に科目がないため更新できない前期の残高:"_qs);
        for (const QString& entry : update.unplaced) {
            lines.append(u"  "_qs + QString(entry).replace(u'\t', u"  "_qs));
        }
    }
    return lines.join(u'\n');
}
