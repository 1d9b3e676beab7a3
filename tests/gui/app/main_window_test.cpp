// The main window: its controls, the add action, the date and amount fields,
// the balance inquiry, shortcuts and the resize rule.
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

#include "book/date_text.h"
#include "gui/journal/insert_entry.h"
#include "gui/widgets/design_layout.h"
#include "gui/widgets/journal_model.h"
#include "gui/widgets/journal_search_row.h"
#include "gui/widgets/up_down.h"
#include "ledger/period_balances.h"
#include "main_window_fixture.h"

namespace {
using Icon = Prompts::Icon;

class EntryPanelTest : public MainWindowTest {
  protected:
    EntryPanelTest() {
        ctx.book = SampleBook();
        form.RefillAccountBoxes();
    }
    void Fill(const QString& date, const QString& debit, const QString& debitAmount,
              const QString& credit, const QString& creditAmount, const QString& description) {
        form.Text1->setText(date);
        form.Combo1->setEditText(debit);
        form.Text2->setText(debitAmount);
        form.Combo2->setEditText(credit);
        form.Text3->setText(creditAmount);
        form.Text4->setText(description);
    }
    QStringList FieldTexts() const {
        return {form.Text1->text(),         form.Combo1->currentText(), form.Text2->text(),
                form.Combo2->currentText(), form.Text3->text(),         form.Text4->text()};
    }
};
}  // namespace

