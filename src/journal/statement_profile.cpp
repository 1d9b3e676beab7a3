/*
 * Reads and writes the text form of a statement profile and finds where a statement table holds
 * the columns the profile needs. ReadStatementProfile turns bytes into text and hands it to
 * ProfileParser, which goes line by line, remembers the section it is in and stops at the first
 * problem. ChooseStatementProfile picks a profile by its header row; LocateStatement then checks
 * encoding, delimiter and header in that order and returns either a layout or a problem. Column
 * numbers count from 1 in the text and from 0 in StatementColumns.
 */
#include "journal/statement_profile.h"

#include <QStringDecoder>

#include "book/amount_text.h"
#include "book/cp932.h"
#include "book/typed_input.h"

namespace {

constexpr char16_t kProfileSection[] = u"取込設定";
constexpr char16_t kRuleSection[] = u"規則";
// A profile is a few lines; anything far larger is no profile.
constexpr qsizetype kMaxProfileBytes = 1024 * 1024;

// UTF-8 is tried first because it is strict: Japanese text in CP932 is hardly ever valid UTF-8,
// while UTF-8 bytes could pass as wrong CP932 characters. Nullopt when neither reading works.
std::optional<QString> DecodeProfile(QByteArrayView bytes) {
    // The byte order mark is dropped, or it would stick to the first line and keep its heading
    // from being recognized.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        bytes = bytes.sliced(3);
    }
    // Stateless makes a character cut off at the end an error, rather than something held back for
    // a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (!decoder.hasError()) {
        return text;
    }
    return cp932::Decode(bytes);
}

// Column 0 is written as "1". A column that is not set gives an empty text, which
// WriteStatementProfile leaves out.
QString ColumnText(int column) {
    return column >= 0 ? QString::number(column + 1) : QString();
}

// An empty text stands for an open end of the range, and `bound` reads it back as one.
QString AmountBound(const std::optional<Currency>& value) {
    return value ? FormatPlainDecimal(*value) : QString();
}

QStringList HeaderKeys(const QStringList& names) {
    QStringList keys;
    for (const QString& name : names) {
        keys.push_back(StatementHeaderKey(name.trimmed()));
    }
    // Only trailing blanks go, so 「日付,金額,,」 equals 「日付,金額」. A blank between two names stays, as it
    // holds a column's place.
    while (!keys.isEmpty() && keys.back().isEmpty()) {
        keys.pop_back();
    }
    return keys;
}

// The row holding the profile's 見出し among the table's first rows, or -1.
int HeaderRowOf(const StatementProfile& profile, const StatementTable& table) {
    const QStringList wanted = HeaderKeys(profile.header);
    // Without this a profile with no header would match the first blank row.
    if (wanted.isEmpty()) {
        return -1;
    }
    for (size_t r = 0; r < table.rows.size() && r < 30; ++r) {
        // The whole row has to agree, in number and order of names; a row that merely contains
        // them is not the header.
        if (HeaderKeys(table.rows[r]) == wanted) {
            return int(r);
        }
    }
    return -1;
}

// Everything that is not CP932 counts as UTF-8 here, so variants of UTF-8 do not clash with each
// other.
bool SameEncoding(StatementEncoding a, StatementEncoding b) {
    const auto utf8 = [](StatementEncoding e) { return e != StatementEncoding::Cp932; };
    return utf8(a) == utf8(b);
}

