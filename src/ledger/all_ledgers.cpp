#include "ledger/all_ledgers.h"

#include "book/date_text.h"
#include "ledger/general_ledger_rows.h"

AllLedgersBatch::AllLedgersBatch(const Book& book, const ReportRequest& request)
    : book_(book), request_(request) {
    std::vector<ledger_detail::RowPosting> postings;
    if (!ledger_detail::ComputePeriodBalancesIndexed(book, OpenStartDate(),
                                                     request.startDate.addDays(-1),
                                                     &broughtForward_, &postings, &error_)) {
        return;
    }
    ledger_detail::AccountIndex index(book.accounts);
    firstIndex_.reserve(book.accounts.size());
    for (const Account& account : book.accounts) {
        firstIndex_.push_back(index.find(account.name));
    }
    // Every account's rows in one array, account after account: counted first,
    // then copied out of the journal in its order, instead of a growing list per
    // account. The accounts were found when the journal was read: the same answer
    // as comparing the names, since each row goes to the first account of its name.
    // Only rows dated in the period: a ledger passes over the others without
    // a trace, so leaving them out changes nothing but the time.
    const int startKey = ledger_detail::DateKeyOf(request.startDate);
    const int endKey = ledger_detail::DateKeyOf(request.endDate);
    const auto inPeriod = [&](const ledger_detail::RowPosting& p) {
        return startKey <= p.dateKey && p.dateKey <= endKey;
    };
    rowStart_.assign(book.accounts.size() + 1, 0);
    for (const ledger_detail::RowPosting& p : postings) {
        if (!inPeriod(p)) {
            continue;
        }
        if (p.debit >= 0) {
            ++rowStart_[size_t(p.debit) + 1];
        }
        if (p.credit >= 0 && p.credit != p.debit) {
            ++rowStart_[size_t(p.credit) + 1];
        }
    }
    for (size_t a = 1; a < rowStart_.size(); ++a) {
        rowStart_[a] += rowStart_[a - 1];
    }
    rows_.resize(size_t(rowStart_.back()));
    std::vector<qsizetype> next(rowStart_.begin(), rowStart_.end() - 1);
    for (qsizetype i = 0; i < qsizetype(postings.size()); ++i) {
        const ledger_detail::RowPosting& p = postings[size_t(i)];
        if (!inPeriod(p)) {
            continue;
        }
        if (p.debit >= 0) {
            rows_[size_t(next[size_t(p.debit)]++)] =
                ledger_detail::AccountRowOf(book.journal, i, p.dateKey, true, p.credit == p.debit);
        }
        if (p.credit >= 0 && p.credit != p.debit) {
            rows_[size_t(next[size_t(p.credit)]++)] =
                ledger_detail::AccountRowOf(book.journal, i, p.dateKey, false, true);
        }
    }
}

template <typename Out>
bool AllLedgersBatch::BuildInto(int accountIndex, Out* out, std::uint8_t* result,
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
    source.rows = rows_.data() + rowStart_[size_t(source.account)];
    source.rowCount = rowStart_[size_t(source.account) + 1] - rowStart_[size_t(source.account)];
    source.dateTexts = &dateTexts_;
    return ledger_detail::WriteGeneralLedger(book_, request, source, out, result, error);
}

bool AllLedgersBatch::Build(int accountIndex, ReportTable* table, std::uint8_t* result,
                            LedgerError* error) {
    return BuildInto(accountIndex, table, result, error);
}

bool AllLedgersBatch::Build(int accountIndex, LedgerRowSink* sink, std::uint8_t* result,
                            LedgerError* error) {
    return BuildInto(accountIndex, sink, result, error);
}
