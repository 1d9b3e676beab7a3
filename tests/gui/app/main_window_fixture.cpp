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
    Book b;
    b.company = CompanyInfo{QStringLiteral("株式会社トリボ"), QStringLiteral("3月期末"),
                            QStringLiteral("2004年度")};
    b.accounts = {
        MakeAccount(u"現金", u"資産", u"流動資産", "111", 50000),
        MakeAccount(u"普通預金", u"資産", u"流動資産", "131", 150000),
        MakeAccount(u"資本金", u"資本", u"資本金", "511", 200000),
        MakeAccount(u"売上高", u"収益", u"売上高", "811", 0),
        MakeAccount(u"消耗品費", u"費用", u"販売費および一般管理費", "9", 0),
    };
    return b;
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
