// 100 typical entries typed into the main window's entry panel with synthetic
// key events, four ways: everything written out in full; shorthand (a day
// alone, account codes, Enter on, the credit following); the 摘要 dictionary
// of the book's past entries; 定型仕訳 called up by name. Each run reports its
// key presses and input-method commits (Japanese text arrives as commits; their
// characters are counted apart) and the time the window takes for them.
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPrinter>

#include "gui/app/gui_setup.h"
#include "gui/app/main_window.h"
#include "gui/widgets/app_context.h"
#include "gui/widgets/common_dialog.h"
#include "gui/widgets/journal_model.h"
#include "silent_prompts.h"

namespace {

struct Kind {
    const char16_t* debit;
    const char16_t* debitCode;
    const char16_t* credit;
    const char16_t* creditCode;
    const char16_t* description;
    const char16_t* prefix;  // what is typed of it to find it again
    int amount;              // 0: a different amount each time
};

// A small company's month, over and over.
const Kind kKinds[] = {
    {u"売掛金", u"135", u"売上高", u"811", u"A商事　売上", u"A商事　売", 0},
    {u"仕入高", u"711", u"買掛金", u"312", u"B物産　仕入", u"B物産　仕", 0},
    {u"地代家賃", u"752", u"普通預金", u"131", u"事務所家賃", u"事務所", 150000},
    {u"水道光熱費", u"753", u"普通預金", u"131", u"〇〇電力　電気代", u"〇〇", 0},
    {u"通信費", u"755", u"普通預金", u"131", u"携帯電話料金", u"携帯", 8800},
    {u"消耗品費", u"754", u"現金", u"111", u"事務用品", u"事務用", 0},
    {u"普通預金", u"131", u"売掛金", u"135", u"A商事　入金", u"A商事　入", 0},
    {u"買掛金", u"312", u"普通預金", u"131", u"B物産　支払", u"B物産　支", 0},
    {u"給料手当", u"741", u"普通預金", u"131", u"給与", u"給与", 300000},
    {u"現金", u"111", u"普通預金", u"131", u"小口現金補充", u"小口", 50000},
};

// Whole yen as the fields show them: "150,000".
QString Yen(int amount) {
    QString digits = QString::number(amount);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3) {
        digits.insert(at, u',');
    }
    return digits;
}

Book MonthBook() {
    Book b;
    b.company = CompanyInfo{QStringLiteral("株式会社トリボ"), QStringLiteral("3月期末"),
                            QStringLiteral("2025年度")};
    auto account = [](const char16_t* name, const char16_t* top, const char16_t* second,
                      const char16_t* code) {
        return Account{QString::fromUtf16(name),   QString::fromUtf16(top),
                       QString::fromUtf16(second), QString(),
                       QString::fromUtf16(code),   {}};
    };
    b.accounts = {
        account(u"現金", u"資産", u"流動資産", u"111"),
        account(u"普通預金", u"資産", u"流動資産", u"131"),
        account(u"売掛金", u"資産", u"流動資産", u"135"),
        account(u"買掛金", u"負債", u"流動負債", u"312"),
        account(u"売上高", u"収益", u"売上高", u"811"),
        account(u"仕入高", u"費用", u"売上原価", u"711"),
        account(u"給料手当", u"費用", u"販売費および一般管理費", u"741"),
        account(u"地代家賃", u"費用", u"販売費および一般管理費", u"752"),
        account(u"水道光熱費", u"費用", u"販売費および一般管理費", u"753"),
        account(u"消耗品費", u"費用", u"販売費および一般管理費", u"754"),
        account(u"通信費", u"費用", u"販売費および一般管理費", u"755"),
    };
    // April as the past the dictionary knows.
    for (const Kind& k : kKinds) {
        const QString amount = Yen(k.amount == 0 ? 12345 : k.amount);
        b.insertEntry(JournalEntry{u"2025/04/25"_qs, QString::fromUtf16(k.debit), amount,
                                   QString::fromUtf16(k.credit), amount,
                                   QString::fromUtf16(k.description), u"20250425"_qs});
    }
    return b;
}

enum Mode { kFull, kShorthand, kDictionary, kTemplates };

class Typist {
  public:
    explicit Typist(Form1& form) : form_(form) {}
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
        QWidget* to = QApplication::focusWidget();
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(to, &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods, text);
        QApplication::sendEvent(QApplication::focusWidget(), &release);
        ++keys;
    }
    void Type(const QString& ascii) {
        for (QChar c : ascii) {
            const int key = c.isDigit() ? Qt::Key_0 + (c.unicode() - u'0')
                            : c == u'/' ? Qt::Key_Slash
                            : c == u',' ? Qt::Key_Comma
                                        : Qt::Key_unknown;
            Key(key, Qt::NoModifier, QString(c));
        }
    }
    // What the input method hands over when the user confirms a conversion.
    void Commit(const QString& text) {
        QWidget* to = QApplication::focusWidget();
        if (auto* box = qobject_cast<QComboBox*>(to)) {
            to = box->lineEdit();
        }
        QInputMethodEvent event;
        event.setCommitString(text);
        QApplication::sendEvent(to, &event);
        ++commits;
        committed += int(text.size());
    }
    long keys = 0, commits = 0, committed = 0;

  private:
    Form1& form_;
};

