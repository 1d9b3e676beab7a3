#include "ledger/find_account.h"

std::int16_t FindAccount(const Book& book, const QString& name) {
    // The table holds at most 990 accounts, so every position fits.
    const qsizetype at = book.findAccount(name);
    return at < 0 || at > INT16_MAX ? std::int16_t(-1) : std::int16_t(at);
}
