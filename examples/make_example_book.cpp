// torivo-example-book OUT.trvo: writes the example book, examples/example.trvo.
//
// The company and its figures are invented. It is a small trading company of
// the kind the program is made for, closing in March, over one fiscal year:
// sales on credit collected the next month, purchases paid the next month,
// salaries with the tax withheld and paid over, rent, utilities and the other
// monthly costs, a bank loan repaid with interest, petty cash refilled from
// the bank, the year-end depreciation and corporate tax. Every entry is one a
// bookkeeper would make, so no balance ever runs against its nature (no
// negative 売掛金, 旅費交通費 or 受取利息) and the reports read as a real
// company's would. The same program always writes the same bytes.
#include <QCoreApplication>
#include <QDate>
#include <QTextStream>
#include <algorithm>
#include <map>

#include "book/amount_text.h"
#include "book/book.h"
#include "book/book_file.h"
#include "book/date_text.h"

namespace {

// SplitMix64: the amounts vary as real ones do, and the same on every machine.
class Random {
  public:
    std::int64_t between(std::int64_t lo, std::int64_t hi) {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return lo + std::int64_t(z % std::uint64_t(hi - lo + 1));
    }
    // An amount between lo and hi, to `step` yen.
    std::int64_t yen(std::int64_t lo, std::int64_t hi, std::int64_t step = 1) {
        return between(lo / step, hi / step) * step;
    }

  private:
    std::uint64_t state_ = 20240401;
};

struct AccountRow {
    const char16_t* name;
    const char16_t* class1;
    const char16_t* class2;
    const char16_t* class3;
    const char* code;
    std::int64_t opening;
};

// The chart of accounts and the balances brought over from the year before:
// assets 8,400,000 = liabilities 3,680,000 + capital 4,720,000.
constexpr AccountRow kAccounts[] = {
    {u"現金", u"資産", u"流動資産", u"", "1111", 300000},
    {u"普通預金", u"資産", u"流動資産", u"", "1113", 4800000},
    {u"売掛金", u"資産", u"流動資産", u"", "1131", 1800000},
    {u"商品", u"資産", u"流動資産", u"", "1141", 900000},
    {u"工具器具備品", u"資産", u"固定資産", u"有形固定資産", "1231", 600000},
    {u"買掛金", u"負債", u"流動負債", u"", "2111", 1000000},
    {u"未払金", u"負債", u"流動負債", u"", "2121", 250000},
    {u"預り金", u"負債", u"流動負債", u"", "2131", 80000},
    {u"未払法人税等", u"負債", u"流動負債", u"", "2151", 350000},
    {u"長期借入金", u"負債", u"固定負債", u"", "2211", 2000000},
    {u"資本金", u"資本", u"資本金", u"", "3111", 3000000},
    {u"繰越利益剰余金", u"資本", u"利益剰余金", u"繰越利益", "3311", 1720000},
    {u"売上高", u"収益", u"売上高", u"", "4111", 0},
    {u"受取利息", u"収益", u"営業外収益", u"", "4211", 0},
    {u"仕入高", u"費用", u"売上原価", u"", "5111", 0},
    {u"給料手当", u"費用", u"販売費および一般管理費", u"", "5211", 0},
    {u"法定福利費", u"費用", u"販売費および一般管理費", u"", "5212", 0},
    {u"旅費交通費", u"費用", u"販売費および一般管理費", u"", "5221", 0},
    {u"通信費", u"費用", u"販売費および一般管理費", u"", "5222", 0},
    {u"消耗品費", u"費用", u"販売費および一般管理費", u"", "5223", 0},
    {u"水道光熱費", u"費用", u"販売費および一般管理費", u"", "5224", 0},
    {u"地代家賃", u"費用", u"販売費および一般管理費", u"", "5225", 0},
    {u"支払手数料", u"費用", u"販売費および一般管理費", u"", "5226", 0},
    {u"租税公課", u"費用", u"販売費および一般管理費", u"", "5227", 0},
    {u"広告宣伝費", u"費用", u"販売費および一般管理費", u"", "5228", 0},
    {u"接待交際費", u"費用", u"販売費および一般管理費", u"", "5229", 0},
    {u"減価償却費", u"費用", u"販売費および一般管理費", u"", "5231", 0},
    {u"雑費", u"費用", u"販売費および一般管理費", u"", "5299", 0},
    {u"支払利息", u"費用", u"営業外費用", u"", "5311", 0},
    {u"法人税等", u"法人税等", u"法人税等", u"", "6111", 0},
};

const char16_t* kCustomers[] = {u"青葉商店", u"さくら工業", u"山田電機",
                                u"東海物産", u"北斗建設",   u"丸三食品"};
const char16_t* kSuppliers[] = {u"中央卸", u"日本紙業", u"富士資材"};

class ExampleBook {
  public:
    ExampleBook() {
        book_.company = {u"株式会社みどり商事"_qs, u"3月期末"_qs, u"2024年度"_qs};
        book_.accounts.clear();
        for (const AccountRow& a : kAccounts) {
            Account account;
            account.name = QString::fromUtf16(a.name);
            account.class1 = QString::fromUtf16(a.class1);
            account.class2 = QString::fromUtf16(a.class2);
            account.class3 = QString::fromUtf16(a.class3);
            account.code = QString::fromLatin1(a.code);
            account.openingBalance = *Currency::FromUnits(a.opening);
            codes_[account.name] = account.code;
            classes_[account.name] = account.class1;
            book_.accounts.push_back(account);
        }
    }