void Enter(Typist& t, Mode mode, const Kind& k, int day, int amount, bool first) {
    const QString yen = QString::number(amount);
    // A day alone falls in the month of the last entry: the month's first
    // entry names its month.
    const QString dd = first ? QStringLiteral("5/%1").arg(day) : QString::number(day);
    switch (mode) {
        case kFull:
            t.Type(QStringLiteral("2025/05/%1").arg(day, 2, 10, QChar(u'0')));
            t.Key(Qt::Key_Tab);
            t.Commit(QString::fromUtf16(k.debit));
            t.Key(Qt::Key_Tab);
            t.Type(yen);
            t.Key(Qt::Key_Tab);
            t.Commit(QString::fromUtf16(k.credit));
            t.Key(Qt::Key_Tab);
            t.Type(yen);
            t.Key(Qt::Key_Tab);
            t.Commit(QString::fromUtf16(k.description));
            t.Key(Qt::Key_Return);
            break;
        case kShorthand:
            t.Type(dd);
            t.Key(Qt::Key_Return);
            t.Type(QString::fromUtf16(k.debitCode));
            t.Key(Qt::Key_Return);
            t.Type(yen);
            t.Key(Qt::Key_Return);
            t.Type(QString::fromUtf16(k.creditCode));
            t.Key(Qt::Key_Return);  // the credit amount followed: on to 適用
            t.Commit(QString::fromUtf16(k.description));
            t.Key(Qt::Key_Return);
            break;
        case kDictionary:
        case kTemplates:
            t.Type(dd);
            for (int i = 0; i < 5; ++i) {
                t.Key(Qt::Key_Tab);
            }
            t.Commit(QString::fromUtf16(k.prefix));
            t.Key(Qt::Key_Down);
            t.Key(Qt::Key_Return);  // accounts, amount and 適用 as last time
            if (mode == kDictionary && k.amount == 0) {
                for (int i = 0; i < 3; ++i) {
                    t.Key(Qt::Key_Tab, Qt::ShiftModifier);
                }
                t.Type(yen);
            } else if (mode == kTemplates && k.amount == 0) {
                t.Type(yen);  // the template left the amount open and put the focus there
            }
            t.Key(Qt::Key_Return);
            break;
    }
}

void BM_HundredEntries(benchmark::State& state) {
    const Mode mode = Mode(state.range(0));
    SilentPrompts prompts;
    CommonDialog dialog{prompts};
    QPrinter printer;
    AppContext ctx{prompts, dialog, printer};
    Form1 form{ctx};
    form.endProgram = nullptr;
    ctx.options.values = {1, 0, 0, 0, 0, 0, 1, 1, 1};  // the date kept, the rest cleared
    const Book seed = MonthBook();
    ctx.book = seed;
    form.RefillAccountBoxes();
    form.journalModel().ResetWith([] {});
    if (mode == kTemplates) {
        for (const Kind& k : kKinds) {
            const QString amount = k.amount == 0 ? QString() : Yen(k.amount);
            form.templates().push_back(
                EntryTemplate{QString::fromUtf16(k.description),
                              {{QString::fromUtf16(k.debit), amount, QString::fromUtf16(k.credit),
                                amount, QString::fromUtf16(k.description)}}});
        }
    }
    form.show();
    form.activateWindow();
    QApplication::setActiveWindow(&form);
    QCoreApplication::processEvents();
    long keys = 0, commits = 0, committed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        form.journalModel().ResetWith([&] { ctx.book.journal = seed.journal; });
        form.Text1->setText(u"2025/05/01"_qs);
        form.Text1->setFocus();
        form.Text1->selectAll();
        QCoreApplication::processEvents();
        Typist t(form);
        state.ResumeTiming();
        for (int i = 0; i < 100; ++i) {
            const Kind& k = kKinds[size_t(i) % std::size(kKinds)];
            const int amount = k.amount != 0 ? k.amount : 1000 + 37 * i;
            Enter(t, mode, k, 1 + i % 28, amount, i == 0);
        }
        state.PauseTiming();
        // Every entry as meant: the right accounts, amount and 適用 each time.
        QStringList made, meant;
        for (size_t r = 0; r < ctx.book.journal.size(); ++r) {
            const JournalEntry e = ctx.book.journal[r];
            if (e.date.startsWith(u"2025/05")) {
                // An amount confirmed with Enter keeps its typed form: compared as a number.
                made.push_back(e.debitAccount + u'|' + e.creditAccount + u'|' +
                               QString(e.debitAmount).remove(u',') + u'|' +
                               QString(e.creditAmount).remove(u',') + u'|' + e.description);
            }
        }
        for (int i = 0; i < 100; ++i) {
            const Kind& k = kKinds[size_t(i) % std::size(kKinds)];
            const QString yen = QString::number(k.amount != 0 ? k.amount : 1000 + 37 * i);
            meant.push_back(QString::fromUtf16(k.debit) + u'|' + QString::fromUtf16(k.credit) +
                            u'|' + yen + u'|' + yen + u'|' + QString::fromUtf16(k.description));
        }
        made.sort();
        meant.sort();
        if (made != meant) {
            for (qsizetype m = 0; m < std::min(made.size(), meant.size()); ++m) {
                if (made[m] != meant[m]) {
                    qWarning("made %s, meant %s", qPrintable(made[m]), qPrintable(meant[m]));
                    break;
                }
            }
            state.SkipWithError("the entries made are not the entries meant");
            break;
        }
        keys = t.keys;
        commits = t.commits;
        committed = t.committed;
        state.ResumeTiming();
    }
    state.counters["keys"] = double(keys);
    state.counters["imeCommits"] = double(commits);
    state.counters["imeChars"] = double(committed);
}
BENCHMARK(BM_HundredEntries)
    ->ArgName("mode")
    ->Arg(kFull)
    ->Arg(kShorthand)
    ->Arg(kDictionary)
    ->Arg(kTemplates)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    SetUpJapaneseEnvironment();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