// Good for one parse: the fields are not reset and the finished profile is moved out.
// ReadStatementProfile makes a new one each time.
class ProfileParser {
  public:
    StatementProfileRead parse(const QString& text) {
        const QStringList lines = text.split(u'\n');
        for (qsizetype i = 0; i < lines.size() && !failed(); ++i) {
            line_ = int(i) + 1;
            QString l = lines[i];
            if (l.endsWith(u'\r')) {
                l.chop(1);
            }
            l = l.trimmed();
            // A comment has to begin its line; a # or ; further on belongs to the value.
            if (l.isEmpty() || l.startsWith(u'#') || l.startsWith(u';')) {
                continue;
            }
            if (l.startsWith(u'[') && l.endsWith(u']')) {
                section(l.mid(1, l.size() - 2).trimmed());
                continue;
            }
            // The first = divides the line, so a value may contain more: 「正規表現 = A=B」 gives the
            // pattern "A=B". An = in first place would mean an empty key and is refused.
            const qsizetype eq = l.indexOf(u'=');
            if (eq <= 0) {
                fail(u"「キー = 値」の形ではありません。"_qs);
                break;
            }
            const QString key = l.left(eq).trimmed();
            const QString value = l.mid(eq + 1).trimmed();
            if (section_ == Section::Profile) {
                profileKey(key, value);
            } else if (section_ == Section::Rule) {
                ruleKey(key, value);
            } else {
                fail(u"[取込設定] より前に設定があります。"_qs);
            }
        }
        // The last rule has no heading after it to close it, so the end of the text does.
        if (!failed()) {
            finishRule();
        }
        if (!failed() && !seenProfile_) {
            fail0(u"[取込設定] がありません。"_qs);
        }
        if (!failed() && profile_.account.isEmpty()) {
            fail0(u"[取込設定] に 勘定科目 がありません。"_qs);
        }
        // Waits until all lines are read, because a rule may stand above [取込設定] and the account is
        // not known before then.
        for (const StatementRule& r : profile_.rules) {
            if (failed()) {
                break;
            }
            if (const QString why = CheckProfileRule(r, profile_.account); !why.isEmpty()) {
                problem_ = {r.sourceLine, why};
            }
        }
        // Without any column number the profile's columns stay unset, which tells LocateStatement
        // to find them by the header's names.
        if (!failed() && columnsGiven_) {
            const StatementColumns& c = columns_;
            // A date is required, and one amount column of any kind is enough; 出金 alone will do.
            if (c.date < 0 || (c.amount < 0 && c.out < 0 && c.in < 0)) {
                fail0(u"列を指定するときは 日付 と 金額（または 出金・入金）の列が要ります。"_qs);
            } else if (c.amount >= 0 && (c.out >= 0 || c.in >= 0)) {
                fail0(u"金額 の列と 出金・入金 の列は一緒に指定できません。"_qs);
            } else {
                profile_.columns = c;
            }
        }
        StatementProfileRead result;
        if (failed()) {
            result.problem = problem_;
        } else {
            // The account is known to be filled by now, so a profile that is read always gets a
            // name.
            if (profile_.name.isEmpty()) {
                profile_.name = profile_.account;
            }
            result.profile = std::move(profile_);
        }
        return result;
    }

  private:
    enum class Section { None, Profile, Rule };

    // The reason's text is itself the failure flag, so a problem must never be set with an empty
    // one.
    bool failed() const { return !problem_.why.isEmpty(); }
    void fail(const QString& why) {
        if (!failed()) {
            problem_ = {line_, why};
        }
    }
    void fail0(const QString& why) {
        if (!failed()) {
            problem_ = {0, why};
        }
    }

    void section(const QString& name) {
        // A heading ends the rule before it. This has to come first, as the code below overwrites
        // rule_ and the flags that finishRule reads.
        finishRule();
        if (name == QStringView(kProfileSection)) {
            if (seenProfile_) {
                fail(u"[取込設定] が二つあります。"_qs);
            }
            seenProfile_ = true;
            section_ = Section::Profile;
        } else if (name == QStringView(kRuleSection)) {
            section_ = Section::Rule;
            // Starts from a fresh rule, so nothing the previous one set carries over.
            rule_ = StatementRule{};
            rule_.sourceLine = line_;
            ruleOpen_ = true;
            conditionSeen_ = false;
        } else {
            fail(u"知らない見出し「["_qs + name + u"]」です。"_qs);
        }
    }

    // Gives the 0-based column: "3" becomes 2. On failure it returns -1, the same as a column that
    // is not set, and the recorded problem ends the parse.
    int column(const QString& value) {
        bool ok = false;
        const int n = HalfWidthNumberText(value).toInt(&ok);
        if (!ok || n < 1 || n > 1000) {
            fail(u"列の番号「"_qs + value + u"」は1からの数ではありません。"_qs);
            return -1;
        }
        columnsGiven_ = true;
        return n - 1;
    }

