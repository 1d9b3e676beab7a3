#include "journal/voucher_file.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>

#include "journal/statement_reader.h"

namespace {
enum Column {
    Name,
    Date,
    DebitAccount,
    DebitAmount,
    CreditAccount,
    CreditAmount,
    Description,
    Closing,
    kColumns
};

int ColumnOf(const QString& header) {
    static const std::map<QString, int> names = {
        {QStringLiteral("伝票"), Name},
        {QStringLiteral("日付"), Date},
        {QStringLiteral("借方科目"), DebitAccount},
        {QStringLiteral("借方"), DebitAccount},
        {QStringLiteral("借方金額"), DebitAmount},
        {QStringLiteral("貸方科目"), CreditAccount},
        {QStringLiteral("貸方"), CreditAccount},
        {QStringLiteral("貸方金額"), CreditAmount},
        {QStringLiteral("適用"), Description},
        {QStringLiteral("摘要"), Description},
        {QStringLiteral("決算整理"), Closing},
    };
    const auto it = names.find(header.trimmed());
    return it == names.end() ? -1 : it->second;
}

QString AtLine(int line, const QString& why) {
    return QString::number(line) + QStringLiteral("行目: ") + why;
}

// A 決算整理 cell: empty says nothing, else yes or no in the forms people write.
std::optional<bool> ClosingValue(const QString& text) {
    static const QStringList yes = {QStringLiteral("1"),    QStringLiteral("○"),
                                    QStringLiteral("はい"), QStringLiteral("決算整理"),
                                    QStringLiteral("yes"),  QStringLiteral("true")};
    static const QStringList no = {QStringLiteral("0"), QStringLiteral("いいえ"),
                                   QStringLiteral("no"), QStringLiteral("false")};
    const QString value = text.trimmed();
    if (yes.contains(value, Qt::CaseInsensitive)) {
        return true;
    }
    if (no.contains(value, Qt::CaseInsensitive)) {
        return false;
    }
    return std::nullopt;
}
}  // namespace

VoucherFileResult ReadVoucherFile(QByteArrayView bytes) {
    VoucherFileResult result;
    if (bytes.size() > kMaxStatementBytes) {
        result.problem = QStringLiteral("ファイルが大きすぎます。");
        return result;
    }
    const StatementReadResult read = ReadStatementTable(bytes);
    if (!read.table) {
        result.problem = read.problem.text();
        return result;
    }
    const StatementTable& table = *read.table;
    if (table.rows.empty()) {
        result.problem = QStringLiteral("仕訳の行がありません。");
        return result;
    }
    // The header: every column named once, and named as above.
    int at[kColumns];
    std::fill(std::begin(at), std::end(at), -1);
    const QStringList& header = table.rows.front();
    for (int i = 0; i < header.size(); ++i) {
        const int column = ColumnOf(header[i]);
        if (column < 0) {
            result.problem =
                AtLine(table.lines.front(),
                       QStringLiteral("列名「%1」は使えません（日付、借方科目、"
                                      "借方金額、貸方科目、貸方金額、適用、伝票、決算整理）。")
                           .arg(header[i]));
            return result;
        }
        if (at[column] >= 0) {
            result.problem = AtLine(table.lines.front(),
                                    QStringLiteral("列「%1」が二つあります。").arg(header[i]));
            return result;
        }
        at[column] = i;
    }
    for (int column = Date; column <= Description; ++column) {
        if (at[column] < 0) {
            result.problem =
                AtLine(table.lines.front(),
                       QStringLiteral(
                           "日付、借方科目、借方金額、貸方科目、貸方金額、適用の列が要ります。"));
            return result;
        }
    }
    std::map<QString, size_t> byName;
    std::map<size_t, bool> closingGiven;  // by voucher: the mark a line gave
    for (size_t r = 1; r < table.rows.size(); ++r) {
        const QStringList& row = table.rows[r];
        const int line = table.lines[r];
        auto field = [&row, &at](int column) {
            return at[column] >= 0 && at[column] < row.size() ? row[at[column]] : QString();
        };
        if (row.size() > header.size()) {
            result.problem = AtLine(line, QStringLiteral("見出しより多くの列があります。"));
            return result;
        }
        const QString name = field(Name);
        auto [it, isNew] = byName.try_emplace(name, result.vouchers.size());
        if (isNew) {
            result.vouchers.push_back(VoucherFileEntry{name, line, {}});
        }
        VoucherFileEntry& entry = result.vouchers[it->second];
        const QString date = field(Date);
        if (!date.isEmpty()) {
            if (entry.voucher.date.isEmpty()) {
                entry.voucher.date = date;
            } else if (entry.voucher.date != date) {
                result.problem =
                    AtLine(line, QStringLiteral("同じ伝票の行の日付が異なります（%1 と %2）。")
                                     .arg(entry.voucher.date, date));
                return result;
            }
        }
        if (const QString mark = field(Closing); !mark.trimmed().isEmpty()) {
            const std::optional<bool> closing = ClosingValue(mark);
            if (!closing) {
                result.problem =
                    AtLine(line, QStringLiteral("決算整理の値「%1」は使えません（1 か 0、"
                                                "はい か いいえ、空欄）。")
                                     .arg(mark));
                return result;
            }
            const auto [given, first] = closingGiven.try_emplace(it->second, *closing);
            if (!first && given->second != *closing) {
                result.problem =
                    AtLine(line, QStringLiteral("同じ伝票の行で決算整理の指定が異なります。"));
                return result;
            }
            entry.voucher.closing = *closing;
        }
        entry.voucher.lines.push_back({field(DebitAccount), field(DebitAmount),
                                       field(CreditAccount), field(CreditAmount),
                                       field(Description)});
    }
    if (result.vouchers.empty()) {
        result.problem = QStringLiteral("仕訳の行がありません。");
        return result;
    }
    result.ok = true;
    return result;
}
