/*
 * Builds a whole synthetic book from one seed: a chart of accounts cut from a fixed catalog,
 * opening balances that cancel out, and a journal drawn from weighted templates. GenerateBook
 * passes a single Random through the balances and then through entry after entry, so adding,
 * dropping or reordering one draw changes everything the same seed gives after it. The chart must
 * be complete and sorted before the templates are looked up, because they are kept as indexes into
 * it. Entries are drawn with random dates and put in order only at the end.
 */
#include "book_generator.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <set>
#include <vector>

#include "book/amount_text.h"
#include "book/date_text.h"

namespace {

// SplitMix64: tiny, fast and the same on every platform (the standard
// distributions are not).
class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    // The state only steps by a fixed odd constant, wrapping around as unsigned arithmetic does;
    // the shifts and multiplications mix a copy of it. Any seed works, 0 included.
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 .. n-1
    qint64 below(qint64 n) { return qint64(next() % std::uint64_t(n)); }
    // Both ends are included: between(1, 5000) is 1 + below(5000). hi must be at least lo, since
    // at lo - 1 the modulo in below would divide by zero.
    qint64 between(qint64 lo, qint64 hi) { return lo + below(hi - lo + 1); }

  private:
    std::uint64_t state_;
};

// Plain pointers and an int, so the catalog can be constexpr; MakeAccounts turns the texts into
// QStrings. SetOpeningBalances later picks accounts by these class texts, so a changed class also
// changes which balances are set.
struct CatalogAccount {
    const char16_t* name;
    const char16_t* class1;
    const char16_t* class2;
    const char16_t* class3;
    int code;
};

// In order of how likely a small company has the account: a book of A accounts
// takes the first A (more are numbered copies of the last ones).
constexpr CatalogAccount kCatalog[] = {
    {u"現金", u"資産", u"流動資産", u"", 1111},
    {u"普通預金", u"資産", u"流動資産", u"", 1113},
    {u"売掛金", u"資産", u"流動資産", u"", 1131},
    {u"買掛金", u"負債", u"流動負債", u"", 2111},
    {u"資本金", u"資本", u"資本金", u"", 3111},
    {u"繰越利益剰余金", u"資本", u"利益剰余金", u"繰越利益", 3311},
    {u"売上高", u"収益", u"売上高", u"", 4111},
    {u"仕入高", u"費用", u"売上原価", u"", 5111},
    {u"給料手当", u"費用", u"販売費および一般管理費", u"", 5211},
    {u"旅費交通費", u"費用", u"販売費および一般管理費", u"", 5221},
    {u"通信費", u"費用", u"販売費および一般管理費", u"", 5222},
    {u"消耗品費", u"費用", u"販売費および一般管理費", u"", 5223},
    {u"水道光熱費", u"費用", u"販売費および一般管理費", u"", 5224},
    {u"地代家賃", u"費用", u"販売費および一般管理費", u"", 5225},
    {u"当座預金", u"資産", u"流動資産", u"", 1112},
    {u"商品", u"資産", u"流動資産", u"", 1141},
    {u"未払金", u"負債", u"流動負債", u"", 2121},
    {u"預り金", u"負債", u"流動負債", u"", 2131},
    {u"支払手数料", u"費用", u"販売費および一般管理費", u"", 5226},
    {u"租税公課", u"費用", u"販売費および一般管理費", u"", 5227},
    {u"工具器具備品", u"資産", u"固定資産", u"有形固定資産", 1231},
    {u"車両運搬具", u"資産", u"固定資産", u"有形固定資産", 1221},
    {u"長期借入金", u"負債", u"固定負債", u"", 2211},
    {u"法定福利費", u"費用", u"販売費および一般管理費", u"", 5212},
    {u"広告宣伝費", u"費用", u"販売費および一般管理費", u"", 5228},
    {u"接待交際費", u"費用", u"販売費および一般管理費", u"", 5229},
    {u"支払利息", u"費用", u"営業外費用", u"", 5311},
    {u"受取利息", u"収益", u"営業外収益", u"", 4211},
    {u"雑費", u"費用", u"販売費および一般管理費", u"", 5299},
    {u"法人税等", u"法人税等", u"法人税等", u"", 6111},
    {u"受取手形", u"資産", u"流動資産", u"", 1121},
    {u"前払費用", u"資産", u"流動資産", u"", 1151},
    {u"仮払金", u"資産", u"流動資産", u"", 1161},
    {u"未収入金", u"資産", u"流動資産", u"", 1171},
    {u"建物", u"資産", u"固定資産", u"有形固定資産", 1211},
    {u"土地", u"資産", u"固定資産", u"有形固定資産", 1241},
    {u"ソフトウェア", u"資産", u"固定資産", u"無形固定資産", 1251},
    {u"電話加入権", u"資産", u"固定資産", u"無形固定資産", 1252},
    {u"敷金", u"資産", u"固定資産", u"投資等", 1261},
    {u"投資有価証券", u"資産", u"固定資産", u"投資等", 1262},
    {u"開業費", u"資産", u"繰延資産", u"", 1311},
    {u"支払手形", u"負債", u"流動負債", u"", 2112},
    {u"未払費用", u"負債", u"流動負債", u"", 2122},
    {u"短期借入金", u"負債", u"流動負債", u"", 2141},
    {u"未払法人税等", u"負債", u"流動負債", u"", 2151},
    {u"前受金", u"負債", u"流動負債", u"", 2161},
    {u"利益準備金", u"資本", u"利益剰余金", u"利益準備金", 3211},
    {u"雑収入", u"収益", u"営業外収益", u"", 4221},
    {u"固定資産売却益", u"収益", u"特別利益", u"", 4311},
    {u"福利厚生費", u"費用", u"販売費および一般管理費", u"", 5213},
    {u"減価償却費", u"費用", u"販売費および一般管理費", u"", 5231},
    {u"保険料", u"費用", u"販売費および一般管理費", u"", 5232},
    {u"修繕費", u"費用", u"販売費および一般管理費", u"", 5233},
    {u"会議費", u"費用", u"販売費および一般管理費", u"", 5234},
    {u"新聞図書費", u"費用", u"販売費および一般管理費", u"", 5235},
    {u"固定資産除却損", u"費用", u"特別損失", u"", 5411},
};

