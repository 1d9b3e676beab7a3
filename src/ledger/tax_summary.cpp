#include "ledger/tax_summary.h"

#include <algorithm>
#include <memory>

#include "book/amount_text.h"
#include "ledger/journal_date_range.h"
#include "ledger/journal_reading.h"

namespace {

using ledger_detail::DateKeyOf;

constexpr int kMaxBusinessKind = 6;

bool IsProfitAndLoss(const QString& topClass) {
    return topClass == u"収益" || topClass == u"費用";
}

// What the classifier needs of each account name the journal holds, looked up
// once per name instead of once per row.
struct NameDefault {
    AccountTaxDefault taxDefault;
    bool profitAndLoss = false;
};

// The rate of a category's class through [fromKey, toKey], as the parts the
// lines are worked out with; false when the law table has none for a day.
struct RateParts {
    TaxFraction nationalOfGross;  // national tax in an amount including tax (7.8/110)
    TaxFraction localOfGross;     // local tax in it (2.2/110)
    TaxFraction nationalOfTax;    // national share of a tax amount (7.8/10)
};

bool RatePartsFor(TaxRate rate, int fromKey, int toKey, RateParts* parts) {
    const int kind = TaxLawKind(rate);
    const auto whole = TaxLawThroughout(TaxProvision::Rate, kind, fromKey, toKey);
    const auto national = TaxLawThroughout(TaxProvision::NationalRate, kind, fromKey, toKey);
    const auto local = TaxLawThroughout(TaxProvision::LocalOfNational, 0, fromKey, toKey);
    if (!whole || !national || !local) {
        return false;
    }
    const TaxFraction gross{whole->den + whole->num, whole->den};
    parts->nationalOfGross = *national / gross;
    parts->localOfGross = parts->nationalOfGross * *local;
    parts->nationalOfTax = *national / *whole;
    return true;
}

bool FillLine(const TaxAmounts& a, TaxCategoryId category, int fromKey, int toKey,
              TaxSummaryLine* line) {
    line->category = category;
    line->rows = a.rows;
    line->gross = a.gross;
    const TaxRate rate = TaxCategoryOf(category).rate;
    if (rate == TaxRate::None || a.rows == 0) {
        line->net = a.gross;
        return true;
    }
    RateParts parts;
    if (!RatePartsFor(rate, fromKey, toKey, &parts)) {
        return false;
    }
    const Currency unsplit = a.gross - a.splitGross;
    const Currency splitNational = CutTaxAmount(a.splitTax, parts.nationalOfTax);
    line->national = CutTaxAmount(unsplit, parts.nationalOfGross) + splitNational;
    line->local = CutTaxAmount(unsplit, parts.localOfGross) + (a.splitTax - splitNational);
    line->net = a.gross - line->national - line->local;
    return true;
}

void Add(TaxAmounts* to, Currency gross, Currency splitGross, Currency splitTax) {
    to->gross += gross;
    to->splitGross += splitGross;
    to->splitTax += splitTax;
    ++to->rows;
}

QString SideText(TaxCategoryId id) {
    switch (TaxCategoryOf(id).side) {
        case TaxSide::Sales:
            return u"売上"_qs;
        case TaxSide::Purchase:
            return u"仕入"_qs;
        case TaxSide::None:
            break;
    }
    return u"対象外"_qs;
}

void AddColumns(ReportTable* table, bool byAccount) {
    using Align = ReportTable::Align;
    if (byAccount) {
        table->addColumn(u"勘定科目"_qs, Align::Left, 2000);
    } else {
        table->addColumn(u"区分"_qs, Align::Left, 900);
    }
    table->addColumn(u"税区分"_qs, Align::Left, 3600);
    table->addColumn(u"件数"_qs, Align::Right, 1000);
    table->addColumn(u"税込金額"_qs, Align::Right, 1700);
    table->addColumn(u"税抜金額"_qs, Align::Right, 1700);
    table->addColumn(u"消費税額"_qs, Align::Right, 1500);
    table->addColumn(u"地方消費税額"_qs, Align::Right, 1500);
    if (byAccount) {
        table->addColumn(u"確認"_qs, Align::Left, 2600);
    }
}

QStringList Cells(const QString& first, const QString& category, const TaxSummaryLine& line) {
    return {first,
            category,
            QString::number(line.rows),
            FormatAmount(line.gross),
            FormatAmount(line.net),
            FormatAmount(line.national),
            FormatAmount(line.local)};
}

// "うち控除80%（2023/10/01～2026/09/30）": the share a group of purchases without
// qualified invoices may deduct, and the days of that share.
QString ShareText(const TaxLawRow& share) {
    const auto day = [](int key) {
        return u"%1/%2/%3"_qs.arg(key / 10000)
            .arg(key / 100 % 100, 2, 10, QChar(u'0'))
            .arg(key % 100, 2, 10, QChar(u'0'));
    };
    const QString percent = share.value.den == 100
                                ? QString::number(share.value.num)
                                : u"%1/%2×100"_qs.arg(share.value.num).arg(share.value.den);
    const QString to = share.toKey >= 99991231 ? QString() : day(share.toKey);
    return u"　うち控除%1%（%2～%3）"_qs.arg(percent, day(share.fromKey), to);
}

// A word for the 確認 column when the category's side is not the account's.
QString Contradiction(const Book& book, const QString& account, TaxCategoryId category) {
    const qsizetype at = book.findAccount(account);
    if (at < 0) {
        return u"科目表にない科目"_qs;
    }
    const QString& topClass = book.accounts[size_t(at)].class1;
    const TaxSide side = TaxCategoryOf(category).side;
    if (topClass == u"収益" && side == TaxSide::Purchase) {
        return u"収益の科目に仕入の税区分"_qs;
    }
    if (topClass == u"費用" && side == TaxSide::Sales) {
        return u"費用の科目に売上の税区分"_qs;
    }
    return QString();
}

}  // namespace

