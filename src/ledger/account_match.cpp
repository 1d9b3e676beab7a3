#include "ledger/account_match.h"

#include <QSet>

AccountMatch MatchAccounts(const Book& current, const Book& previous) {
    AccountMatch match;
    QSet<QString> taken;
    for (const Account& account : previous.accounts) {
        if (!account.isPlaceholder() && current.findAccount(account.name) >= 0) {
            match.insert(account.name, account.name);
            taken.insert(account.name);
        }
    }
    QHash<QString, int> codeCount;
    QHash<QString, QString> byCode;
    for (const Account& account : current.accounts) {
        if (!account.isPlaceholder()) {
            ++codeCount[account.code];
            byCode.insert(account.code, account.name);
        }
    }
    for (const Account& account : previous.accounts) {
        if (account.isPlaceholder() || match.contains(account.name)) {
            continue;
        }
        if (codeCount.value(account.code) != 1) {
            continue;
        }
        const QString& name = byCode[account.code];
        // This year's account already stands for last year's of its own name.
        if (taken.contains(name)) {
            continue;
        }
        match.insert(account.name, name);
        taken.insert(name);
    }
    return match;
}