QString Q(const char16_t* s) {
    return QString::fromUtf16(s);
}

// Returns the accounts sorted by code, not in catalog order, so an account's index says nothing
// about its place in the catalog.
std::vector<Account> MakeAccounts(int count) {
    std::vector<Account> accounts;
    std::set<int> codes;
    const int catalogSize = int(std::size(kCatalog));
    for (int i = 0; i < count; ++i) {
        // Past the catalog, the 21 entries at indexes 8 to 28 are reused in turn. The first eight
        // are left out, so capital and retained earnings stay unique for SetOpeningBalances.
        const CatalogAccount& c = kCatalog[i < catalogSize ? i : 8 + (i - catalogSize) % 21];
        int code = c.code;
        QString name = Q(c.name);
        if (i >= catalogSize) {
            // A numbered sibling ("通信費2") with the next free code of its class.
            name += QString::number(2 + (i - catalogSize) / 21);
            // The search starts at the original's own code. The first copy of 5211 finds 5211,
            // 5212 and 5213 taken by the catalog and gets 5214.
            while (codes.count(code) != 0) {
                ++code;
            }
        }
        codes.insert(code);
        accounts.push_back(
            Account{name, Q(c.class1), Q(c.class2), Q(c.class3), QString::number(code), {}});
    }
    // This compares text, which matches numeric order because the codes all have four digits.
    std::sort(accounts.begin(), accounts.end(),
              [](const Account& a, const Account& b) { return a.code < b.code; });
    return accounts;
}

// The result of FromUnits is dereferenced without a check, so units must be an amount it accepts.
Currency Yen(qint64 units) {
    return *Currency::FromUnits(units);
}

