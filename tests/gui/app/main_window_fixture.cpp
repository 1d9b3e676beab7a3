#include "main_window_fixture.h"
#include "support/book_builder.h"

#include <QApplication>
#include <QInputMethodEvent>

MainWindowTest::MainWindowTest() {
    ctx.state.iniFile = TempPath(QStringLiteral("iniFile.ini"));
    ctx.state.AppName = DefaultAppName();
    form.endProgram = [this] { ++ended; };
}

MainWindowTest::~MainWindowTest() {
    // Nothing may be left for the exit flow of a window the test did not close.
    form.endProgram = nullptr;
    ctx.state.Henkou = 0;
}

void MainWindowTest::ShowActive() {
    ASSERT_TRUE(ShownActive(&form));
}

bool ShownActive(QWidget* window) {
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

void MainWindowTest::CommitText(QWidget* field, const QString& text) {
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(field, &event);
}

QLineEdit* MainWindowTest::EditOf(QComboBox* box) {
    return box->lineEdit();
}

Currency Yen(qint64 units) {
    return Currency::FromRaw(units * Currency::kScale);
}

Account MakeAccount(const char16_t* name, const char16_t* top, const char16_t* second,
                    const char* code, qint64 opening) {
    return test_support::AccountOf(QString::fromUtf16(name), QString::fromUtf16(top),
                                   QString::fromUtf16(second), QString(), opening,
                                   QString::fromLatin1(code));
}

Book SampleBook() {
    return test_support::BookBuilder()
        .company(u"株式会社トリボ"_qs, u"3月期末"_qs, u"2004年度"_qs)
        .account(u"現金"_qs, u"資産"_qs, u"流動資産"_qs, {}, 50000, u"111"_qs)
        .account(u"普通預金"_qs, u"資産"_qs, u"流動資産"_qs, {}, 150000, u"131"_qs)
        .account(u"資本金"_qs, u"資本"_qs, u"資本金"_qs, {}, 200000, u"511"_qs)
        .account(u"売上高"_qs, u"収益"_qs, u"売上高"_qs, {}, 0, u"811"_qs)
        .account(u"消耗品費"_qs, u"費用"_qs, u"販売費および一般管理費"_qs, {}, 0, u"9"_qs)
        .book;
}

QStringList Items(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) {
        items.push_back(box->itemText(i));
    }
    return items;
}

JournalEntry Row(const QString& date, const QString& debit, const QString& amount,
                 const QString& credit, const QString& description, const QString& key) {
    return JournalEntry{date, debit, amount, credit, amount, description, key};
}