TEST_F(MainWindowTest, ControlsSitAtTheirDesignPlaces) {
    struct Place {
        const char* name;
        int x, y, w, h;  // twips, relative to the window's client area
    };
    const Place places[] = {
        {"Frame5", 240, 720, 4935, 1575},
        {"Frame2", 240, 2520, 4935, 3735},
        {"Frame4", 240, 6480, 4935, 3255},
    };
    for (const Place& p : places) {
        auto* w = form.findChild<QGroupBox*>(QString::fromLatin1(p.name));
        ASSERT_NE(w, nullptr) << p.name;
        EXPECT_EQ(w->geometry(), QRect(TwipsToPixels(p.x), TwipsToPixels(p.y), TwipsToPixels(p.w),
                                       TwipsToPixels(p.h)))
            << p.name;
    }
    EXPECT_EQ(form.Frame1->pos(), QPoint(TwipsToPixels(5280), TwipsToPixels(720)));
    EXPECT_TRUE(form.Command5->isDefault());
    EXPECT_EQ(form.Command5->text(), u"追加(&A)");
    EXPECT_EQ(form.Text2->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(form.Text1->font().family(), u"ＭＳ Ｐゴシック");
    EXPECT_DOUBLE_EQ(form.Combo3->font().pointSizeF(), 11.25);

    // The journal list: the seven columns at their design widths, 優先番号
    // hidden, and the 伝票番号, 税区分 and 決算整理 after them.
    const QHeaderView* header = form.ListView1->horizontalHeader();
    const QStringList titles = {u"日付"_qs,     u"借方"_qs,    u"借方金額"_qs, u"貸方"_qs,
                                u"貸方金額"_qs, u"適用"_qs,    u"優先番号"_qs, u"伝票番号"_qs,
                                u"税区分"_qs,   u"決算整理"_qs};
    ASSERT_EQ(form.journalModel().columnCount(), 10);
    for (int c = 0; c < 10; ++c) {
        EXPECT_EQ(form.journalModel().headerData(c, Qt::Horizontal).toString(), titles[c]);
    }
    EXPECT_EQ(header->sectionSize(0), TwipsToPixels(1400));
    EXPECT_EQ(header->sectionSize(5), TwipsToPixels(3000));
    EXPECT_TRUE(form.ListView1->isColumnHidden(6));

    // Menus in order, with their shortcuts.
    struct Item {
        const char* name;
        const char16_t* caption;
        const char* shortcut;
    };
    const Item items[] = {
        {"new", u"新規作成", "Ctrl+N"},
        {"open", u"ファイルを開く", "Ctrl+O"},
        {"uwagaki", u"上書き保存", "Ctrl+S"},
        {"namehozon", u"名前をつけて保存", "Ctrl+A"},
        {"fukugen", u"バックアップから復元...", ""},
        {"menuPrintSet", u"印刷設定", ""},
        {"end", u"終了", "Ctrl+X"},
        {"hyouji", u"表示・印刷・Excel保存", "Ctrl+P"},
        {"furikae", u"振替伝票入力", "Ctrl+J"},
        {"kiso", u"基礎情報設定", "Ctrl+B"},
        {"kamoku", u"勘定科目設定", "Ctrl+K"},
        {"menuOption", u"動作設定", ""},
        {"varsion", u"バージョン情報", ""},
    };
    for (const Item& i : items) {
        auto* a = form.findChild<QAction*>(QString::fromLatin1(i.name));
        ASSERT_NE(a, nullptr) << i.name;
        EXPECT_EQ(a->text(), QString::fromUtf16(i.caption)) << i.name;
        EXPECT_EQ(a->shortcut().toString(), QString::fromLatin1(i.shortcut)) << i.name;
    }
    QStringList keys;
    for (QAction* a : form.Toolbar1->actions()) {
        keys.push_back(a->data().toString());
    }
    EXPECT_EQ(keys, (QStringList{u"上書き保存"_qs, u"ファイルを開く"_qs, u"表示・印刷・保存"_qs,
                                 u"振替伝票"_qs}));
}

TEST_F(MainWindowTest, ResizeRuleFollowsOnlyWindowsLargeEnough) {
    form.show();
    const QSize frame = form.frameGeometry().size() - form.size();
    // Outer sizes in twips; the window is resized by its inner size.
    auto resizeOuter = [&](int w, int h) {
        form.resize(TwipsToPixels(w) - frame.width(), TwipsToPixels(h) - frame.height());
    };
    resizeOuter(13500, 9000);
    const QSize windowStart = form.size();
    const QSize listStart = form.ListView1->size();
    const QSize frameStart = form.Frame1->size();
    // The window grew by Δ: the list and the frame grew by Δ, in both directions.
    for (const QSize delta : {QSize(150, 90), QSize(-60, 45), QSize(1, 1)}) {
        SCOPED_TRACE(std::to_string(delta.width()) + "x" + std::to_string(delta.height()));
        form.resize(windowStart + delta);
        EXPECT_EQ(form.ListView1->size() - listStart, delta);
        EXPECT_EQ(form.Frame1->size() - frameStart, delta);
        // The search row spans the list's width and sits above it, inside the window.
        EXPECT_EQ(form.SearchRow->width(), form.ListView1->width());
        EXPECT_LE(form.SearchRow->geometry().bottom(), form.ListView1->geometry().top());
        EXPECT_TRUE(form.rect().contains(form.ListView1->geometry()));
    }
    form.resize(windowStart);
    const QSize listBefore = form.ListView1->size();
    const QSize frameBefore = form.Frame1->size();
    resizeOuter(5745, 9000);  // width not more than 5745
    EXPECT_EQ(form.ListView1->size(), listBefore);
    resizeOuter(13500, 2340);  // height not more than 2340
    EXPECT_EQ(form.ListView1->size(), listBefore);
    EXPECT_EQ(form.Frame1->size(), frameBefore);
}

TEST_F(MainWindowTest, SearchBoxesShowWhatTheySearch) {
    // On a wide window (a maximised one) every search box shows its
    // placeholder whole, a date box taking no more than a date; a box shrunk
    // on a narrow window still names itself in its tip.
    form.show();
    const QSize frame = form.frameGeometry().size() - form.size();
    form.resize(TwipsToPixels(21000) - frame.width(), TwipsToPixels(9000) - frame.height());
    JournalSearchRow& row = *form.SearchRow;
    const QList<QLineEdit*> boxes = {row.SearchText,       row.SearchAccount->lineEdit(),
                                     row.SearchAmountFrom, row.SearchAmountTo,
                                     row.SearchDateFrom,   row.SearchDateTo,
                                     row.SearchVoucher};
    for (QLineEdit* box : boxes) {
        SCOPED_TRACE(box->placeholderText().toStdString());
        QStyleOptionFrame option;
        option.initFrom(box);
        const QRect text = box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box);
        EXPECT_GE(text.width() - 4, box->fontMetrics().horizontalAdvance(box->placeholderText()));
        const QWidget* shown = box;
        if (box == row.SearchAccount->lineEdit()) {
            shown = row.SearchAccount;
        }
        EXPECT_EQ(shown->toolTip(), box->placeholderText());
    }
    EXPECT_EQ(row.SearchDateFrom->width(), row.SearchDateFrom->maximumWidth());
}