// Draws a balance in whole thousands for each asset and liability, then gives the difference to
// the capital side so that assets equal liabilities plus capital. The pointers collected on the
// way point into the vector, which must not grow or be reordered meanwhile.
void SetOpeningBalances(std::vector<Account>& accounts, Random& rng) {
    qint64 assets = 0;
    qint64 liabilities = 0;
    Account* capital = nullptr;
    Account* retained = nullptr;
    Account* anyCredit = nullptr;
    for (Account& a : accounts) {
        if (a.class1 == u"資産") {
            const qint64 v = rng.between(1, 5000) * 1000;
            a.openingBalance = Yen(v);
            assets += v;
        } else if (a.class1 == u"負債") {
            const qint64 v = rng.between(1, 2000) * 1000;
            a.openingBalance = Yen(v);
            liabilities += v;
            anyCredit = &a;
        } else if (a.class1 == u"資本") {
            anyCredit = &a;
            if (a.class2 == u"資本金") {
                capital = &a;
            } else if (a.class3 == u"繰越利益") {
                retained = &a;
            }
        }
    }
    // Capital takes a round share; retained earnings balance the rest.
    qint64 rest = assets - liabilities;
    // With rest = 7,400,000, half is 3,700,000, so capital gets 3,000,000 and retained earnings
    // 4,400,000. A rest below 2,000,000, negative ones included, leaves capital at the minimum of
    // 1,000, and retained earnings take what remains, which may be negative.
    if (capital != nullptr && retained != nullptr) {
        const qint64 c = std::max<qint64>(1000, (rest / 2) / 1000000 * 1000000);
        capital->openingBalance = Yen(c);
        rest -= c;
        retained->openingBalance = Yen(rest);
    } else if (Account* plug = capital != nullptr    ? capital
                               : retained != nullptr ? retained
                                                     : anyCredit) {
        // Added rather than assigned, because the plug may be a liability that already has a drawn
        // balance: v + (assets - liabilities) then brings the liabilities up to the assets.
        plug->openingBalance = plug->openingBalance + Yen(rest);
    } else {
        // A chart with no credit-side account, such as the two-account one (cash and deposits),
        // can only balance at zero.
        for (Account& a : accounts) {
            a.openingBalance = Currency{};
        }
    }
}

// One kind of entry: the account pair, the usual amount range with both ends included, four texts
// of which one is drawn, and a relative weight. In the texts, %c stands for a customer, %s for a
// supplier and %m for the month of the entry's date.
struct Template {
    const char16_t* debit;
    const char16_t* credit;
    qint64 minYen;
    qint64 maxYen;
    const char16_t* descriptions[4];
    int weight;
};

const Template kTemplates[] = {
    {u"売掛金",
     u"売上高",
     20000,
     900000,
     {u"売上 %c", u"%c 納品分", u"%c 請求", u"商品売上 %c"},
     18},
    {u"現金", u"売上高", 1000, 80000, {u"店頭売上", u"現金売上", u"売上 %c", u"小口売上"}, 10},
    {u"普通預金",
     u"売掛金",
     20000,
     900000,
     {u"%c 入金", u"売掛金回収 %c", u"%c 振込", u"入金"},
     14},
    {u"仕入高", u"買掛金", 10000, 600000, {u"%s 仕入", u"商品仕入 %s", u"%s 材料", u"仕入"}, 14},
    {u"買掛金",
     u"普通預金",
     10000,
     600000,
     {u"%s 支払", u"買掛金支払 %s", u"%s 振込", u"支払"},
     10},
    {u"給料手当",
     u"普通預金",
     180000,
     420000,
     {u"%m月分給与", u"給与 %m月", u"賞与", u"%m月分給料"},
     4},
    {u"旅費交通費", u"現金", 300, 30000, {u"電車代", u"タクシー代", u"出張旅費", u"高速代"}, 8},
    {u"通信費",
     u"普通預金",
     2000,
     40000,
     {u"電話代 %m月分", u"インターネット %m月", u"切手代", u"携帯電話"},
     4},
    {u"消耗品費", u"現金", 200, 50000, {u"事務用品", u"コピー用紙", u"トナー", u"文房具"}, 8},
    {u"水道光熱費",
     u"普通預金",
     3000,
     60000,
     {u"電気代 %m月分", u"ガス代 %m月分", u"水道代", u"電気代"},
     4},
    {u"地代家賃",
     u"普通預金",
     150000,
     150000,
     {u"%m月分家賃", u"事務所家賃 %m月", u"家賃", u"駐車場代"},
     2},
    {u"現金", u"普通預金", 10000, 300000, {u"預金引出", u"小口現金補充", u"ATM引出", u"引出"}, 4},
    {u"支払手数料",
     u"普通預金",
     110,
     3300,
     {u"振込手数料", u"%s 振込手数料", u"手数料", u"送金手数料"},
     4},
};

