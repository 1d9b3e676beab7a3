#include "ledger/all_ledgers.h"

#include "book/date_text.h"
#include "ledger/general_ledger_rows.h"

AllLedgersBatch::AllLedgersBatch(const Book& book, const ReportRequest& request)
    : book_(book), request_(request) {
    if (!ledger_detail::ComputePeriodBalancesIndexed(book, OpenStartDate(),
                                                     request.startDate.addDays(-1),
                                                     &broughtForward_, &postings_, &error_)) {
        return;
    }
    ledger_detail::AccountIndex index(book.accounts);
    firstIndex_.reserve(book.accounts.size());
    for (const Account& account : book.accounts) {
        firstIndex_.push_back(index.find(account.name));
    }
    rowsByAccount_.resize(book.accounts.size());
    for (qsizetype i = 0; i < qsizetype(postings_.size()); ++i) {
        const ledger_detail::RowPosting& p = postings_[size_t(i)];
        if (p.debit >= 0) {
            rowsByAccount_[size_t(p.debit)].push_back(i);
        }
        if (p.credit >= 0 && p.credit != p.debit) {
            rowsByAccount_[size_t(p.credit)].push_back(i);
        }
    }
}

bool AllLedgersBatch::Build(int accountIndex, ReportTable* table, std::uint8_t* result,
                            LedgerError* error) {
    *result = 0;
    if (error_) {
        *error = error_;
        return false;
    }
    if (accountIndex < 0 || accountIndex >= accountCount()) {
        *error = LedgerError();
        return false;
    }
    ReportRequest request = request_;
    request.target = book_.accounts[size_t(accountIndex)].name;
    ledger_detail::LedgerSource source;
    source.account = firstIndex_[size_t(accountIndex)];
    source.broughtForward = &broughtForward_;
    source.rows = &rowsByAccount_[size_t(source.account)];
    source.postings = &postings_;
    source.amounts = &amounts_;
    return ledger_detail::WriteGeneralLedger(book_, request, source, table, result, error);
}
