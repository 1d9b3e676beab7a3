// ledger_cli_export BOOK.trvo OUT.ledger
// Writes a book as a plain-text double-entry journal that ledger-cli reads, so
// that the two programs can be timed on the same books: one transaction of the
// opening balances, then one transaction per journal row (debit positive,
// credit negative), accounts under Assets, Liabilities, Equity, Income and
// Expenses after their top class.
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <optional>

#include "book/amount_text.h"
#include "book/book_file.h"
#include "book/date_text.h"

namespace {

QString RootOf(const QString& topClass) {
    if (topClass == u"資産")
        return QStringLiteral("Assets");
    if (topClass == u"負債")
        return QStringLiteral("Liabilities");
    if (topClass == u"資本")
        return QStringLiteral("Equity");
    if (topClass == u"収益")
        return QStringLiteral("Income");
    return QStringLiteral("Expenses");  // 費用, 法人税等 and anything else
}

// Two blanks or a tab end an account name there, and ":" nests it.
QString LedgerAccountName(const Account& account) {
    QString name = account.name;
    name.replace(u':', u'：').replace(u'\t', u' ').replace(u"  "_qs, u" "_qs);
    return RootOf(account.class1) + u':' + (name.isEmpty() ? QStringLiteral("(無名)") : name);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() != 2) {
        err << "usage: ledger_cli_export BOOK.trvo OUT.ledger\n";
        return 2;
    }
    const BookReadResult read = ReadBookFile(args[0]);
    if (read.status != BookReadStatus::Ok) {
        err << "ledger_cli_export: " << args[0] << ": " << read.detail << '\n';
        return 1;
    }
    const Book& book = read.book;
    QFile file(args[1]);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        err << "ledger_cli_export: cannot write " << args[1] << '\n';
        return 1;
    }
    QTextStream out(&file);
    QHash<QString, QString> names;  // first account of a name, as the book posts
    for (const Account& a : book.accounts) {
        if (!names.contains(a.name)) {
            names.insert(a.name, LedgerAccountName(a));
        }
    }

    out << "1900/01/01 期首残高\n";
    for (const Account& a : book.accounts) {
        if (a.openingBalance.isZero() || a.name.isEmpty()) {
            continue;
        }
        // Opening balances are signed in the account's natural direction.
        const bool debitNatured = a.class1 == u"資産";
        const Currency v = debitNatured ? a.openingBalance : -a.openingBalance;
        out << "    " << names.value(a.name) << "  " << FormatPlainDecimal(v) << '\n';
    }
    out << "    Equity:期首差額\n\n";

    for (qsizetype i = 0; i < qsizetype(book.journal.size()); ++i) {
        const JournalEntry& e = book.journal[size_t(i)];
        const std::optional<QDate> date = ParseDateText(e.date);
        const std::optional<Currency> debit = ParseAmount(e.debitAmount);
        const std::optional<Currency> credit = ParseAmount(e.creditAmount);
        if (!date || !debit || !credit) {
            err << "ledger_cli_export: row " << (i + 1) << " does not parse\n";
            return 1;
        }
        out << FormatDate(*date) << ' ' << (e.description.isEmpty() ? u"-"_qs : e.description)
            << '\n';
        out << "    " << names.value(e.debitAccount, u"Unknown:"_qs + e.debitAccount) << "  "
            << FormatPlainDecimal(*debit) << '\n';
        out << "    " << names.value(e.creditAccount, u"Unknown:"_qs + e.creditAccount) << "  "
            << FormatPlainDecimal(-*credit) << "\n\n";
    }
    out.flush();
    return out.status() == QTextStream::Ok && file.error() == QFile::NoError ? 0 : 1;
}
