#include "accounts/tax_accounts.h"

#include <QSet>

#include "accounts/tax_categories.h"

namespace {

struct TaxAccountShape {
    QString name;
    QString class1;
    QString class2;
    int code;
};

const std::vector<TaxAccountShape>& Shapes() {
    static const std::vector<TaxAccountShape> shapes{
        {ProvisionalPaidTaxAccount(), u"資産"_qs, u"流動資産"_qs, 1470},
        {AccruedRefundTaxAccount(), u"資産"_qs, u"流動資産"_qs, 1480},
        {ProvisionalReceivedTaxAccount(), u"負債"_qs, u"流動負債"_qs, 2190},
        {AccruedConsumptionTaxAccount(), u"負債"_qs, u"流動負債"_qs, 2220},
        {u"雑収入"_qs, u"収益"_qs, u"営業外収益"_qs, 4590},
        {u"租税公課"_qs, u"費用"_qs, u"販売費および一般管理費"_qs, 6320},
        {u"雑損失"_qs, u"費用"_qs, u"営業外費用"_qs, 7190},
    };
    return shapes;
}

}  // namespace

std::vector<Account> MissingTaxAccounts(const Book& book, const QStringList& names) {
    QSet<QString> codes;
    QSet<QString> present;
    for (const Account& a : book.accounts) {
        codes.insert(a.code);
        present.insert(a.name);
    }
    std::vector<Account> out;
    for (const QString& name : names) {
        if (present.contains(name)) {
            continue;
        }
        for (const TaxAccountShape& shape : Shapes()) {
            if (shape.name != name) {
                continue;
            }
            // The chart's code, else the next one free (four digits at most).
            int code = shape.code;
            while (codes.contains(QString::number(code)) && code < 9999) {
                ++code;
            }
            const QString text = QString::number(code);
            codes.insert(text);
            present.insert(name);
            out.push_back(Account{name, shape.class1, shape.class2, QString(), text, Currency()});
        }
    }
    return out;
}

void AddAccountsInCodeOrder(Book& book, const std::vector<Account>& accounts) {
    if (accounts.empty()) {
        return;
    }
    if (book.accounts.size() == 1 && book.accounts.front().isPlaceholder()) {
        book.accounts.clear();
    }
    for (const Account& account : accounts) {
        auto at = book.accounts.begin();
        while (at != book.accounts.end() && !(account.code < at->code)) {
            ++at;
        }
        book.accounts.insert(at, account);
    }
}