    // A key given twice takes the later value. An unknown key is an error, so a misspelt one does
    // not go unnoticed.
    void profileKey(const QString& key, const QString& value) {
        if (key == u"名前") {
            profile_.name = value;
        } else if (key == u"勘定科目") {
            profile_.account = value;
        } else if (key == u"文字コード") {
            if (value == u"自動" || value.isEmpty()) {
                profile_.encoding.reset();
            } else if (value.compare(u"Shift_JIS"_qs, Qt::CaseInsensitive) == 0 ||
                       value.compare(u"CP932"_qs, Qt::CaseInsensitive) == 0) {
                profile_.encoding = StatementEncoding::Cp932;
            } else if (value.compare(u"UTF-8"_qs, Qt::CaseInsensitive) == 0) {
                profile_.encoding = StatementEncoding::Utf8;
            } else {
                fail(u"文字コード「"_qs + value +
                     u"」は 自動・Shift_JIS・UTF-8 のどれでもありません。"_qs);
            }
        } else if (key == u"区切り") {
            if (value == u"自動" || value.isEmpty()) {
                // A null QChar stands for automatic, and LocateStatement then accepts either
                // delimiter.
                profile_.delimiter = QChar();
            } else if (value == u"カンマ") {
                profile_.delimiter = u',';
            } else if (value == u"タブ") {
                profile_.delimiter = u'\t';
            } else {
                fail(u"区切り「"_qs + value + u"」は 自動・カンマ・タブ のどれでもありません。"_qs);
            }
        } else if (key == u"見出し") {
            // A tab anywhere makes the tab the separator, so names pasted from a tab-separated
            // file may contain commas.
            const QChar separator = value.contains(u'\t') ? u'\t' : u',';
            profile_.header = value.split(separator);
        } else if (key == u"日付") {
            columns_.date = column(value);
        } else if (key == u"適用") {
            columns_.text = column(value);
        } else if (key == u"金額") {
            columns_.amount = column(value);
        } else if (key == u"出金") {
            columns_.out = column(value);
        } else if (key == u"入金") {
            columns_.in = column(value);
        } else if (key == u"残高") {
            columns_.balance = column(value);
        } else if (key == u"金額の正") {
            if (value == u"入金") {
                columns_.positiveIsIn = true;
            } else if (value == u"出金") {
                columns_.positiveIsIn = false;
            } else {
                fail(u"金額の正「"_qs + value + u"」は 入金 か 出金 です。"_qs);
            }
        } else {
            fail(u"[取込設定] に知らないキー「"_qs + key + u"」があります。"_qs);
        }
    }

    // Shared by the three condition keys, so that a second one is refused even when it is of
    // another kind.
    void condition(RuleMatch match, const QString& value) {
        if (conditionSeen_) {
            fail(u"一つの規則に条件（含む・始まる・正規表現）は一つです。"_qs);
        }
        conditionSeen_ = true;
        rule_.match = match;
        rule_.pattern = value;
    }

    // Nullopt has two meanings: an empty text is an open bound and no error, while an unreadable
    // amount also records a problem. Callers tell them apart by failed().
    std::optional<Currency> bound(const QString& text) {
        if (text.trimmed().isEmpty()) {
            return std::nullopt;
        }
        const std::optional<Currency> value = ParseTypedAmount(text.trimmed());
        if (!value || value->raw() < 0) {
            fail(u"金額「"_qs + text.trimmed() + u"」を読めません。"_qs);
        }
        return value;
    }

    void ruleKey(const QString& key, const QString& value) {
        if (key == u"含む") {
            condition(RuleMatch::Contains, value);
        } else if (key == u"始まる") {
            condition(RuleMatch::StartsWith, value);
        } else if (key == u"正規表現") {
            condition(RuleMatch::Regex, value);
        } else if (key == u"金額") {
            qsizetype tilde = -1;
            // Which of these similar signs a file holds depends on how it was typed and converted,
            // so each is tried in turn until one is found.
            for (const QChar c : {QChar(u'～'), QChar(u'〜'), QChar(u'~')}) {
                tilde = tilde < 0 ? value.indexOf(c) : tilde;
            }
            if (tilde < 0) {
                // A single amount is a range of one value: 「500」 matches like 「500～500」.
                rule_.minAmount = rule_.maxAmount = bound(value);
            } else {
                // Either end may be left open: 「1000～」 sets only the minimum, 「～500」 only the
                // maximum.
                rule_.minAmount = bound(value.left(tilde));
                rule_.maxAmount = bound(value.mid(tilde + 1));
            }
        } else if (key == u"向き") {
            if (value == u"入金") {
                rule_.direction = RuleDirection::In;
            } else if (value == u"出金") {
                rule_.direction = RuleDirection::Out;
            } else {
                fail(u"向き「"_qs + value + u"」は 入金 か 出金 です。"_qs);
            }
        } else if (key == u"相手科目") {
            rule_.counterAccount = value;
        } else if (key == u"適用の書き換え") {
            rule_.rewrite = value;
        } else if (key == u"税区分") {
            rule_.taxCategory = value;
        } else if (key == u"手数料") {
            rule_.fee = bound(value);
            // An empty fee passes `bound` without a problem, but a fee key needs an amount. The
            // failed() test keeps this message for that case alone.
            if (!rule_.fee && !failed()) {
                fail(u"手数料の金額がありません。"_qs);
            }
        } else if (key == u"手数料科目") {
            rule_.feeAccount = value;
        } else {
            fail(u"[規則] に知らないキー「"_qs + key + u"」があります。"_qs);
        }
    }