TEST_F(MainWindowTest, SearchCountOfAMillionRowBookFitsTheRowAsTheWindowOpens) {
    // The count of a big book is the one thing in the row that must be read
    // whole; the boxes give way to it, at the design width as on a wider one.
    form.show();
    JournalSearchRow& row = *form.SearchRow;
    const QString count = u"1,000,000件 / 全1,000,000件"_qs;
    for (const int width : {0, 1500}) {
        SCOPED_TRACE(width);
        if (width != 0) {
            form.resize(form.size() + QSize(TwipsToPixels(width), 0));
        }
        row.layout()->activate();
        const QRect shown = row.SearchCount->geometry();
        EXPECT_GE(shown.width(), row.SearchCount->fontMetrics().horizontalAdvance(count));
        EXPECT_LE(shown.right(), row.rect().right());
        EXPECT_LE(row.SearchClear->geometry().right(), shown.left());
    }
}

TEST_F(EntryPanelTest, SuccessfulAddKeepsFieldsByRetentionOptions) {
    // Keep date, debit account and description; clear the rest.
    ctx.options.values = {1, 1, 0, 0, 0, 1, 1, 1, 1};
    Fill(u"2004/1/5"_qs, u"現金"_qs, u"1,000"_qs, u"売上高"_qs, u"1,000"_qs, u"売上"_qs);
    form.Text4->setFocus();
    ASSERT_EQ(form.focusWidget(), form.Text4);
    form.Command5->click();
    ASSERT_EQ(ctx.book.journal.size(), 1u);
    const JournalEntry& row = ctx.book.journal[0];
    EXPECT_EQ(row.date, u"2004/01/05");
    EXPECT_EQ(row.priorityKey, u"20040105111");
    EXPECT_EQ(form.journalModel().rowCount(), 1);
    EXPECT_EQ(form.journalModel().index(0, JournalModel::Description).data().toString(), u"売上");
    EXPECT_EQ(FieldTexts(), (QStringList{u"2004/1/5"_qs, u"現金"_qs, QString(), QString(),
                                         QString(), u"売上"_qs}));
    EXPECT_EQ(form.Combo2->count(), 5);  // the list of names stays
    EXPECT_EQ(form.focusWidget(), form.Text1);
    EXPECT_EQ(ctx.state.Henkou, 1);
}