AccountTaxDefaults PresetAccountTaxDefaults(const Book& book) {
    AccountTaxDefaults defaults;
    for (const Account& a : book.accounts) {
        if (!a.isPlaceholder() && !defaults.contains(a.name)) {
            defaults.insert(a.name, {PresetTaxCategory(a.name, a.class1).category, 0});
        }
    }
    return defaults;
}

TaxRowClassifier AccountDefaultClassifier(const Book& book, const AccountTaxDefaults& defaults) {
    const Journal& journal = book.journal;
    const std::vector<int> accountOf = ledger_detail::AccountsByNameId(book);
    auto byName = std::make_shared<std::vector<NameDefault>>(accountOf.size());
    for (std::uint32_t id = 0; id < accountOf.size(); ++id) {
        NameDefault& d = (*byName)[id];
        d.taxDefault = defaults.value(journal.accountName(id));
        d.profitAndLoss =
            accountOf[id] >= 0 && IsProfitAndLoss(book.accounts[size_t(accountOf[id])].class1);
    }
    return [&journal, byName](qsizetype i) {
        const NameDefault& debit = (*byName)[journal.debitAccountId(i)];
        const NameDefault& credit = (*byName)[journal.creditAccountId(i)];
        return TaxClassOfAccounts(debit.taxDefault, debit.profitAndLoss, credit.taxDefault,
                                  credit.profitAndLoss);
    };
}

TaxRowClass TaxClassOfAccounts(const AccountTaxDefault& debit, bool debitProfitAndLoss,
                               const AccountTaxDefault& credit, bool creditProfitAndLoss) {
    const bool debitTaxed = debit.category != TaxCategoryId::OutOfScope;
    const bool creditTaxed = credit.category != TaxCategoryId::OutOfScope;
    bool useCredit;
    if (debitTaxed != creditTaxed) {
        useCredit = creditTaxed;
    } else {
        // Both or neither: the P/L account decides, else the debit side.
        useCredit = creditProfitAndLoss && !debitProfitAndLoss;
    }
    const AccountTaxDefault& d = useCredit ? credit : debit;
    TaxRowClass c;
    c.category = d.category;
    c.side = useCredit ? EntrySide::Credit : EntrySide::Debit;
    c.businessKind = d.businessKind;
    return c;
}