    // Called at every heading and once at the end of the text; ruleOpen_ makes it do nothing when
    // no rule was begun and keeps a rule from being added twice.
    void finishRule() {
        if (!ruleOpen_ || failed()) {
            return;
        }
        ruleOpen_ = false;
        if (const QString why = CheckStatementRule(rule_); !why.isEmpty()) {
            // Names the line of the rule's heading, because line_ has already moved on to the next
            // heading or the last line.
            problem_ = {rule_.sourceLine, why};
            return;
        }
        profile_.rules.push_back(rule_);
    }

    StatementProfile profile_;
    // Kept apart from profile_ until the combination has been checked at the end of parse.
    StatementColumns columns_;
    bool columnsGiven_ = false;
    bool seenProfile_ = false;
    Section section_ = Section::None;
    StatementRule rule_;
    bool ruleOpen_ = false;
    bool conditionSeen_ = false;
    int line_ = 0;
    StatementProblem problem_;
};

// A value written so that reading it back gives it again: the form has no
// quoting, so line breaks become blanks.
QString OneLine(const QString& value) {
    QString v = value;
    v.replace(u'\r', u' ');
    v.replace(u'\n', u' ');
    // Blanks at the ends go as well, since the parser trims every value it reads.
    return v.trimmed();
}

}  // namespace

StatementProfileRead ReadStatementProfile(QByteArrayView bytes) {
    StatementProfileRead result;
    // Size and content are tested before decoding, so a large or binary file picked by mistake is
    // turned away cheaply.
    if (bytes.size() > kMaxProfileBytes) {
        result.problem.why = u"取込設定のファイルが大きすぎます。"_qs;
        return result;
    }
    // Zero bytes occur in most binary files and in UTF-16 text, neither of which can be a profile.
    if (bytes.contains('\0')) {
        result.problem.why = u"取込設定は文字のファイルではありません。"_qs;
        return result;
    }
    const std::optional<QString> text = DecodeProfile(bytes);
    if (!text) {
        result.problem.why =
            u"取込設定の文字コードを読めません（Shift_JISでもUTF-8でもありません）。"_qs;
        return result;
    }
    return ProfileParser().parse(*text);
}

// Gives text that ProfileParser reads back, with headings and keys spelled exactly as it expects;
// a key renamed in one place has to be renamed in the other. The caller chooses the encoding of
// the bytes.
QString WriteStatementProfile(const StatementProfile& p) {
    QString out;
    // A key with an empty value is left out altogether, which keeps unset columns and optional
    // rule settings from being read back as errors.
    auto put = [&](const char16_t* key, const QString& value) {
        if (!value.isEmpty()) {
            out += QString::fromUtf16(key) + u" = "_qs + OneLine(value) + u'\n';
        }
    };
    out += u"[取込設定]\n"_qs;
    put(u"名前", p.name);
    put(u"勘定科目", p.account);
    put(u"文字コード", !p.encoding                               ? u"自動"_qs
                       : *p.encoding == StatementEncoding::Cp932 ? u"Shift_JIS"_qs
                                                                 : u"UTF-8"_qs);
    put(u"区切り", p.delimiter.isNull()   ? u"自動"_qs
                   : p.delimiter == u'\t' ? u"タブ"_qs
                                          : u"カンマ"_qs);
    if (!p.header.isEmpty()) {
        QStringList names;
        for (const QString& name : p.header) {
            // Commas and tabs are taken out of the names, because the parser splits the header at
            // them and would see extra columns.
            names.push_back(OneLine(name).remove(u',').remove(u'\t'));
        }
        put(u"見出し", names.join(u','));
    }
    if (p.columns) {
        const StatementColumns& c = *p.columns;
        put(u"日付", ColumnText(c.date));
        put(u"適用", ColumnText(c.text));
        put(u"金額", ColumnText(c.amount));
        // The sign has a meaning only where one column holds both directions.
        if (c.amount >= 0) {
            put(u"金額の正", c.positiveIsIn ? u"入金"_qs : u"出金"_qs);
        }
        put(u"出金", ColumnText(c.out));
        put(u"入金", ColumnText(c.in));
        put(u"残高", ColumnText(c.balance));
    }
    for (const StatementRule& r : p.rules) {
        out += u"\n[規則]\n"_qs;
        put(r.match == RuleMatch::Contains     ? u"含む"
            : r.match == RuleMatch::StartsWith ? u"始まる"
                                               : u"正規表現",
            r.pattern);
        // Always written as a range. Equal bounds come out as 「500～500」, which reads back to the
        // same two values as a single 500.
        if (r.minAmount || r.maxAmount) {
            put(u"金額", AmountBound(r.minAmount) + u'～' + AmountBound(r.maxAmount));
        }
        if (r.direction != RuleDirection::Any) {
            put(u"向き", r.direction == RuleDirection::In ? u"入金"_qs : u"出金"_qs);
        }
        put(u"相手科目", r.counterAccount);
        put(u"適用の書き換え", r.rewrite);
        put(u"税区分", r.taxCategory);
        if (r.fee) {
            put(u"手数料", FormatPlainDecimal(*r.fee));
        }
        put(u"手数料科目", r.feeAccount);
    }
    return out;
}