TEST_F(EntryPanelTest, RowsTakeTheirPlaceInJournalOrder) {
    ctx.options.values = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    auto add = [&](const char* date, const char16_t* debit) {
        Fill(QString::fromLatin1(date), QString::fromUtf16(debit), u"500"_qs, u"資本金"_qs,
             u"500"_qs, u"x"_qs);
        form.OnAddEntry();
    };
    add("2004/02/01", u"普通預金");  // 131
    add("2004/02/01", u"現金");      // 111: same day, sorts first
    add("2003/12/31", u"消耗品費");  // earlier than all, code "9"
    add("2004/03/01", u"現金");      // later than all
    QStringList keys;
    for (int r = 0; r < form.journalModel().rowCount(); ++r) {
        keys.push_back(form.journalModel().index(r, JournalModel::PriorityKey).data().toString());
    }
    EXPECT_EQ(keys, (QStringList{u"200312319"_qs, u"20040201111"_qs, u"20040201131"_qs,
                                 u"20040301111"_qs}));

    // Deleting goes through the model too, so the list follows.
    ctx.state.Henkou = 0;
    EXPECT_FALSE(DeleteJournalRow(ctx, form.journalModel(), 5));
    EXPECT_TRUE(DeleteJournalRow(ctx, form.journalModel(), 2));
    EXPECT_EQ(form.journalModel().rowCount(), 3);
    EXPECT_EQ(ctx.book.journal[1].priorityKey, u"20040201131");
    EXPECT_EQ(ctx.state.Henkou, 1);
}

TEST_F(EntryPanelTest, FailedAddShowsEveryMessageInOneBoxAndKeepsFields) {
    Fill(u"2004/13/01"_qs, u"現金 "_qs, u"100"_qs, u"売上高"_qs, u"200"_qs, u"x"_qs);
    prompts.expectOk(
        u"正しい日付が入力されていません。\r\n"
        u"「現金 」は勘定科目のリストにありません。\r\n"
        u"貸借の金額が異なります。\r\n"_qs);
    const QStringList before = FieldTexts();
    form.Command5->click();
    EXPECT_TRUE(ctx.book.journal.empty());
    EXPECT_EQ(FieldTexts(), before);
    EXPECT_EQ(ctx.state.Henkou, 1);  // even a refused add counts as a change
}

TEST_F(EntryPanelTest, TypedEntryWithInputMethodAndEnter) {
    ShowActive();
    ctx.options.values = {1, 0, 0, 0, 0, 0, 1, 1, 1};
    form.Text1->setFocus();
    form.Text1->selectAll();
    QTest::keyClicks(form.Text1, u"2004/04/01"_qs);
    EditOf(form.Combo1)->setFocus();
    CommitText(EditOf(form.Combo1), u"消耗品費"_qs);
    form.Text2->setFocus();
    QTest::keyClicks(form.Text2, u"3000"_qs);
    EditOf(form.Combo2)->setFocus();  // leaving the amount reformats it
    EXPECT_EQ(form.Text2->text(), u"3,000");
    CommitText(EditOf(form.Combo2), u"現金"_qs);
    EXPECT_EQ(form.Text3->text(), u"3,000");  // the credit follows the debit
    form.Text4->setFocus();
    CommitText(form.Text4, u"コピー用紙〜A4"_qs);  // the input method's wave dash
    QTest::keyClick(form.Text4, Qt::Key_Return);
    ASSERT_EQ(ctx.book.journal.size(), 1u);
    const JournalEntry& row = ctx.book.journal[0];
    EXPECT_EQ(row.debitAccount, u"消耗品費");
    EXPECT_EQ(row.creditAccount, u"現金");
    EXPECT_EQ(row.debitAmount, u"3,000");
    EXPECT_EQ(row.description, u"コピー用紙～A4");  // stored as the code page's own ～
    EXPECT_EQ(row.priorityKey, u"200404019");
    EXPECT_EQ(QApplication::focusWidget(), form.Text1);
}