    void post(const QDate& date, const char16_t* debit, std::int64_t yen, const char16_t* credit,
              const QString& description) {
        JournalEntry e;
        e.date = FormatDate(date);
        e.debitAccount = QString::fromUtf16(debit);
        e.creditAccount = QString::fromUtf16(credit);
        e.debitAmount = e.creditAmount = FormatAmount(*Currency::FromUnits(yen));
        e.description = description;
        e.priorityKey = FormatDateKey(date) + codes_[e.debitAccount].left(3);
        cash_ +=
            (e.debitAccount == u"現金"_qs ? yen : 0) - (e.creditAccount == u"現金"_qs ? yen : 0);
        // Profit before tax: revenue credited, costs debited.
        if (classes_[e.creditAccount] == u"収益"_qs) {
            profitBeforeTax_ += yen;
        }
        if (classes_[e.debitAccount] == u"費用"_qs) {
            profitBeforeTax_ -= yen;
        }
        book_.insertEntry(std::move(e));
    }

    std::int64_t cash() const { return cash_; }
    std::int64_t profitBeforeTax() const { return profitBeforeTax_; }
    Book& book() { return book_; }

  private:
    Book book_;
    std::map<QString, QString> codes_;
    std::map<QString, QString> classes_;
    std::int64_t cash_ = 300000;
    std::int64_t profitBeforeTax_ = 0;
};

QString Month(const QDate& date) {
    return QString::number(date.month()) + u"月分"_qs;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: torivo-example-book OUT.trvo\n";
        return 2;
    }
    Random rng;
    ExampleBook b;
    const QDate first(2024, 4, 1);

    // What the year before left to pay, and the month's sales collected later.
    std::int64_t receivable = 1800000;  // collected in April
    std::int64_t payable = 1000000;     // paid in April
    std::int64_t withheld = 80000;      // paid over on the 10th
    b.post(QDate(2024, 4, 1), u"未払金", 250000, u"普通預金", u"前期末 未払金の支払"_qs);
    b.post(QDate(2024, 5, 31), u"未払法人税等", 350000, u"普通預金", u"前期 法人税等の納付"_qs);