// The list lengths are the moduli of the draws in Describe, so a name added here also changes the
// books of existing seeds.
const char16_t* kCustomers[] = {u"青葉商店", u"さくら工業", u"山田電機",   u"東海物産",
                                u"北斗建設", u"丸三食品",   u"ひかり印刷", u"大和運輸"};
const char16_t* kSuppliers[] = {u"中央卸", u"日本紙業", u"富士資材", u"港南商会", u"西川製作所"};

// Both names are drawn even when the pattern has neither placeholder, so each call uses exactly
// two draws whatever the text.
QString Describe(const char16_t* pattern, const QDate& date, Random& rng) {
    QString d = Q(pattern);
    d.replace(u"%c"_qs, Q(kCustomers[rng.below(qint64(std::size(kCustomers)))]));
    d.replace(u"%s"_qs, Q(kSuppliers[rng.below(qint64(std::size(kSuppliers)))]));
    d.replace(u"%m"_qs, QString::number(date.month()));
    return d;
}

// Amounts of one kind of entry: most are new, the rest repeat one already used
// for the same kind.
class AmountSource {
  public:
    qint64 next(Random& rng, qint64 lo, qint64 hi) {
        // The first call has nothing to repeat and skips the draw. After that, draws of 800 to 999
        // (one in five) reuse an earlier amount. Only fresh amounts enter the history, so repeats
        // do not make an amount more likely to repeat again.
        if (!history_.empty() && rng.below(1000) >= kFreshPerMille) {
            return history_[size_t(rng.below(qint64(history_.size())))];
        }
        const qint64 yen = Fresh(rng, lo, hi);
        history_.push_back(yen);
        return yen;
    }

  private:
    static constexpr int kFreshPerMille = 800;

    // Spread evenly over the decades between lo and hi (a long tail of large
    // amounts), mostly exact yen, some to tens, a few to thousands; now and
    // then far above the usual range.
    static qint64 Fresh(Random& rng, qint64 lo, qint64 hi) {
        // One amount in 200 has its upper limit raised 10 to 99 times; the lower limit stays.
        if (rng.below(200) == 0) {
            hi *= 10 + rng.below(90);
        }
        // Finds the largest power of ten not above lo. For 20,000 to 900,000 the decades are
        // 10,000 and 100,000, each chosen half the time.
        qint64 decadeLo = 1;
        while (decadeLo * 10 <= lo) {
            decadeLo *= 10;
        }
        std::vector<qint64> decades;
        for (qint64 d = decadeLo; d <= hi; d *= 10) {
            decades.push_back(d);
        }
        const qint64 d = decades[size_t(rng.below(qint64(decades.size())))];
        // The outer decades can reach past the range, so the draw is clamped: 10,000 to 19,999 all
        // become 20,000 there. A fixed rent of 150,000 comes out exact unless hi was raised.
        qint64 yen = std::clamp(rng.between(d, d * 10 - 1), lo, hi);
        // Style 9 turns 123,456 into 123,000, and 7 or 8 turn it into 123,450. Under 10,000, style
        // 9 falls through to tens: 4,567 becomes 4,560.
        const qint64 style = rng.below(10);
        if (style == 9 && yen >= 10000) {
            yen = yen / 1000 * 1000;
        } else if (style >= 7 && yen >= 100) {
            yen = yen / 10 * 10;
        }
        return std::max<qint64>(yen, 1);
    }

    std::vector<qint64> history_;
};

}  // namespace

