#include "accounts/chart_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include "accounts/class_table.h"
#include "book/cp932.h"

namespace {
// A chart is a few hundred lines; anything far larger is no chart.
constexpr qint64 kMaxChartBytes = 1 << 20;

const QStringList& Heading() {
    static const QStringList heading{QStringLiteral("勘定科目"), QStringLiteral("所属1"),
                                     QStringLiteral("所属2"),    QStringLiteral("所属3"),
                                     QStringLiteral("コード"),   QStringLiteral("税区分")};
    return heading;
}

bool IsDigits(const QString& text) {
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') {
            return false;
        }
    }
    return !text.isEmpty();
}

ChartReadResult Refuse(int line, const QString& what) {
    ChartReadResult r;
    r.problem = QStringLiteral("%1行目: %2").arg(line).arg(what);
    return r;
}

// What is wrong with one account of the chart, or empty.
QString AccountProblem(const QStringList& f, const QSet<QString>& names,
                       const QSet<QString>& codes) {
    const QString& name = f[0];
    if (name.isEmpty()) {
        return QStringLiteral("勘定科目が空です。");
    }
    if (!cp932::IsStorable(name)) {
        return QStringLiteral("勘定科目「%1」に帳簿に保存できない文字があります。").arg(name);
    }
    if (cp932::ByteLength(name) > limits::kAccountName) {
        return QStringLiteral("勘定科目「%1」が%2バイトを超えています。")
            .arg(name)
            .arg(limits::kAccountName);
    }
    if (names.contains(name)) {
        return QStringLiteral("勘定科目「%1」が二度あります。").arg(name);
    }
    if (!ClassTable::Instance().IsClassRow(f[1], f[2], f[3])) {
        return QStringLiteral("勘定科目「%1」の所属「%2／%3／%4」は科目分類表にありません。")
            .arg(name, f[1], f[2], f[3]);
    }
    const QString& code = f[4];
    if (!IsDigits(code) || code.size() > limits::kAccountCode) {
        return QStringLiteral("勘定科目「%1」のコード「%2」は%3桁までの数字ではありません。")
            .arg(name, code)
            .arg(limits::kAccountCode);
    }
    if (codes.contains(code)) {
        return QStringLiteral("コード「%1」が二度あります（勘定科目「%2」）。").arg(code, name);
    }
    if (!f[5].isEmpty() && !TaxCategoryByCode(f[5])) {
        return QStringLiteral("勘定科目「%1」の税区分「%2」は知らない税区分です。").arg(name, f[5]);
    }
    return {};
}
}  // namespace

ChartReadResult ParseChart(const QByteArray& bytes) {
    QByteArrayView view(bytes);
    if (view.startsWith("\xEF\xBB\xBF")) {
        view = view.sliced(3);
    }
    const QString text = QString::fromUtf8(view);
    if (text.contains(QChar::ReplacementCharacter) || text.contains(QChar(u'\0'))) {
        return Refuse(1, QStringLiteral("UTF-8 のテキストではありません。"));
    }
    Chart chart;
    bool named = false;
    bool headed = false;
    QSet<QString> names;
    QSet<QString> codes;
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(u'\r')) {
            line.chop(1);
        }
        if (line.trimmed().isEmpty() || line.startsWith(u'#')) {
            continue;
        }
        const int number = i + 1;
        QStringList f = line.split(u'\t');
        if (!named) {
            if (f.size() != 2 || f[0] != u"科目表" || f[1].trimmed().isEmpty()) {
                return Refuse(number, QStringLiteral("最初の行は「科目表<タブ>名前」です。"));
            }
            chart.name = f[1].trimmed();
            named = true;
            continue;
        }
        if (!headed) {
            if (f != Heading()) {
                return Refuse(number, QStringLiteral("見出しは「%1」です。")
                                          .arg(Heading().join(QStringLiteral(" "))));
            }
            headed = true;
            continue;
        }
        if (f.size() == 5) {
            f.append(QString());
        }
        if (f.size() != 6) {
            return Refuse(number, QStringLiteral("項目は6つ（タブ区切り）です。"));
        }
        if (const QString problem = AccountProblem(f, names, codes); !problem.isEmpty()) {
            return Refuse(number, problem);
        }
        if (chart.accounts.size() >= size_t(limits::kMaxAccounts)) {
            return Refuse(number,
                          QStringLiteral("勘定科目は%1までです。").arg(limits::kMaxAccounts));
        }
        ChartAccount a;
        a.account.name = f[0];
        a.account.class1 = f[1];
        a.account.class2 = f[2];
        a.account.class3 = f[3];
        a.account.code = f[4];
        a.taxCategory = f[5].isEmpty() ? TaxCategoryId::OutOfScope : *TaxCategoryByCode(f[5]);
        names.insert(a.account.name);
        codes.insert(a.account.code);
        chart.accounts.push_back(std::move(a));
    }
    // The end of the text: the line after the last one that ends with a newline.
    const int end = int(lines.size()) - (lines.size() > 1 && lines.last().isEmpty() ? 1 : 0);
    if (!named) {
        return Refuse(end, QStringLiteral("科目表の名前の行がありません。"));
    }
    if (!headed) {
        return Refuse(end, QStringLiteral("見出しの行がありません。"));
    }
    if (chart.accounts.empty()) {
        return Refuse(end, QStringLiteral("勘定科目がありません。"));
    }
    ChartReadResult r;
    r.chart = std::move(chart);
    return r;
}

ChartReadResult ReadChartFile(const QString& path) {
    QFile file(path);
    const QFileInfo info(path);
    ChartReadResult r;
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        r.problem = QStringLiteral("科目表のファイルを読めません: ") + path;
        return r;
    }
    if (file.size() > kMaxChartBytes) {
        r.problem = QStringLiteral("科目表のファイルが大きすぎます: ") + path;
        return r;
    }
    r = ParseChart(file.readAll());
    if (r.chart) {
        r.chart->path = info.absoluteFilePath();
    } else {
        r.problem = path + QStringLiteral(": ") + r.problem;
    }
    return r;
}

std::vector<Account> ChartBookAccounts(const Chart& chart) {
    std::vector<Account> accounts;
    accounts.reserve(chart.accounts.size());
    for (const ChartAccount& a : chart.accounts) {
        accounts.push_back(a.account);
    }
    return accounts;
}

std::vector<ChartListing> ListCharts(const QStringList& folders, QStringList* problems) {
    std::vector<ChartListing> list;
    QSet<QString> seen;
    for (const QString& folder : folders) {
        const QDir dir(folder);
        const QStringList files =
            dir.entryList({QStringLiteral("*.tsv")}, QDir::Files | QDir::Readable, QDir::Name);
        for (const QString& file : files) {
            const ChartReadResult read = ReadChartFile(dir.filePath(file));
            if (!read.chart) {
                if (problems != nullptr) {
                    problems->append(read.problem);
                }
                continue;
            }
            if (seen.contains(read.chart->name)) {
                continue;
            }
            seen.insert(read.chart->name);
            list.push_back({read.chart->name, read.chart->path});
        }
    }
    return list;
}
