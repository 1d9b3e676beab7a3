#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "journal/statement_reader.h"
#include "journal/statement_rules.h"

// An import profile: how one bank's or card company's statements are read and
// into which account they go. It is kept in the companion file per book, and
// can also be a small text file of its own, so that an accounting office keeps
// one per bank (the form is in torivo-book(1)):
//
//   # 行頭の # はコメント
//   [取込設定]
//   名前 = 普通預金 ○○銀行
//   勘定科目 = 普通預金
//   文字コード = 自動            (自動 / Shift_JIS / UTF-8)
//   区切り = 自動                (自動 / カンマ / タブ)
//   見出し = 日付,摘要,お支払金額,お預り金額,残高
//   日付 = 1                     (列の番号、1から)
//   適用 = 2
//   出金 = 3                     (二つの列のとき)
//   入金 = 4
//   金額 = 3                     (一つの列で符号付きのとき)
//   金額の正 = 入金              (入金 / 出金: 正の数がどちらか)
//   残高 = 5
//
//   [規則]                       (一つの規則ごとに一つ。上から順に、最初に合うもの)
//   含む = ﾃﾞﾝｷ                  (含む / 始まる / 正規表現 のどれか一つ)
//   金額 = 1000～50000           (任意: 金額の大きさの範囲、片方は省略可)
//   向き = 出金                  (任意: 入金 / 出金)
//   相手科目 = 水道光熱費
//   適用の書き換え = 電気代       (任意)
//   税区分 = 課対仕入10%         (任意: コードか名前)
//   手数料 = 440                 (任意: 金額に含まれる手数料。行は振替伝票になる)
//   手数料科目 = 支払手数料       (手数料があるとき)
//
// Without 見出し the header is found by its names; without column numbers the
// columns are those the header's names say.

struct StatementProfile {
    QString name;
    QString account;  // the account the statement is of (普通預金, 未払金 …)
    std::optional<StatementEncoding> encoding;  // nullopt: found out
    QChar delimiter;                            // null: found out
    QStringList header;                         // empty: found by the names
    std::optional<StatementColumns> columns;    // nullopt: by the header's names
    std::vector<StatementRule> rules;
};

struct StatementProfileRead {
    std::optional<StatementProfile> profile;
    StatementProblem problem;  // line of the profile file and why
};

// The profile in its text form (UTF-8 or code page 932, found out as for a
// statement). Every key that is not understood, a column number that is no
// number, a rule without a condition or an account is refused with its line.
StatementProfileRead ReadStatementProfile(QByteArrayView bytes);
// The text form (UTF-8), which ReadStatementProfile reads back as it was.
QString WriteStatementProfile(const StatementProfile& profile);

// Why `rule` cannot stand in a profile importing into `account`: what
// CheckStatementRule says, or a counter account that is `account` itself
// (every line it fits would be an entry of the account against itself).
QString CheckProfileRule(const StatementRule& rule, const QString& account);

// Where the statement's lines stand in a table read by a profile.
struct StatementLayout {
    int headerRow = -1;
    StatementColumns columns;
};
struct StatementLayoutResult {
    std::optional<StatementLayout> layout;
    StatementProblem problem;
};
// The profile's header row in the table (its 見出し, else the names), the
// columns it gives, and its encoding and delimiter against the file's.
StatementLayoutResult LocateStatement(const StatementTable& table, const StatementProfile& profile);

// Whether the table holds the profile's header among its first rows.
bool ProfileFitsTable(const StatementProfile& profile, const StatementTable& table);
// The first profile whose 見出し is the table's header, or nullptr.
const StatementProfile* ChooseStatementProfile(const std::vector<StatementProfile>& profiles,
                                               const StatementTable& table);
