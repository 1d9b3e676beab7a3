#include "journal/statement_rules.h"

#include "book/typed_input.h"
#include "journal/description_dictionary.h"

namespace {

// A regular expression may not run away on a crafted 適用: the engine stops a
// match after this many steps, and the text it looks at is cut to a length no
// statement field reaches.
constexpr char16_t kMatchLimit[] = u"(*LIMIT_MATCH=200000)";
constexpr qsizetype kMaxMatchedText = 1000;

QRegularExpression Compile(const QString& pattern) {
    return QRegularExpression(
        QString::fromUtf16(kMatchLimit) + pattern,
        QRegularExpression::UseUnicodePropertiesOption | QRegularExpression::CaseInsensitiveOption);
}

bool AmountFits(const StatementRule& rule, Currency amount) {
    const Currency size = amount.raw() < 0 ? -amount : amount;
    if (rule.minAmount && size < *rule.minAmount) {
        return false;
    }
    if (rule.maxAmount && *rule.maxAmount < size) {
        return false;
    }
    switch (rule.direction) {
        case RuleDirection::Any:
            return true;
        case RuleDirection::In:
            return amount.raw() >= 0;
        case RuleDirection::Out:
            return amount.raw() < 0;
    }
    return true;
}

}  // namespace

QString FoldStatementText(const QString& text) {
    QString folded = FoldForMatching(text);
    folded.remove(u' ');
    folded.remove(u'\u3000');
    // Hiragana as katakana: banks write payees in half-width katakana, a rule
    // may be typed in either.
    for (QChar& c : folded) {
        if (c.unicode() >= 0x3041 && c.unicode() <= 0x3096) {
            c = QChar(char16_t(c.unicode() + 0x60));
        }
    }
    return folded;
}

QString CheckStatementRule(const StatementRule& rule) {
    if (rule.pattern.trimmed().isEmpty()) {
        return u"規則の条件（含む・始まる・正規表現）の文字がありません。"_qs;
    }
    if (rule.pattern.size() > kMaxRulePatternLength) {
        return u"規則の条件が長すぎます（%1文字まで）。"_qs.arg(kMaxRulePatternLength);
    }
    if (rule.match == RuleMatch::Regex) {
        const QRegularExpression expression = Compile(rule.pattern);
        if (!expression.isValid()) {
            return u"正規表現「"_qs + rule.pattern + u"」が正しくありません（"_qs +
                   expression.errorString() + u"）。"_qs;
        }
    }
    if (rule.minAmount && rule.maxAmount && *rule.maxAmount < *rule.minAmount) {
        return u"規則の金額の範囲が逆です（下限が上限より大きい）。"_qs;
    }
    if (rule.counterAccount.isEmpty()) {
        return u"規則の相手科目がありません。"_qs;
    }
    if (rule.fee && (rule.fee->raw() <= 0 || rule.feeAccount.isEmpty())) {
        return rule.fee->raw() <= 0 ? u"規則の手数料は0より大きい金額です。"_qs
                                    : u"規則に手数料があって手数料科目がありません。"_qs;
    }
    if (!rule.fee && !rule.feeAccount.isEmpty()) {
        return u"規則に手数料科目があって手数料がありません。"_qs;
    }
    return QString();
}

StatementRuleSet::StatementRuleSet(const std::vector<StatementRule>& rules) {
    compiled_.reserve(rules.size());
    for (const StatementRule& rule : rules) {
        Compiled c{rule, FoldStatementText(rule.pattern), {}, CheckStatementRule(rule).isEmpty()};
        if (c.usable && rule.match == RuleMatch::Regex) {
            c.expression = Compile(rule.pattern);
            c.expression.optimize();
        }
        compiled_.push_back(std::move(c));
    }
}

int StatementRuleSet::firstMatch(const StatementLine& line) const {
    return firstMatch(line.text, FoldStatementText(line.text), line.amount);
}

int StatementRuleSet::firstMatch(const QString& text, const QString& folded,
                                 Currency amount) const {
    for (size_t i = 0; i < compiled_.size(); ++i) {
        const Compiled& c = compiled_[i];
        if (!c.usable || !AmountFits(c.rule, amount)) {
            continue;
        }
        bool fits = false;
        switch (c.rule.match) {
            case RuleMatch::Contains:
                fits = folded.contains(c.folded);
                break;
            case RuleMatch::StartsWith:
                fits = folded.startsWith(c.folded);
                break;
            case RuleMatch::Regex:
                // The text as the statement writes it, and as folded: a pattern
                // written in full-width kana finds the bank's half-width.
                fits = c.expression.match(QStringView(text).left(kMaxMatchedText)).hasMatch() ||
                       c.expression.match(QStringView(folded).left(kMaxMatchedText)).hasMatch();
                break;
        }
        if (fits) {
            return int(i);
        }
    }
    return -1;
}
