// A statement set against a small book: proposals from rules and from the
// book's own entries, lines already in the book, and the entries an import
// writes.
#include "journal/statement_match.h"

#include <gtest/gtest.h>

#include "book/amount_text.h"
#include "book/app_state.h"
#include "journal/entry_insert.h"
#include "journal/voucher_posting.h"
#include "ledger/import_balance.h"
#include "ledger/ledger_test_support.h"

namespace {

using ledger_test::BookBuilder;

Currency Yen(qint64 units) {
    return *Currency::FromUnits(units);
}

Book SmallBook() {
    BookBuilder b;
    b.account(u"現金"_qs, u"資産"_qs, u"流動資産"_qs, QString(), 0, u"111"_qs)
        .account(u"普通預金"_qs, u"資産"_qs, u"流動資産"_qs, QString(), 500000, u"112"_qs)
        .account(u"売掛金"_qs, u"資産"_qs, u"流動資産"_qs, QString(), 0, u"113"_qs)
        .account(u"売上高"_qs, u"収益"_qs, u"売上高"_qs, QString(), 0, u"811"_qs)
        .account(u"水道光熱費"_qs, u"費用"_qs, u"販売費及び一般管理費"_qs, QString(), 0, u"750"_qs)
        .account(u"地代家賃"_qs, u"費用"_qs, u"販売費及び一般管理費"_qs, QString(), 0, u"751"_qs)
        .account(u"支払手数料"_qs, u"費用"_qs, u"販売費及び一般管理費"_qs, QString(), 0, u"760"_qs);
    b.book.company = CompanyInfo{u"テスト商店"_qs, u"3月期末"_qs, u"2025年度"_qs};
    b.entry(u"2025/02/27"_qs, u"地代家賃"_qs, u"80,000"_qs, u"普通預金"_qs, u"ﾔﾁﾝ 2ｶﾞﾂﾌﾞﾝ"_qs)
        .entry(u"2025/03/10"_qs, u"水道光熱費"_qs, u"7,900"_qs, u"普通預金"_qs, u"ﾃﾞﾝｷﾀﾞｲ"_qs)
        // The latest entry of a 適用 decides: the power bill moved accounts.
        .entry(u"2025/03/11"_qs, u"支払手数料"_qs, u"7,900"_qs, u"普通預金"_qs, u"ﾃﾞﾝｷﾀﾞｲ"_qs)
        // The same text on the other side says nothing about a payment.
        .entry(u"2025/03/12"_qs, u"普通預金"_qs, u"500"_qs, u"現金"_qs, u"ｼﾖｳｶｲ ﾃﾞﾝｷﾀﾞｲ"_qs)
        .entry(u"2025/03/20"_qs, u"普通預金"_qs, u"50,000"_qs, u"売掛金"_qs, u"ﾌﾘｺﾐ ｶ)ｻｸﾗﾔ"_qs)
        // Already booked by hand: two equal fees of one day, and one rent.
        .entry(u"2025/04/01"_qs, u"支払手数料"_qs, u"440"_qs, u"普通預金"_qs, u"手数料"_qs)
        .entry(u"2025/04/01"_qs, u"支払手数料"_qs, u"440"_qs, u"普通預金"_qs, u"手数料"_qs)
        .entry(u"2025/04/01"_qs, u"地代家賃"_qs, u"80,000"_qs, u"普通預金"_qs, u"家賃"_qs)
        // Another account's equal amount on the day is no match.
        .entry(u"2025/04/02"_qs, u"支払手数料"_qs, u"440"_qs, u"現金"_qs, u"手数料"_qs);
    return b.book;
}

StatementLine Line(int fileLine, QDate date, const char16_t* text, qint64 amount,
                   std::optional<qint64> balance = std::nullopt) {
    StatementLine l;
    l.line = fileLine;
    l.date = date;
    l.text = QString::fromUtf16(text);
    l.amount = Yen(amount);
    if (balance) {
        l.balance = Yen(*balance);
    }
    return l;
}

StatementProfile Profile() {
    StatementProfile p;
    p.name = u"普通預金 テスト銀行"_qs;
    p.account = u"普通預金"_qs;
    StatementRule fee;
    fee.pattern = u"ﾃｽｳﾘｮｳ"_qs;
    fee.counterAccount = u"支払手数料"_qs;
    fee.rewrite = u"振込手数料"_qs;
    fee.taxCategory = u"課対仕入10%"_qs;
    p.rules.push_back(fee);
    return p;
}

TEST(StatementMatch, ProposesByRuleThenFromTheBooksOwnEntries) {
    const Book book = SmallBook();
    const QDate d(2025, 4, 10);
    const std::vector<StatementLine> lines{
        Line(2, d, u"ﾃﾞﾝｷﾀﾞｲ", -8250),           // learnt: the latest entry's account
        Line(3, d, u"ﾔﾁﾝ 4ｶﾞﾂﾌﾞﾝ", -80000),      // learnt without its figures
        Line(4, d, u"ﾌﾘｺﾐ ｶ)ｻｸﾗﾔ ﾎﾝﾃﾝ", 30000),  // learnt by its longest common start
        Line(5, d, u"ｼﾖｳｶｲ ﾃﾞﾝｷﾀﾞｲ", -500),      // known on the other side only
        Line(6, d, u"振込ﾃｽｳﾘｮｳ", -440),         // a rule before any learning
        Line(7, d, u"ﾌｼﾝﾅ ﾋｷｵﾄｼ", -1200),        // nothing knows it
    };
    const ImportPreview preview = BuildImportPreview(book, Profile(), lines);
    struct Expected {
        const char16_t* account;
        ProposalSource source;
        ImportState state;
        const char16_t* description;
    };
    const Expected expected[] = {
        {u"支払手数料", ProposalSource::Learned, ImportState::New, u"ﾃﾞﾝｷﾀﾞｲ"},
        {u"地代家賃", ProposalSource::Learned, ImportState::New, u"ﾔﾁﾝ 4ｶﾞﾂﾌﾞﾝ"},
        {u"売掛金", ProposalSource::Learned, ImportState::New, u"ﾌﾘｺﾐ ｶ)ｻｸﾗﾔ ﾎﾝﾃﾝ"},
        {u"", ProposalSource::None, ImportState::NeedsReview, u"ｼﾖｳｶｲ ﾃﾞﾝｷﾀﾞｲ"},
        {u"支払手数料", ProposalSource::Rule, ImportState::New, u"振込手数料"},
        {u"", ProposalSource::None, ImportState::NeedsReview, u"ﾌｼﾝﾅ ﾋｷｵﾄｼ"},
    };
    ASSERT_EQ(preview.lines.size(), std::size(expected));
    for (size_t i = 0; i < preview.lines.size(); ++i) {
        SCOPED_TRACE(i);
        const ImportLine& got = preview.lines[i];
        EXPECT_EQ(got.counterAccount, QString::fromUtf16(expected[i].account));
        EXPECT_EQ(got.source, expected[i].source);
        EXPECT_EQ(got.state, expected[i].state);
        EXPECT_EQ(got.description, QString::fromUtf16(expected[i].description));
        EXPECT_EQ(got.ticked, got.state == ImportState::New);
    }
    EXPECT_EQ(preview.lines[4].taxCategory, u"課対仕入10%");
    EXPECT_EQ(preview.lines[4].rule, 0);
}

// Each booked entry answers for one line: of three equal fees on a day the
// book holds two, so the third is new; an equal amount on the day in another
// account, or on the other side, is no match.
TEST(StatementMatch, LinesAlreadyBookedAreMatchedOnceEach) {
    const Book book = SmallBook();
    const QDate d(2025, 4, 1);
    const std::vector<StatementLine> lines{
        Line(2, d, u"振込ﾃｽｳﾘｮｳ", -440),
        Line(3, d, u"振込ﾃｽｳﾘｮｳ", -440),
        Line(4, d, u"振込ﾃｽｳﾘｮｳ", -440),
        Line(5, d, u"ｹﾝｷﾝ", 440),                         // in, not out
        Line(6, QDate(2025, 4, 2), u"振込ﾃｽｳﾘｮｳ", -440),  // 現金's fee that day
        Line(7, d, u"ﾔﾁﾝ", -80000),
    };
    const ImportPreview preview = BuildImportPreview(book, Profile(), lines);
    const ImportState expected[] = {ImportState::Registered, ImportState::Registered,
                                    ImportState::New,        ImportState::NeedsReview,
                                    ImportState::New,        ImportState::Registered};
    ASSERT_EQ(preview.lines.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(preview.lines[i].state, expected[i]);
        EXPECT_EQ(preview.lines[i].ticked, expected[i] == ImportState::New);
    }
    EXPECT_EQ(ImportStateName(ImportState::Registered), u"登録済み");
    EXPECT_EQ(ImportStateName(ImportState::NeedsReview), u"要確認");
}

// The entries an import writes are those the entry panel would write, at the
// places it would put them: the same journal as adding them one by one.
TEST(StatementMatch, ImportedEntriesAreWhatAddingThemOneByOneGives) {
    const Book book = SmallBook();
    std::vector<StatementLine> lines{
        Line(2, QDate(2025, 4, 30), u"ﾃﾞﾝｷﾀﾞｲ", -8250),
        Line(3, QDate(2025, 3, 10), u"ﾃﾞﾝｷﾀﾞｲ", -7900),  // booked: left out
        Line(4, QDate(2025, 4, 1), u"振込ﾃｽｳﾘｮｳ", -440),
        Line(5, QDate(2025, 4, 1), u"振込ﾃｽｳﾘｮｳ", -440),
        Line(6, QDate(2025, 4, 1), u"振込ﾃｽｳﾘｮｳ", -440),
        Line(7, QDate(2025, 1, 5), u"ﾌﾘｺﾐ ｶ)ｻｸﾗﾔ", 12000),
        // Longer than the field and with a character the book cannot hold.
        Line(8, QDate(2025, 4, 2), u"ﾃﾞﾝｷﾀﾞｲ 😀 とても長い適用の文字がここに続いています", -1),
    };
    ImportPreview preview = BuildImportPreview(book, Profile(), lines);
    preview.lines[5].ticked = false;  // the user unticked one
    const ImportEntries entries = MakeImportEntries(book, preview);
    ASSERT_TRUE(entries.refused.empty());
    ASSERT_EQ(entries.entries.size(), 3u);

    Book one = book;
    AppState state;
    for (const size_t i : entries.lineIndex) {
        const EntryTexts t = ImportEntryTexts(preview.account, preview.lines[i]);
        InsertEntryRow(one, state, 0, t, ValidateEntry(one, t));
    }
    Book all = book;
    const std::vector<qsizetype> at = InsertImportedEntries(all, entries.entries);
    EXPECT_EQ(std::vector<JournalEntry>(all.journal), std::vector<JournalEntry>(one.journal));
    for (size_t k = 0; k < at.size(); ++k) {
        EXPECT_EQ(all.journal.entry(at[k]), entries.entries[k]);
    }
    const JournalEntry last = entries.entries.back();
    EXPECT_EQ(last.date, u"2025/04/02");
    EXPECT_EQ(last.debitAccount, u"支払手数料");
    EXPECT_EQ(last.creditAccount, u"普通預金");
    EXPECT_EQ(last.debitAmount, u"1");
    EXPECT_EQ(last.description, u"ﾃﾞﾝｷﾀﾞｲ  とても長い適用の文字");
    EXPECT_EQ(last.priorityKey, u"20250402760");

    // A fraction is written with its places, never rounded away.
    ImportLine cents = preview.lines[0];
    cents.line.amount = -*ParseAmount(u"1234.56");
    const EntryTexts t = ImportEntryTexts(preview.account, cents);
    EXPECT_EQ(t.debitAmount, u"1234.56");
    EXPECT_EQ(t.creditAmount, u"1234.56");
    EXPECT_TRUE(ValidateEntry(book, t).ok);
}

// A line of 0 is left unticked with its reason, and ticking it by hand
// still writes nothing for it.
TEST(StatementMatch, ALineOfZeroIsNeverAnEntry) {
    const Book book = SmallBook();
    ImportPreview preview = BuildImportPreview(book, Profile(),
                                               {Line(2, QDate(2025, 4, 3), u"振込ﾃｽｳﾘｮｳ", 0),
                                                Line(3, QDate(2025, 4, 3), u"振込ﾃｽｳﾘｮｳ", -440)});
    ASSERT_EQ(preview.lines.size(), 2u);
    EXPECT_EQ(preview.lines[0].state, ImportState::NeedsReview);
    EXPECT_FALSE(preview.lines[0].ticked);
    EXPECT_EQ(preview.lines[0].refusal, u"金額が0なので取り込みません。");
    EXPECT_TRUE(preview.lines[1].refusal.isEmpty());
    preview.lines[0].ticked = true;
    const ImportEntries entries = MakeImportEntries(book, preview);
    ASSERT_EQ(entries.entries.size(), 1u);
    EXPECT_EQ(entries.entries[0].debitAmount, u"440");
    ASSERT_EQ(entries.refused.size(), 1u);
    EXPECT_EQ(entries.refused[0].lineIndex, 0u);
}

// A rule with a fee inside makes the line a voucher: paid out, the counter
// account takes the amount less the fee; paid in, the payer kept the fee. Once
// posted, the voucher's rows answer for the line as one.
TEST(StatementMatch, AFeeInsideALineMakesItAVoucher) {
    Book book = SmallBook();
    StatementProfile profile = Profile();
    StatementRule rent;
    rent.pattern = u"ﾔﾁﾝ"_qs;
    rent.counterAccount = u"地代家賃"_qs;
    rent.fee = Yen(440);
    rent.feeAccount = u"支払手数料"_qs;
    profile.rules.insert(profile.rules.begin(), rent);
    StatementRule paid = rent;
    paid.pattern = u"ｻｸﾗﾔ"_qs;
    paid.counterAccount = u"売掛金"_qs;
    profile.rules.insert(profile.rules.begin(), paid);
    const std::vector<StatementLine> lines{
        Line(2, QDate(2025, 4, 25), u"ﾔﾁﾝ 4ｶﾞﾂﾌﾞﾝ", -80440),
        Line(3, QDate(2025, 4, 26), u"ﾌﾘｺﾐ ｶ)ｻｸﾗﾔ", 99560),
        Line(4, QDate(2025, 4, 27), u"ﾔﾁﾝ ﾃｽｳﾘｮｳ", -440),  // the fee alone: no rest to split
    };
    const ImportPreview preview = BuildImportPreview(book, profile, lines);
    const ImportEntries made = MakeImportEntries(book, preview);
    EXPECT_TRUE(made.entries.empty());
    ASSERT_EQ(made.refused.size(), 1u);
    EXPECT_EQ(made.refused[0].lineIndex, 2u);
    EXPECT_EQ(made.refused[0].messages,
              u"手数料 440 が金額 440 より小さくないので、分けられません。");
    ASSERT_EQ(made.vouchers.size(), 2u);
    const auto lineText = [](const VoucherLine& l) {
        return QStringList{l.debitAccount, l.debitAmount, l.creditAccount, l.creditAmount,
                           l.description}
            .join(u'|');
    };
    const Voucher& rentVoucher = made.vouchers[0].voucher;
    EXPECT_EQ(rentVoucher.date, u"2025/04/25");
    ASSERT_EQ(rentVoucher.lines.size(), 2u);
    EXPECT_EQ(lineText(rentVoucher.lines[0]), u"地代家賃|80,000|普通預金|80,440|ﾔﾁﾝ 4ｶﾞﾂﾌﾞﾝ");
    EXPECT_EQ(lineText(rentVoucher.lines[1]), u"支払手数料|440|||ﾔﾁﾝ 4ｶﾞﾂﾌﾞﾝ 手数料");
    const Voucher& paidVoucher = made.vouchers[1].voucher;
    ASSERT_EQ(paidVoucher.lines.size(), 2u);
    EXPECT_EQ(lineText(paidVoucher.lines[0]), u"普通預金|99,560|売掛金|100,000|ﾌﾘｺﾐ ｶ)ｻｸﾗﾔ");
    EXPECT_EQ(lineText(paidVoucher.lines[1]), u"支払手数料|440|||ﾌﾘｺﾐ ｶ)ｻｸﾗﾔ 手数料");

    VoucherRegistry registry;
    for (size_t i = 0; i < book.journal.size(); ++i) {
        book.journal.setVoucher(qsizetype(i), registry.addRow(registry.takeNumber()));
    }
    for (const ImportEntries::Split& split : made.vouchers) {
        EXPECT_EQ(
            PostVoucher(book, registry, 0, split.voucher, split.check, DirectEdits(book)).rowCount,
            2);
    }
    const ImportPreview again = BuildImportPreview(book, profile, lines);
    EXPECT_EQ(again.lines[0].state, ImportState::Registered);
    EXPECT_EQ(again.lines[1].state, ImportState::Registered);
    EXPECT_EQ(again.lines[2].state, ImportState::New);
}

TEST(StatementMatch, TheBalanceAfterTheImportIsSetAgainstTheStatements) {
    Book book = SmallBook();
    // 500,000 - 80,000 - 7,900 - 7,900 + 500 + 50,000 - 440 - 440 - 80,000 = 373,820
    const std::vector<StatementLine> lines{
        Line(2, QDate(2025, 4, 1), u"振込ﾃｽｳﾘｮｳ", -440, 374260),
        Line(3, QDate(2025, 4, 1), u"振込ﾃｽｳﾘｮｳ", -440, 373820),
        Line(4, QDate(2025, 4, 5), u"ﾌﾘｺﾐ ｶ)ｻｸﾗﾔ", 6180, 380000),
    };
    for (const bool newestFirst : {false, true}) {
        SCOPED_TRACE(newestFirst);
        std::vector<StatementLine> ordered = lines;
        if (newestFirst) {
            std::reverse(ordered.begin(), ordered.end());
        }
        const ImportPreview preview = BuildImportPreview(book, Profile(), ordered);
        EXPECT_EQ(preview.lastBalance, Yen(380000));
        EXPECT_EQ(preview.lastBalanceDate, QDate(2025, 4, 5));
        Book after = book;
        InsertImportedEntries(after, MakeImportEntries(after, preview).entries);
        const ImportBalanceCheck check = CheckImportBalance(
            after, preview.account, preview.lastBalance, preview.lastBalanceDate);
        ASSERT_TRUE(check.available);
        EXPECT_TRUE(check.matches()) << check.message().toStdString();
        EXPECT_EQ(check.message(), u"残高は明細と一致します（2025/04/05 380,000）。");
    }
    // A line the statement has and the import leaves out shows as the difference.
    std::vector<StatementLine> short_ = lines;
    short_[2].text = u"ﾌｼﾝﾅ ﾆｭｳｷﾝ"_qs;
    const ImportPreview preview = BuildImportPreview(book, Profile(), short_);
    InsertImportedEntries(book, MakeImportEntries(book, preview).entries);
    const ImportBalanceCheck check =
        CheckImportBalance(book, preview.account, preview.lastBalance, preview.lastBalanceDate);
    EXPECT_EQ(check.difference, Yen(-6180));
    EXPECT_EQ(check.message(),
              u"残高が明細と合いません（2025/04/05 帳簿 373,820、明細 380,000、差額 -6,180）。");
}

}  // namespace

namespace {

TEST(StatementMatch, TextTheBookCannotHoldIsLeftOutNeverReplaced) {
    ImportLine item;
    item.line = Line(2, QDate(2025, 4, 5), u"x", -3980);
    item.counterAccount = u"水道光熱費"_qs;
    item.description = u"ｶﾌｪ😀 𠮷野家\r\nﾃﾝﾎﾟ"_qs;
    bool changed = false;
    const EntryTexts texts = ImportEntryTexts(u"普通預金"_qs, item, &changed);
    EXPECT_EQ(texts.description, u"ｶﾌｪ 野家 ﾃﾝﾎﾟ"_qs);
    EXPECT_TRUE(changed);
    EXPECT_FALSE(texts.description.contains(u'?'));
}

}  // namespace
