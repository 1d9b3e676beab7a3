#include "ledger/report_source.h"

#include <QHash>

namespace {

class Stamp {
  public:
    void add(const QString& text) { mix(qHash(text)); }
    void add(quint64 value) { mix(size_t(value)); }
    quint64 value() const { return h_; }

  private:
    // The boost-style combination, widened to 64 bits.
    void mix(size_t v) { h_ ^= v + 0x9e3779b97f4a7c15ULL + (h_ << 6) + (h_ >> 2); }
    quint64 h_ = 0;
};

}  // namespace

quint64 BookStamp(const Book& book) {
    Stamp stamp;
    stamp.add(book.company.companyName);
    stamp.add(book.company.closingPeriod);
    stamp.add(book.company.fiscalYear);
    stamp.add(quint64(book.accounts.size()));
    for (const Account& a : book.accounts) {
        for (const QString* text : {&a.name, &a.class1, &a.class2, &a.class3, &a.code}) {
            stamp.add(*text);
        }
        stamp.add(quint64(a.openingBalance.raw()));
    }
    // A row holds its values and the ids of its texts in the journal's pools;
    // the pools only grow, except the names, which a rename rewrites in place.
    const Journal& journal = book.journal;
    stamp.add(quint64(journal.size()));
    for (const Journal::Row& r : journal.rows()) {
        stamp.add(quint64(r.debit.raw()));
        stamp.add(quint64(r.credit.raw()));
        stamp.add(quint64(quint32(r.dateKey)) << 32 | r.date);
        stamp.add(quint64(r.debitAccount) << 32 | r.creditAccount);
        stamp.add(quint64(r.debitAmount) << 32 | r.creditAmount);
        stamp.add(quint64(r.description) << 32 | r.priorityKey);
    }
    for (const TextPool* pool :
         {&journal.datePool(), &journal.amountPool(), &journal.descriptionPool(),
          &journal.keyPool(), &journal.keySuffixPool()}) {
        stamp.add(quint64(pool->size()));
    }
    const TextPool& names = journal.namePool();
    stamp.add(quint64(names.size()));
    for (std::uint32_t id = 0; id < names.size(); ++id) {
        stamp.add(names.at(id));
    }
    return stamp.value();
}

ReportSource SourceOf(const Book& book, const ReportRequest& request) {
    ReportSource source;
    source.bookStamp = BookStamp(book);
    if (request.kind == ReportKind::Ledger) {
        source.accountIndex = book.findAccount(request.target);
        if (source.accountIndex >= 0) {
            source.accountCode = book.accounts[size_t(source.accountIndex)].code;
        }
    }
    return source;
}

FollowedReport FollowReport(const Book& book, const ReportRequest& request,
                            const ReportSource& source) {
    FollowedReport followed{request, QString(), QString()};
    if (request.kind != ReportKind::Ledger || source.accountIndex < 0) {
        return followed;
    }
    qsizetype byCode = -1;
    int withCode = 0;
    for (qsizetype i = 0; i < qsizetype(book.accounts.size()); ++i) {
        const Account& a = book.accounts[size_t(i)];
        if (!source.accountCode.isEmpty() && a.code == source.accountCode && !a.name.isEmpty()) {
            byCode = i;
            ++withCode;
        }
    }
    qsizetype found = -1;
    if (withCode == 1) {
        found = byCode;
    } else if (source.accountIndex < qsizetype(book.accounts.size()) &&
               book.accounts[size_t(source.accountIndex)].name == request.target) {
        found = source.accountIndex;
    }
    if (found < 0) {
        followed.refusal =
            QStringLiteral(
                "表示中の総勘定元帳の勘定科目「%1」（コード%2）が見つかりません。"
                "勘定科目設定で名前かコードが変わったか、削除されました。実行し直してください。")
                .arg(request.target, source.accountCode);
        return followed;
    }
    const QString& name = book.accounts[size_t(found)].name;
    if (name != request.target) {
        followed.renamedFrom = request.target;
        followed.request.target = name;
    }
    return followed;
}