TEST_F(MainWindowTest, DateArrowsAndAmountFocusOut) {
    ShowActive();
    struct Step {
        const char* start;
        int clicks;  // + up, - down
        const char* shown;
    };
    const Step steps[] = {
        {"2004/02/28", 1, "2004/02/29"},
        {"2004/02/28", 2, "2004/03/01"},
        {"2004/01/01", -1, "2003/12/31"},
        {"2004/1/9", 1, "2004/01/10"},
        {"abc", 1, "abc"},
        {"", -1, ""},
    };
    for (UpDown* arrows : {form.UpDown1, form.UpDown2}) {
        QLineEdit* field = arrows == form.UpDown1 ? form.Text1 : form.Text5;
        for (const Step& s : steps) {
            field->setText(QString::fromLatin1(s.start));
            QToolButton* button = s.clicks > 0 ? arrows->upButton() : arrows->downButton();
            for (int i = 0; i < std::abs(s.clicks); ++i) {
                QTest::mouseClick(button, Qt::LeftButton);
            }
            EXPECT_EQ(field->text(), QString::fromLatin1(s.shown)) << s.start;
        }
    }
    // Leaving an amount field reformats it, whether it was edited or not.
    const std::pair<const char*, const char*> amounts[] = {{"3000", "3,000"}, {"-300", "-300"},
                                                           {"12.4", "12"},    {"1,000", "1,000"},
                                                           {"abc", "abc"},    {"", ""}};
    for (const auto& [typed, shown] : amounts) {
        form.Text3->setText(QString::fromLatin1(typed));
        form.Text3->setFocus();
        form.Text4->setFocus();
        EXPECT_EQ(form.Text3->text(), QString::fromLatin1(shown)) << typed;
    }
}

// A message box or menu taking the focus for a moment is no leaving of the
// field: the amount stays as typed while the user reads the box.
TEST_F(MainWindowTest, AmountStaysAsTypedWhileAMessageBoxHasTheFocus) {
    ShowActive();
    form.Text2->setFocus();
    form.Text2->setText(u"3000"_qs);
    for (Qt::FocusReason reason : {Qt::ActiveWindowFocusReason, Qt::PopupFocusReason}) {
        QFocusEvent away(QEvent::FocusOut, reason);
        QApplication::sendEvent(form.Text2, &away);
        EXPECT_EQ(form.Text2->text(), u"3000") << reason;
    }
    QTest::keyClick(form.Text2, Qt::Key_Tab);
    EXPECT_EQ(form.Text2->text(), u"3,000");
}

