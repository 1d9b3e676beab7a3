#pragma once

#include <QRegularExpression>
#include <QString>
#include <optional>
#include <vector>

#include "book/currency.h"
#include "journal/statement_reader.h"

// The rules of an import profile: which statement lines go to which counter
// account. A rule looks at the line's 適用 (contains, starts with, or a plain
// regular expression), optionally at the size of its amount and whether money
// came in or went out; the first rule that fits a line decides it. A rule's
// texts are only ever compared: none becomes a formula, a command or a path.

enum class RuleMatch { Contains, StartsWith, Regex };
enum class RuleDirection { Any, In, Out };

struct StatementRule {
    RuleMatch match = RuleMatch::Contains;
    QString pattern;
    // The amount's size (never its sign) from minAmount to maxAmount, both
    // included; either end may be open.
    std::optional<Currency> minAmount;
    std::optional<Currency> maxAmount;
    RuleDirection direction = RuleDirection::Any;
    QString counterAccount;
    QString rewrite;      // the 適用 written instead of the statement's; empty: keep it
    QString taxCategory;  // a 税区分's code or name as written; checked where the table is known
    // A fee inside the line (a transfer paid with its 振込手数料): the line
    // becomes a voucher, the counter account for the amount less the fee (or,
    // money in, the amount and the fee the payer kept) and feeAccount for the fee.
    std::optional<Currency> fee;
    QString feeAccount;
    int sourceLine = 0;  // where the rule stands in its profile file (0: not from a file)
};

// Patterns longer than this are refused: a rule names a payee, not a text.
constexpr int kMaxRulePatternLength = 200;

// Why the rule cannot be used (an empty pattern, an overlong one, a regular
// expression that does not compile, a range whose ends are reversed), or an
// empty text when it can.
QString CheckStatementRule(const StatementRule& rule);

// Rules made ready for matching many lines: texts folded and expressions
// compiled once.
class StatementRuleSet {
  public:
    // Rules CheckStatementRule refuses never match.
    explicit StatementRuleSet(const std::vector<StatementRule>& rules);
    // The index of the first rule that fits the line, or -1.
    int firstMatch(const StatementLine& line) const;
    // The same for a 適用 already folded by FoldStatementText.
    int firstMatch(const QString& text, const QString& folded, Currency amount) const;

  private:
    struct Compiled {
        StatementRule rule;
        QString folded;  // the pattern folded, for contains and starts with
        QRegularExpression expression;
        bool usable;
    };
    std::vector<Compiled> compiled_;
};

// A 適用 as rules and learning compare it: width and case folded (ﾃﾞﾝｷ and
// デンキ, ＡＴＭ and atm are one text), hiragana as katakana (でんき too),
// blanks left out.
QString FoldStatementText(const QString& text);