Book GenerateBook(const BookGeneratorOptions& options) {
    Random rng(options.seed);
    Book book;
    book.company = {options.companyName, options.closingPeriod, options.fiscalYear};
    // At least two accounts are needed: an entry takes two different ones, and the random pair
    // below draws from accountCount - 1.
    book.accounts = MakeAccounts(std::clamp(options.accounts, 2, limits::kMaxAccounts));
    SetOpeningBalances(book.accounts, rng);

    // Templates whose accounts the chart has; any pair of accounts otherwise.
    std::vector<std::pair<qsizetype, qsizetype>> pairs;
    // Runs parallel to pairs: usable[i] posts to the accounts in pairs[i], so both are always
    // extended together.
    std::vector<const Template*> usable;
    int totalWeight = 0;
    for (const Template& t : kTemplates) {
        const qsizetype d = book.findAccount(Q(t.debit));
        const qsizetype c = book.findAccount(Q(t.credit));
        if (d >= 0 && c >= 0) {
            usable.push_back(&t);
            pairs.emplace_back(d, c);
            totalWeight += t.weight;
        }
    }
    const qsizetype accountCount = qsizetype(book.accounts.size());

    std::vector<JournalEntry> journal;
    journal.reserve(size_t(options.entries));
    const bool realistic = options.amounts == AmountStyle::Realistic;
    // One history per template, found by the template's position in kTemplates, and a last one for
    // entries between arbitrary accounts.
    std::vector<AmountSource> amountSources(std::size(kTemplates) + 1);
    for (qint64 n = 0; n < options.entries; ++n) {
        // Days 0 to days - 1 after the first; the default 365 days from 1 April 2024 end on 31
        // March 2025. A count below 1 is taken as 1.
        const QDate date = options.firstDay.addDays(rng.below(std::max(1, options.days)));
        qsizetype d = 0;
        qsizetype c = 1;
        qint64 yen = 0;
        QString description;
        // About one entry in ten ignores the templates and posts between two arbitrary accounts.
        if (!usable.empty() && rng.below(10) != 0) {
            // Walks the weights until the pick falls inside one. A pick of 30 passes 18 and 10,
            // leaving 2, which is under 14: the third template.
            qint64 pick = rng.below(totalWeight);
            size_t i = 0;
            while (pick >= usable[i]->weight) {
                pick -= usable[i]->weight;
                ++i;
            }
            const Template& t = *usable[i];
            d = pairs[i].first;
            c = pairs[i].second;
            if (realistic) {
                yen = amountSources[size_t(&t - kTemplates)].next(rng, t.minYen, t.maxYen);
            } else {
                yen = rng.between(t.minYen, t.maxYen);
                // Rounds down, to tens only where the maximum is under 10,000 (the transfer fees).
                // Every template minimum is above 100, so no amount becomes zero.
                yen = t.maxYen >= 10000 ? yen / 100 * 100 : yen / 10 * 10;
            }
            description = Describe(t.descriptions[rng.below(4)], date, rng);
        } else {
            d = qsizetype(rng.below(accountCount));
            // The offset from d is 1 to accountCount - 1, so the credit account never equals the
            // debit one. With 30 accounts and d = 29, the offsets lead to 0 through 28.
            c = (d + 1 + qsizetype(rng.below(accountCount - 1))) % accountCount;
            yen = realistic ? amountSources.back().next(rng, 100, 500000)
                            : rng.between(1, 5000) * 100;
            description = QStringLiteral("振替 No.%1").arg(n + 1);
        }
        const Account& debit = book.accounts[size_t(d)];
        const QString amount = FormatAmount(Yen(yen));
        // The key ends in the first three digits of the debit code, so debits to 5211 and 5212 on
        // one day have equal keys.
        journal.push_back(JournalEntry{FormatDate(date), debit.name, amount,
                                       book.accounts[size_t(c)].name, amount, description,
                                       FormatDateKey(date) + debit.code.left(3)});
    }
    // Equal keys are common, and a stable sort keeps them in the order drawn; std::sort could
    // order them differently from one standard library to another.
    std::stable_sort(
        journal.begin(), journal.end(),
        [](const JournalEntry& a, const JournalEntry& b) { return a.priorityKey < b.priorityKey; });
    book.journal.reserve(journal.size());
    for (const JournalEntry& e : journal) {
        book.journal.push_back(e);
    }
    return book;
}