TaxRowClass EntryAccountsTaxDefault(const Book& book, const AccountTaxDefaults& defaults,
                                    const QString& debit, const QString& credit) {
    const auto profitAndLoss = [&](const QString& name) {
        const qsizetype at = name.isEmpty() ? -1 : book.findAccount(name);
        return at >= 0 && IsProfitAndLoss(book.accounts[size_t(at)].class1);
    };
    const AccountTaxDefault none;
    return TaxClassOfAccounts(debit.isEmpty() ? none : defaults.value(debit), profitAndLoss(debit),
                              credit.isEmpty() ? none : defaults.value(credit),
                              profitAndLoss(credit));
}

bool CollectTaxTotals(const Book& book, const QDate& start, const QDate& end,
                      const TaxRowClassifier& classify, TaxTotals* totals, QString* failure) {
    *totals = TaxTotals{};
    totals->fromKey = DateKeyOf(start);
    totals->toKey = DateKeyOf(end);
    const Journal& journal = book.journal;
    const size_t names = journal.accountNameCount();
    std::vector<TaxAmounts> byName(names * kTaxCategoryCount);
    const TaxLawRow* share = nullptr;  // the share of the last purchase without an invoice
    LedgerError error;
    const auto fail = [&] {
        *failure = error.message();
        return false;
    };
    try {
        for (qsizetype i = 0; i < qsizetype(journal.size()); ++i) {
            int key = 0;
            if (!ledger_detail::ReadRowDateKey(journal, i, &key, &error)) {
                return fail();
            }
            if (key < totals->fromKey || key > totals->toKey) {
                continue;
            }
            const TaxRowClass c = classify(i);
            const bool debit = c.side == EntrySide::Debit;
            Currency amount;
            if (debit ? !ledger_detail::ReadRowDebitAmount(journal, i, &amount, &error)
                      : !ledger_detail::ReadRowCreditAmount(journal, i, &amount, &error)) {
                return fail();
            }
            if (c.businessKind > kMaxBusinessKind) {
                *failure = u"%1行目の仕訳の事業区分（%2）は第1種から第6種のどれでもありません。"_qs
                               .arg(i + 1)
                               .arg(c.businessKind);
                return false;
            }
            const bool along = debit == TaxCategoryIsDebitNatured(c.category);
            const Currency held = along ? amount : -amount;
            const Currency tax = c.splitTax ? (along ? *c.splitTax : -*c.splitTax) : Currency();
            const Currency gross = held + tax;
            const Currency splitGross = c.splitTax ? gross : Currency();
            const size_t cat = size_t(c.category);
            Add(&totals->byCategory[cat], gross, splitGross, tax);
            const std::uint32_t nameId =
                debit ? journal.debitAccountId(i) : journal.creditAccountId(i);
            Add(&byName[nameId * kTaxCategoryCount + cat], gross, splitGross, tax);

            const TaxCategory& category = TaxCategoryOf(c.category);
            if (category.rate != TaxRate::None) {
                if (totals->firstRatedKey == 0 || key < totals->firstRatedKey) {
                    totals->firstRatedKey = key;
                }
                totals->lastRatedKey = std::max(totals->lastRatedKey, key);
            }
            if (category.kind == TaxKind::TaxableNoInvoice) {
                if (!share || key < share->fromKey || key > share->toKey) {
                    share = TaxLawAt(TaxProvision::NoInvoiceShare, 0, key);
                }
                auto group = std::find_if(totals->noInvoice.begin(), totals->noInvoice.end(),
                                          [&](const TaxNoInvoiceGroup& g) {
                                              return g.category == c.category && g.share == share;
                                          });
                if (group == totals->noInvoice.end()) {
                    totals->noInvoice.push_back({c.category, share, Currency(), 0});
                    group = totals->noInvoice.end() - 1;
                }
                group->gross += gross;
                ++group->rows;
            }
            if (category.side == TaxSide::Sales &&
                (category.kind == TaxKind::Taxable || category.kind == TaxKind::Export ||
                 category.kind == TaxKind::Return)) {
                totals->byBusinessKind[c.businessKind][cat] += gross;
            }
        }
    } catch (const CurrencyOverflow&) {
        *failure = LedgerError::Overflow(u"消費税集計表"_qs).message();
        return false;
    }

    // Accounts in table order (a name held twice is listed once, at its first),
    // then names the table does not hold.
    std::vector<bool> listed(names, false);
    const auto list = [&](std::uint32_t id) {
        listed[id] = true;
        for (int k = 0; k < kTaxCategoryCount; ++k) {
            const TaxAmounts& a = byName[id * kTaxCategoryCount + size_t(k)];
            if (a.rows > 0) {
                totals->byAccount.push_back({journal.accountName(id), TaxCategoryId(k), a});
            }
        }
    };
    for (const Account& account : book.accounts) {
        const std::optional<std::uint32_t> id = journal.accountId(account.name);
        if (id && !listed[*id]) {
            list(*id);
        }
    }
    for (std::uint32_t id = 0; id < names; ++id) {
        if (!listed[id]) {
            list(id);
        }
    }
    return true;
}