    for (int m = 0; m < 12; ++m) {
        const QDate month = first.addMonths(m);
        const QDate last = month.addMonths(1).addDays(-1);
        const auto day = [&month](int d) { return QDate(month.year(), month.month(), d); };

        // Last month's credit sales come in, last month's purchases go out.
        b.post(day(10), u"預り金", withheld, u"普通預金", u"源泉所得税 納付"_qs);
        b.post(day(20), u"普通預金", receivable, u"売掛金", u"売掛金 入金"_qs);
        b.post(day(20), u"支払手数料", 440, u"普通預金", u"振込手数料"_qs);
        b.post(last, u"買掛金", payable, u"普通預金", u"買掛金 支払"_qs);
        b.post(last, u"支払手数料", 660, u"普通預金", u"振込手数料"_qs);

        receivable = 0;
        const int customers = int(rng.between(3, 5));
        for (int c = 0; c < customers; ++c) {
            const std::int64_t yen = rng.yen(220000, 880000, 10);
            receivable += yen;
            b.post(day(int(rng.between(3, 27))), u"売掛金", yen, u"売上高",
                   QString::fromUtf16(kCustomers[(m + c) % std::size(kCustomers)]) + u" 納品分"_qs);
        }
        // One draw per statement: the order of a call's arguments is the
        // compiler's, and the book must be the same whichever built it.
        for (int c = 0, n = int(rng.between(2, 4)); c < n; ++c) {
            const std::int64_t yen = rng.yen(8000, 48000, 10);
            b.post(day(int(rng.between(2, 28))), u"現金", yen, u"売上高", u"店頭売上"_qs);
        }
        // Purchases of about half the sales, on credit.
        payable = 0;
        for (int s = 0; s < 2; ++s) {
            const std::int64_t yen = rng.yen(receivable * 22 / 100, receivable * 28 / 100, 10);
            payable += yen;
            b.post(day(int(rng.between(2, 26))), u"仕入高", yen, u"買掛金",
                   QString::fromUtf16(kSuppliers[(m + s) % std::size(kSuppliers)]) + u" 仕入"_qs);
        }

        // Salaries on the 25th: the tax withheld stays until the 10th.
        withheld = 42000;
        b.post(day(25), u"給料手当", 558000, u"普通預金", Month(month) + u" 給与"_qs);
        b.post(day(25), u"給料手当", withheld, u"預り金", Month(month) + u" 給与 源泉所得税"_qs);
        b.post(last, u"法定福利費", 104000, u"普通預金", Month(month) + u" 社会保険料"_qs);
        b.post(day(27), u"地代家賃", 180000, u"普通預金", Month(month) + u" 事務所家賃"_qs);
        b.post(day(26), u"水道光熱費", rng.yen(18000, 36000), u"普通預金",
               Month(month) + u" 電気代"_qs);
        b.post(day(26), u"通信費", rng.yen(12000, 16000), u"普通預金",
               Month(month) + u" 電話・インターネット"_qs);
        b.post(day(28), u"支払利息", 2400 - 100 * m / 2, u"普通預金", u"借入金 利息"_qs);
        b.post(day(28), u"長期借入金", 100000, u"普通預金", u"借入金 返済"_qs);
        if (m % 3 == 1) {
            b.post(day(15), u"広告宣伝費", rng.yen(30000, 60000, 100), u"普通預金",
                   u"チラシ印刷"_qs);
        }

        // Petty cash: fares, supplies, a customer's lunch, stamps.
        static const QString kFares[] = {u"電車代"_qs, u"バス代"_qs, u"タクシー代"_qs,
                                         u"出張旅費"_qs};
        for (int t = 0, n = int(rng.between(3, 6)); t < n; ++t) {
            const int kind = int(rng.between(0, 3));
            const std::int64_t yen = kind == 3 ? rng.yen(12000, 28000, 10) : rng.yen(220, 3800, 10);
            b.post(day(int(rng.between(1, 28))), u"旅費交通費", yen, u"現金", kFares[kind]);
        }
        static const QString kSupplies[] = {u"コピー用紙"_qs, u"トナー"_qs, u"文房具"_qs};
        for (int t = 0, n = int(rng.between(1, 3)); t < n; ++t) {
            const std::int64_t yen = rng.yen(500, 9800);
            b.post(day(int(rng.between(1, 28))), u"消耗品費", yen, u"現金", kSupplies[t]);
        }
        const std::int64_t lunch = rng.yen(8000, 26000, 10);
        b.post(day(int(rng.between(5, 25))), u"接待交際費", lunch, u"現金", u"取引先 会食"_qs);
        if (m % 4 == 0) {
            b.post(day(12), u"租税公課", 2000, u"現金", u"収入印紙"_qs);
        }
        if (m % 2 == 1) {
            b.post(day(18), u"雑費", rng.yen(800, 3500, 10), u"現金", u"ゴミ処理券"_qs);
        }
        // Petty cash is refilled from the bank when it runs low.
        if (b.cash() < 250000) {
            b.post(day(28), u"現金", 200000, u"普通預金", u"小口現金 補充"_qs);
        }
        if (month.month() == 9 || month.month() == 3) {
            b.post(day(20), u"普通預金", month.month() == 9 ? 36 : 41, u"受取利息",
                   u"普通預金 利息"_qs);
        }
    }

    // The year end: depreciation, and the corporate tax on the year's profit.
    const QDate yearEnd(2025, 3, 31);
    b.post(yearEnd, u"減価償却費", 120000, u"工具器具備品", u"工具器具備品 減価償却"_qs);
    const std::int64_t tax =
        std::max<std::int64_t>(70000, b.profitBeforeTax() * 30 / 100 / 100 * 100);
    b.post(yearEnd, u"法人税等", tax, u"未払法人税等", u"当期 法人税・住民税・事業税"_qs);

    const BookWriteResult r = WriteBookFile(b.book(), QString::fromLocal8Bit(argv[1]));
    if (r.status != BookWriteStatus::Ok) {
        err << "torivo-example-book: " << argv[1] << ": " << r.detail << '\n';
        return 1;
    }
    return 0;
}
