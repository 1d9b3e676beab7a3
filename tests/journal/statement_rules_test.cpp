#include "journal/statement_rules.h"

#include <gtest/gtest.h>

namespace {

Currency Yen(qint64 units) {
    return *Currency::FromUnits(units);
}

StatementLine Line(const char16_t* text, qint64 amount) {
    StatementLine l;
    l.date = QDate(2025, 4, 1);
    l.text = QString::fromUtf16(text);
    l.amount = Yen(amount);
    return l;
}

StatementRule Rule(RuleMatch match, const char16_t* pattern, const char16_t* account) {
    StatementRule r;
    r.match = match;
    r.pattern = QString::fromUtf16(pattern);
    r.counterAccount = QString::fromUtf16(account);
    return r;
}

TEST(StatementRules, TheFirstRuleThatFitsWins) {
    std::vector<StatementRule> rules;
    // A small fee inside the bank's texts goes to fees, whatever else it says.
    rules.push_back(Rule(RuleMatch::Contains, u"ﾃｽｳﾘｮｳ", u"支払手数料"));
    rules.back().maxAmount = Yen(880);
    // Power: only what was paid out, within a range.
    rules.push_back(Rule(RuleMatch::Contains, u"でんき", u"水道光熱費"));
    rules.back().direction = RuleDirection::Out;
    rules.back().minAmount = Yen(1000);
    rules.back().maxAmount = Yen(50000);
    rules.push_back(Rule(RuleMatch::StartsWith, u"振込", u"売掛金"));
    rules.push_back(Rule(RuleMatch::Regex, u"^ATM.*\\d{4}$", u"現金"));
    rules.push_back(Rule(RuleMatch::Contains, u"", u"雑費"));  // unusable: never fits
    const StatementRuleSet set(rules);
    struct Case {
        const char16_t* text;
        qint64 amount;
        int rule;
    };
    const Case cases[] = {
        {u"振込ﾃｽｳﾘｮｳ", -440, 0},     // the fee rule comes before 振込
        {u"振込ﾃｽｳﾘｮｳ", -1100, 2},    // too large for a fee: the next that fits
        {u"ﾃﾞﾝｷﾀﾞｲ 4ｶﾞﾂ", -8250, 1},  // half-width katakana against a hiragana rule
        {u"デンキダイ", 8250, -1},    // money in: not the power bill
        {u"ﾃﾞﾝｷﾀﾞｲ", -999, -1},       // below the range
        {u"ﾃﾞﾝｷﾀﾞｲ", -50000, 1},      // the range includes its ends
        {u"ﾌﾘｺﾐ", 120000, -1},        // 振込 written in kana is another text
        {u"　振込 ｻｸﾗﾔ", 120000, 2},  // blanks are no part of a start
        {u"ATM 0123", -10000, 3},
        {u"ATM 012", -10000, -1},
        {u"ＡＴＭ ０１２３", -10000, 3},  // the regular expression sees the folded text too
        {u"", 100, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        EXPECT_EQ(set.firstMatch(Line(c.text, c.amount)), c.rule);
    }
}

TEST(StatementRules, RefusesRulesThatCannotBeUsed) {
    StatementRule ok = Rule(RuleMatch::Regex, u"^振込", u"売掛金");
    EXPECT_EQ(CheckStatementRule(ok), QString());
    StatementRule broken = Rule(RuleMatch::Regex, u"[振込", u"売掛金");
    EXPECT_TRUE(CheckStatementRule(broken).startsWith(u"正規表現「[振込」が正しくありません"));
    StatementRule longOne = Rule(RuleMatch::Contains, u"a", u"売掛金");
    longOne.pattern = QString(kMaxRulePatternLength + 1, u'a');
    EXPECT_EQ(CheckStatementRule(longOne), u"規則の条件が長すぎます（200文字まで）。");
    StatementRule noAccount = Rule(RuleMatch::Contains, u"a", u"");
    EXPECT_EQ(CheckStatementRule(noAccount), u"規則の相手科目がありません。");
}

// A pattern that backtracks without end on a crafted text gives up instead
// of holding the import: the engine's step limit, not the clock, stops it.
TEST(StatementRules, ARunawayExpressionStopsWithoutAMatch) {
    const std::vector<StatementRule> rules{Rule(RuleMatch::Regex, u"^(a|a)*$", u"雑費")};
    const StatementRuleSet set(rules);
    const QString crafted = QString(60, u'a') + u'!';
    StatementLine line = Line(u"", -1);
    line.text = crafted;
    EXPECT_EQ(set.firstMatch(line), -1);  // unbounded, this would take hours
    line.text = QString(60, u'a');
    EXPECT_EQ(set.firstMatch(line), 0);
}

}  // namespace
