#include "test_books.h"

#include "book/gzip_file.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <random>

#include "book/amount_text.h"
#include "book/date_text.h"

namespace reliability {

namespace {

struct AccountSeed {
    const char16_t* name;
    const char16_t* class1;
    const char16_t* class2;
    const char16_t* class3;
};

constexpr AccountSeed kAccounts[] = {
    {u"現金", u"資産", u"流動資産", u""},
    {u"普通預金", u"資産", u"流動資産", u""},
    {u"売掛金", u"資産", u"流動資産", u""},
    {u"備品", u"資産", u"固定資産", u"有形固定資産"},
    {u"買掛金", u"負債", u"流動負債", u""},
    {u"未払金", u"負債", u"流動負債", u""},
    {u"資本金", u"資本", u"資本金", u""},
    {u"売上高", u"収益", u"売上高", u""},
    {u"仕入高", u"費用", u"売上原価", u""},
    {u"給料手当", u"費用", u"販売費および一般管理費", u""},
    {u"旅費交通費", u"費用", u"販売費および一般管理費", u""},
    {u"消耗品費", u"費用", u"販売費および一般管理費", u""},
};
constexpr const char16_t* kDescriptions[] = {
    u"事務用品購入", u"売上入金", u"ｶﾞｿﾘﾝ代", u"10月分給与",       u"振込手数料～他",
    u"①備品",        u"髙島屋",   u"",        u"交通費 東京-大阪",
};

}  // namespace

Book MakeBook(std::uint32_t seed, int accounts, int entries) {
    std::mt19937 rng(seed);
    Book book;
    book.company.companyName = u"株式会社テスト%1"_qs.arg(seed);
    book.company.closingPeriod = u"第%1期"_qs.arg(seed % 50 + 1);
    book.company.fiscalYear = u"%1年度"_qs.arg(2000 + seed % 30);
    book.accounts.clear();
    for (int i = 0; i < accounts; ++i) {
        const AccountSeed& s = kAccounts[size_t(i) % std::size(kAccounts)];
        Account a;
        a.name = i < int(std::size(kAccounts)) ? QString::fromUtf16(s.name)
                                               : QString::fromUtf16(s.name) + QString::number(i);
        a.class1 = QString::fromUtf16(s.class1);
        a.class2 = QString::fromUtf16(s.class2);
        a.class3 = QString::fromUtf16(s.class3);
        a.code = QString::number(1000 + i * 7 + int(seed % 5));
        a.openingBalance =
            Currency::FromRaw(std::int64_t(rng() % 100000000) * 100 - (i % 5 == 0 ? 3000000 : 0));
        book.accounts.push_back(a);
    }
    if (book.accounts.empty()) {
        book.accounts.push_back(Account{});
    }
    const QDate first(2000 + int(seed % 30), 4, 1);
    book.journal.reserve(size_t(entries));
    for (int n = 0; n < entries; ++n) {
        // Ascending dates so rows are generated in priorityKey order already.
        const QDate date = first.addDays(qint64(n) * 365 / std::max(entries, 1));
        const Account& debit = book.accounts[rng() % book.accounts.size()];
        const Account& credit = book.accounts[rng() % book.accounts.size()];
        const QString amount =
            FormatAmount(Currency::FromRaw(std::int64_t(rng() % 5000000 + 1) * 10000));
        JournalEntry e;
        e.date = FormatDate(date);
        e.debitAccount = debit.name;
        e.debitAmount = amount;
        e.creditAccount = credit.name;
        e.creditAmount = amount;
        e.description = QString::fromUtf16(kDescriptions[rng() % std::size(kDescriptions)]);
        e.priorityKey = FormatDateKey(date) + debit.code.left(3);
        book.insertEntry(std::move(e));
    }
    return book;
}

std::string BookDifference(const Book& a, const Book& b) {
    auto str = [](const QString& s) { return s.toStdString(); };
    if (a.company.companyName != b.company.companyName ||
        a.company.closingPeriod != b.company.closingPeriod ||
        a.company.fiscalYear != b.company.fiscalYear) {
        return "company: " + str(a.company.companyName) + " vs " + str(b.company.companyName);
    }
    if (a.accounts.size() != b.accounts.size()) {
        return "account count " + std::to_string(a.accounts.size()) + " vs " +
               std::to_string(b.accounts.size());
    }
    for (size_t i = 0; i < a.accounts.size(); ++i) {
        const Account& x = a.accounts[i];
        const Account& y = b.accounts[i];
        if (x.name != y.name || x.code != y.code || x.class1 != y.class1 || x.class2 != y.class2 ||
            x.class3 != y.class3 || x.openingBalance != y.openingBalance) {
            return "account " + std::to_string(i) + ": " + str(x.name) + " vs " + str(y.name);
        }
    }
    if (a.journal.size() != b.journal.size()) {
        return "journal size " + std::to_string(a.journal.size()) + " vs " +
               std::to_string(b.journal.size());
    }
    for (size_t n = 0; n < a.journal.size(); ++n) {
        const JournalEntry& x = a.journal[n];
        const JournalEntry& y = b.journal[n];
        if (x.date != y.date || x.debitAccount != y.debitAccount ||
            x.debitAmount != y.debitAmount || x.creditAccount != y.creditAccount ||
            x.creditAmount != y.creditAmount || x.description != y.description ||
            x.priorityKey != y.priorityKey) {
            return "journal row " + std::to_string(n + 1) + ": " + str(x.date) + " " +
                   str(x.debitAmount) + " vs " + str(y.date) + " " + str(y.debitAmount);
        }
    }
    return {};
}

int OpenFileCount() {
    return int(QDir(u"/proc/self/fd"_qs)
                   .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)
                   .size());
}

QStringList FolderEntries(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

QByteArray FileBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    return f.readAll();
}

bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray BackupBytes(const QString& path) {
    if (!path.endsWith(u".gz"_qs)) {
        return FileBytes(path);
    }
    QTemporaryDir dir;
    const QString plain = dir.filePath(u"plain"_qs);
    return GunzipFile(path, plain).isEmpty() ? FileBytes(plain) : QByteArray();
}

}  // namespace reliability