// In a text box Ctrl+X, Ctrl+A, Ctrl+C and Ctrl+V edit the text, as in every
// program; elsewhere in the window Ctrl+A saves under a new name and Ctrl+X
// ends, and the other menu keys act in the text boxes too.
TEST_F(MainWindowTest, TextBoxesKeepTheirEditingKeysAndTheMenusKeepTheRest) {
    ShowActive();
    ctx.options.values[OptionFlags::WarnOnExit] = 0;
    QLineEdit* description = form.Text4;
    description->setFocus();
    description->setText(u"4月分家賃"_qs);
    description->setSelection(0, 3);
    QTest::keyClick(description, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(description->text(), u"家賃");
    EXPECT_EQ(QApplication::clipboard()->text(), u"4月分");
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(form.isVisible());
    QTest::keyClick(description, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(description->selectedText(), u"家賃");
    QTest::keyClick(description, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), u"家賃");
    description->setCursorPosition(0);
    QApplication::clipboard()->setText(u"5月分"_qs);
    QTest::keyClick(description, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(description->text(), u"5月分家賃");
    EXPECT_TRUE(prompts.allConsumed());  // no save dialog came

    // Ctrl+S is no editing key: the menu's, also in a text box.
    prompts.expectSaveFile(std::nullopt);
    QTest::keyClick(description, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(prompts.allConsumed());

    // Outside the text boxes the menu items keep their keys.
    form.ListView1->setFocus();
    prompts.expectSaveFile(std::nullopt);
    QTest::keyClick(form.ListView1, Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(prompts.allConsumed());
    QTest::keyClick(form.ListView1, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(form.isVisible());
}

// The main window's keys act only while it is the active window: in the
// report window (a tool window of the main window) Ctrl+A once opened the
// save dialog behind it, and Ctrl+X in its list ended the program.
TEST_F(MainWindowTest, MenuKeysDoNothingFromTheReportWindow) {
    ctx.book = SampleBook();
    ShowActive();
    ctx.options.values[OptionFlags::WarnOnExit] = 0;
    form.OnReportWindow();
    auto* report = form.findChild<QDialog*>(u"Form12"_qs);
    ASSERT_NE(report, nullptr);
    // A tool window counts as active with its owner: wait for the real thing.
    report->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == report; }));
    auto* list = report->findChild<QTableView*>(u"ListView1"_qs);
    ASSERT_NE(list, nullptr);
    list->setFocus();
    for (int key : {Qt::Key_A, Qt::Key_X, Qt::Key_S, Qt::Key_O, Qt::Key_N, Qt::Key_K}) {
        QTest::keyClick(list, Qt::Key(key), Qt::ControlModifier);
    }
    EXPECT_TRUE(prompts.allConsumed());  // no dialog, no question
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(report->isVisible());
    report->close();
}

namespace {
class InquiryTest : public EntryPanelTest {
  protected:
    InquiryTest() {
        ctx.book.journal = {
            Row(u"1899/12/31"_qs, u"現金"_qs, u"7"_qs, u"資本金"_qs, u"before 1900"_qs,
                u"18991231111"_qs),
            Row(u"2004/01/09"_qs, u"現金"_qs, u"1,000"_qs, u"売上高"_qs, u"a"_qs,
                u"20040109111"_qs),
            Row(u"2004/01/10"_qs, u"消耗品費"_qs, u"80,000"_qs, u"現金"_qs, u"b"_qs,
                u"200401109"_qs),
        };
    }
    void Ask(const QString& account, const QString& date) {
        form.Combo3->setEditText(account);
        form.Text5->setText(date);
        form.Command1->click();
    }
    QStringList Result() const {
        return {form.Label12->text(), form.Label11->text(), form.Label9->text()};
    }
};
}  // namespace

TEST_F(InquiryTest, ShowsBalanceUpToAndIncludingTheDay) {
    Ask(u"現金"_qs, u"2004/1/9"_qs);
    EXPECT_EQ(Result(), (QStringList{u"現金"_qs, u"2004/1/9"_qs, u"51,000"_qs}));
    Ask(u"現金"_qs, u"2004/01/10"_qs);  // a negative balance
    EXPECT_EQ(Result(), (QStringList{u"現金"_qs, u"2004/01/10"_qs, u"-29,000"_qs}));
    Ask(u"普通預金"_qs, u"2004/01/10"_qs);  // no rows: the opening balance
    EXPECT_EQ(form.Label9->text(), u"150,000");
}

TEST_F(InquiryTest, RefusesBadDatesAndUnknownAccounts) {
    ShowActive();
    Ask(u"現金"_qs, u"2004/01/09"_qs);
    const QStringList shown = Result();
    form.Combo3->setFocus();
    prompts.expectOk(u"正しい日付を入力してください。"_qs);
    Ask(u"現金"_qs, QString());
    EXPECT_EQ(QApplication::focusWidget(), form.Text5);
    prompts.expectOk(u"指定勘定科目が見つかりませんでした。"_qs);
    Ask(u"現金 "_qs, u"2004/01/09"_qs);
    prompts.expectOk(u"指定勘定科目が見つかりませんでした。"_qs);
    Ask(QString(), u"2004/01/09"_qs);  // the placeholder of an empty book is no account
    EXPECT_EQ(Result(), shown);
}

TEST_F(InquiryTest, UnreadableJournalRowIsReported) {
    ctx.book.journal.edit(1, [&](JournalEntry& e) { e.debitAmount = u"abc"_qs; });
    PeriodBalanceTable table;
    LedgerError error;
    ASSERT_FALSE(
        ComputePeriodBalances(ctx.book, OpenStartDate(), QDate(2004, 1, 10), &table, &error));
    ASSERT_TRUE(error.message().contains(u"abc"_qs));
    prompts.expectOk(error.message(), Icon::Error);
    Ask(u"現金"_qs, u"2004/01/10"_qs);
    EXPECT_TRUE(form.Label9->text().isEmpty());
}

TEST_F(InquiryTest, AnotherAccountOutOfRangeDoesNotStopIt) {
    for (int i = 0; i < 2; ++i) {
        ctx.book.journal.push_back(Row(u"2004/01/11"_qs, u"消耗品費"_qs, u"900,000,000,000,000"_qs,
                                       u"売上高"_qs, u"huge"_qs, u"200401119"_qs));
    }
    Ask(u"現金"_qs, u"2004/12/31"_qs);
    EXPECT_EQ(Result(), (QStringList{u"現金"_qs, u"2004/12/31"_qs, u"-29,000"_qs}));
    prompts.expectOk(u"「消耗品費」の残高が計算できる範囲を超えました。"_qs, Icon::Error);
    Ask(u"消耗品費"_qs, u"2004/12/31"_qs);
    EXPECT_EQ(form.Label12->text(), u"現金"_qs);
}

TEST_F(EntryPanelTest, AccountBoxKeepsWhatWasTypedAndEnterAddsOnce) {
    ShowActive();
    Fill(u"2004/04/01"_qs, QString(), u"10"_qs, u"現金"_qs, u"10"_qs, u"x"_qs);
    EditOf(form.Combo1)->setFocus();
    CommitText(EditOf(form.Combo1), u"売上"_qs);  // the start of 売上高
    EXPECT_EQ(form.Combo1->currentText(), u"売上");
    prompts.expectOk(u"「売上」は勘定科目のリストにありません。\r\n"_qs);
    QTest::keyClick(EditOf(form.Combo1), Qt::Key_Return);
    EXPECT_TRUE(ctx.book.journal.empty());
}

// Enter runs the button of the panel it is pressed in: 表示 in the balance
// inquiry (account box and date), 追加 in the entry panel.
TEST_F(EntryPanelTest, EnterRunsTheButtonOfItsPanel) {
    ShowActive();
    Fill(u"2004/04/01"_qs, u"現金"_qs, u"100"_qs, u"売上高"_qs, u"100"_qs, u"売上"_qs);
    form.Combo3->setEditText(u"現金"_qs);
    form.Text5->setText(u"2004/04/01"_qs);
    struct Case {
        const char* where;
        QWidget* field;
        size_t journalRows;
        QString balance;
    };
    const Case cases[] = {
        {"inquiry date", form.Text5, 0, u"50,000"_qs},
        {"inquiry account", EditOf(form.Combo3), 0, u"50,000"_qs},
        {"entry description", form.Text4, 1, u"50,000"_qs},
        {"inquiry date after the entry", form.Text5, 1, u"50,100"_qs},
    };
    for (const Case& c : cases) {
        c.field->setFocus();
        QTest::keyClick(c.field, Qt::Key_Return);
        EXPECT_EQ(ctx.book.journal.size(), c.journalRows) << c.where;
        EXPECT_EQ(form.Label9->text(), c.balance) << c.where;
        EXPECT_EQ(form.Label12->text(), u"現金") << c.where;
    }
    EXPECT_TRUE(prompts.allConsumed());
}

// The search row's count carries thousands separators, as amounts do.
TEST_F(EntryPanelTest, SearchCountHasThousandsSeparators) {
    form.journalModel().ResetWith([this] {
        for (int i = 0; i < 1234; ++i) {
            ctx.book.insertEntry(Row(u"2024/04/01"_qs, u"現金"_qs, u"100"_qs, u"売上高"_qs,
                                     i % 2 == 0 ? u"偶数"_qs : u"奇数"_qs, u"20240401111"_qs));
        }
    });
    JournalSearchRow& search = *form.SearchRow;
    search.SearchText->setText(u"偶数"_qs);
    EXPECT_EQ(search.SearchCount->text(), u"617件 / 全1,234件"_qs);
    search.clearSearch();
    EXPECT_EQ(search.SearchCount->text(), u"1,234件 / 全1,234件"_qs);
}