// A profile without a header never fits, so it is not chosen automatically.
bool ProfileFitsTable(const StatementProfile& profile, const StatementTable& table) {
    return HeaderRowOf(profile, table) >= 0;
}

// The first that fits wins, so the order of `profiles` decides between two with the same header.
// The pointer leads into that vector and lasts only as long as its elements stay where they are.
const StatementProfile* ChooseStatementProfile(const std::vector<StatementProfile>& profiles,
                                               const StatementTable& table) {
    for (const StatementProfile& p : profiles) {
        if (ProfileFitsTable(p, table)) {
            return &p;
        }
    }
    return nullptr;
}

StatementLayoutResult LocateStatement(const StatementTable& table,
                                      const StatementProfile& profile) {
    StatementLayoutResult result;
    if (profile.encoding && !SameEncoding(*profile.encoding, table.encoding)) {
        // A file in plain ASCII reads the same either way; anything else read
        // in the wrong code would give wrong texts.
        bool ascii = true;
        for (const QStringList& row : table.rows) {
            for (const QString& f : row) {
                for (const QChar c : f) {
                    ascii = ascii && c.unicode() < 0x80;
                }
            }
        }
        if (!ascii) {
            result.problem.why = u"文字コードが取込設定（%1）と違います（ファイルは%2）。"_qs.arg(
                EncodingName(*profile.encoding), EncodingName(table.encoding));
            return result;
        }
    }
    if (!profile.delimiter.isNull() && profile.delimiter != table.delimiter) {
        result.problem.why = profile.delimiter == u'\t'
                                 ? u"取込設定はタブ区切りですが、ファイルはカンマ区切りです。"_qs
                                 : u"取込設定はカンマ区切りですが、ファイルはタブ区切りです。"_qs;
        return result;
    }
    StatementLayout layout;
    if (!profile.header.isEmpty()) {
        // A header named in the profile has to be in the file, even when the columns are given by
        // number.
        layout.headerRow = HeaderRowOf(profile, table);
        if (layout.headerRow < 0) {
            result.problem.why =
                u"取込設定「"_qs + profile.name + u"」の見出しの行がファイルにありません。"_qs;
            return result;
        }
    }
    if (profile.columns) {
        // Numbers given in the profile take precedence over columns found by name; the search
        // below is then only for the header's row.
        layout.columns = *profile.columns;
        if (layout.headerRow < 0) {
            // Columns by number and no header named: the header is still the
            // row its names make one, when there is one.
            const std::optional<StatementHeader> found = FindStatementHeader(table);
            layout.headerRow = found ? found->row : -1;
        }
    } else {
        const std::optional<StatementHeader> found = FindStatementHeader(table);
        // The columns belong to the row they were found in. If the profile names row 5 and the
        // search finds row 2, the two contradict each other and the file is refused.
        if (!found || (layout.headerRow >= 0 && found->row != layout.headerRow)) {
            result.problem.why =
                u"明細の見出し（日付と金額の列）が見つかりません。取込設定で列を指定してください。"_qs;
            return result;
        }
        layout.headerRow = found->row;
        layout.columns = found->columns;
    }
    result.layout = layout;
    return result;
}

// Adds to CheckStatementRule the one test that needs the account: an entry must not have the same
// account on both sides. With an empty account that test is skipped.
QString CheckProfileRule(const StatementRule& rule, const QString& account) {
    if (QString why = CheckStatementRule(rule); !why.isEmpty()) {
        return why;
    }
    // An unset fee account is empty and so never equals a filled account.
    for (const QString& counter : {rule.counterAccount, rule.feeAccount}) {
        if (!account.isEmpty() && counter.trimmed() == account.trimmed()) {
            return (counter == rule.counterAccount ? u"規則の相手科目「"_qs
                                                   : u"規則の手数料科目「"_qs) +
                   counter + u"」は取り込む勘定科目そのものです。別の科目にしてください。"_qs;
        }
    }
    return QString();
}