QString TaxRatesUnknownMessage(int fromKey, int toKey) {
    const TaxLawRow* first = TaxLawTable().data();
    for (const TaxLawRow& row : TaxLawTable()) {
        if (row.provision == TaxProvision::Rate && row.fromKey < first->fromKey) {
            first = &row;
        }
    }
    return u"%1から%2までの間に、税率表にない日（%3より前の日）か税率の変わる日があります。この期間の消費税は計算できません。"_qs
        .arg(JapaneseDateText(fromKey), JapaneseDateText(toKey), JapaneseDateText(first->fromKey));
}

bool TaxSummaryLines(const TaxTotals& totals, std::vector<TaxSummaryLine>* byCategory,
                     std::vector<TaxSummaryLine>* byAccount, QString* failure) {
    const int from = totals.firstRatedKey;
    const int to = totals.lastRatedKey;
    try {
        if (byCategory) {
            byCategory->clear();
            for (const TaxCategory& c : TaxCategories()) {
                const TaxAmounts& a = totals.byCategory[size_t(c.id)];
                if (a.rows == 0) {
                    continue;
                }
                TaxSummaryLine line;
                if (!FillLine(a, c.id, from, to, &line)) {
                    *failure = TaxRatesUnknownMessage(from, to);
                    return false;
                }
                byCategory->push_back(line);
            }
        }
        if (byAccount) {
            byAccount->clear();
            for (const TaxTotals::AccountLine& a : totals.byAccount) {
                TaxSummaryLine line;
                if (!FillLine(a.amounts, a.category, from, to, &line)) {
                    *failure = TaxRatesUnknownMessage(from, to);
                    return false;
                }
                line.account = a.account;
                byAccount->push_back(line);
            }
        }
    } catch (const CurrencyOverflow&) {
        *failure = LedgerError::Overflow(u"消費税集計表"_qs).message();
        return false;
    }
    return true;
}

bool BuildTaxSummary(const Book& book, const QDate& start, const QDate& end,
                     const TaxRowClassifier& classify, ReportTable* table, QString* failure) {
    TaxTotals totals;
    std::vector<TaxSummaryLine> lines;
    if (!CollectTaxTotals(book, start, end, classify, &totals, failure) ||
        !TaxSummaryLines(totals, &lines, nullptr, failure)) {
        return false;
    }
    table->setCaption(FromToCaption(start, end));
    AddColumns(table, false);
    for (const TaxSummaryLine& line : lines) {
        table->appendRow(Cells(SideText(line.category), TaxCategoryName(line.category), line));
        for (const TaxNoInvoiceGroup& g : totals.noInvoice) {
            if (g.category != line.category) {
                continue;
            }
            const QString text = g.share ? ShareText(*g.share) : u"　うち税率表にない日"_qs;
            table->appendRow({QString(), text, QString::number(g.rows), FormatAmount(g.gross)});
        }
    }
    return true;
}

bool BuildTaxByAccount(const Book& book, const QDate& start, const QDate& end,
                       const TaxRowClassifier& classify, ReportTable* table, QString* failure) {
    TaxTotals totals;
    std::vector<TaxSummaryLine> lines;
    if (!CollectTaxTotals(book, start, end, classify, &totals, failure) ||
        !TaxSummaryLines(totals, nullptr, &lines, failure)) {
        return false;
    }
    table->setCaption(FromToCaption(start, end));
    AddColumns(table, true);
    QString previous;
    for (const TaxSummaryLine& line : lines) {
        QStringList cells = Cells(line.account == previous ? QString() : line.account,
                                  TaxCategoryName(line.category), line);
        cells << Contradiction(book, line.account, line.category);
        table->appendRow(std::move(cells));
        previous = line.account;
    }
    return true;
}
