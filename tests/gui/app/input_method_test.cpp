// Japanese input: what an input method commits and what a paste brings is cut
// to what a field can hold, a composition is never lost to a command, the
// suggestion list of an account box only picks, and number fields take
// full-width digits as half-width ones.
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>

#include "gui/app/main_window_fixture.h"
#include "gui/journal/entry_correction_window.h"
#include "gui/widgets/text_limits.h"

namespace {

// The input method shows a composition, then the user confirms it.
void Compose(QObject* field, const QString& composing) {
    QInputMethodEvent event(composing, {});
    QApplication::sendEvent(field, &event);
}
void Confirm(QObject* field, const QString& text) {
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(field, &event);
}

// The note for an insertion cut to 30 bytes, naming what was left out.
QString TooLong(const QString& leftOut) {
    return TooLongMessage(30) + u"\n"_qs + LeftOutMessage(leftOut);
}

void Paste(QWidget* field, const QString& text) {
    QApplication::clipboard()->setText(text);
    QTest::keySequence(field, QKeySequence::Paste);
}

class InputMethodTest : public MainWindowTest {
  protected:
    InputMethodTest() {
        ctx.book = SampleBook();
        form.RefillAccountBoxes();
    }
    void FillAllBut(QWidget* left) {
        form.Text1->setText(u"2004/04/01"_qs);
        form.Combo1->setEditText(u"消耗品費"_qs);
        form.Text2->setText(u"100"_qs);
        form.Combo2->setEditText(u"現金"_qs);
        form.Text3->setText(u"100"_qs);
        form.Text4->setText(u"文具"_qs);
        if (auto* edit = qobject_cast<QLineEdit*>(left)) {
            edit->clear();
        } else if (auto* box = qobject_cast<QComboBox*>(left)) {
            box->setEditText(QString());
        }
    }
};

TEST_F(InputMethodTest, InsertionsKeepWhatFits) {
    ShowActive();
    const QString full15 = QString(15, u'あ');
    struct Case {
        const char* what;
        bool paste;      // else composed and confirmed
        QString before;  // the field's text, the caret at its end
        QString inserted;
        QString after;
        QString tooltip;
    };
    const Case cases[] = {
        {"commit within the limit", false, u"文具"_qs, u"と用紙"_qs, u"文具と用紙"_qs, QString()},
        {"commit of 16 into 15", false, QString(), QString(16, u'あ'), full15, TooLong(u"あ"_qs)},
        {"commit onto 14", false, QString(14, u'い'), u"うえお"_qs, QString(14, u'い') + u"う"_qs,
         TooLong(u"えお"_qs)},
        {"commit with an emoji", false, QString(), u"🍣を食べた"_qs, u"を食べた"_qs,
         UnstorableCharacterMessage(u"🍣"_qs)},
        {"commit with both", false, QString(13, u'い'), u"𠮷野家で"_qs,
         QString(13, u'い') + u"野家"_qs,
         UnstorableCharacterMessage(u"𠮷"_qs) + u"\n"_qs + TooLong(u"で"_qs)},
        {"commit of the input method's dashes", false, QString(), u"1〜2−3"_qs, u"1～2－3"_qs,
         QString()},
        {"paste over the limit", true, u"用紙"_qs, QString(20, u'紙'),
         u"用紙"_qs + QString(13, u'紙'), TooLong(QString(7, u'紙'))},
        {"paste with an accent", true, QString(), u"café au lait"_qs, u"caf au lait"_qs,
         UnstorableCharacterMessage(u"é"_qs)},
    };
    QLineEdit* field = form.Text4;  // 30 bytes
    field->setFocus();
    for (const Case& c : cases) {
        field->setText(c.before);
        field->setToolTip(QString());
        if (c.paste) {
            Paste(field, c.inserted);
        } else {
            Compose(field, c.inserted);
            Confirm(field, c.inserted);
        }
        EXPECT_EQ(field->text(), c.after) << c.what;
        EXPECT_EQ(field->toolTip(), c.tooltip) << c.what;
    }

    // The field's own menu pastes the same way.
    field->setText(QString(14, u'い'));
    QApplication::clipboard()->setText(u"🍣うえお"_qs);
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(2, 2),
                                field->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(field, &menuEvent);
    QMenu* menu = field->findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    QAction* paste = nullptr;
    for (QAction* a : menu->actions()) {
        if (a->text().startsWith(u"貼り付け")) {
            paste = a;
        }
    }
    ASSERT_NE(paste, nullptr);
    paste->trigger();
    menu->close();
    EXPECT_EQ(field->text(), QString(14, u'い') + u"う"_qs);
    EXPECT_EQ(field->toolTip(),
              UnstorableCharacterMessage(u"🍣"_qs) + u"\n"_qs + TooLong(u"えお"_qs));

    // An account box cuts like the other fields, whichever of the box and its
    // line edit the events go to.
    EditOf(form.Combo1)->setFocus();
    for (QObject* target :
         {static_cast<QObject*>(form.Combo1), static_cast<QObject*>(EditOf(form.Combo1))}) {
        form.Combo1->setEditText(QString());
        Compose(target, QString(16, u'か'));
        Confirm(target, QString(16, u'か'));
        EXPECT_EQ(form.Combo1->currentText(), QString(15, u'か'));
    }
}

TEST_F(InputMethodTest, CompositionThatWouldNotFitSaysSoBeforeTheCommit) {
    ShowActive();
    QLineEdit* field = form.Text4;
    field->setFocus();
    field->setText(QString(13, u'い'));
    Compose(field, u"う"_qs);  // 28 bytes: fits
    EXPECT_TRUE(field->toolTip().isEmpty());
    Compose(field, u"うえ"_qs);  // 30
    EXPECT_TRUE(field->toolTip().isEmpty());
    Compose(field, u"うえお"_qs);  // 32: the limit shows while composing, with what is left out
    EXPECT_EQ(field->toolTip(), TooLong(u"お"_qs));
    EXPECT_EQ(field->text(), QString(13, u'い'));  // nothing cut yet
    Compose(field, u"うえ"_qs);                    // back within the limit
    EXPECT_TRUE(field->toolTip().isEmpty());
    Compose(field, u"🍣"_qs);
    EXPECT_EQ(field->toolTip(), UnstorableCharacterMessage(u"🍣"_qs));
    Compose(field, QString());  // cancelled
    EXPECT_TRUE(field->toolTip().isEmpty());
    EXPECT_EQ(field->text(), QString(13, u'い'));
}

TEST_F(InputMethodTest, NumberFieldsTakeFullWidthAsHalfWidthWithoutTheInputMethod) {
    ShowActive();
    for (QLineEdit* field : {form.Text1, form.Text2, form.Text3, form.Text5}) {
        QInputMethodQueryEvent query(Qt::ImEnabled);
        QApplication::sendEvent(field, &query);
        EXPECT_FALSE(query.value(Qt::ImEnabled).toBool()) << field->objectName().toStdString();
    }
    EXPECT_TRUE(EditOf(form.Combo1)->testAttribute(Qt::WA_InputMethodEnabled));

    struct Case {
        QLineEdit* field;
        QString pasted;
        QString shown;
    };
    const Case cases[] = {
        {form.Text1, u"２０２５／０３／２８"_qs, u"2025/03/28"_qs},
        {form.Text1, u"2025／03／28"_qs, u"2025/03/28"_qs},  // 16 bytes as typed, 10 as kept
        {form.Text2, u"－１，０００"_qs, u"-1,000"_qs},
        {form.Text3, u"ｰ500．5"_qs, u"-500.5"_qs},
        {form.Text5, u"２００４/１/９"_qs, u"2004/1/9"_qs},
    };
    for (const Case& c : cases) {
        c.field->setFocus();
        c.field->clear();
        Paste(c.field, c.pasted);
        EXPECT_EQ(c.field->text(), c.shown) << c.pasted.toStdString();
        EXPECT_TRUE(c.field->toolTip().isEmpty()) << c.pasted.toStdString();
    }

    // A full-width entry is added as if typed half-width.
    FillAllBut(form.Text1);
    form.Text1->setFocus();
    Paste(form.Text1, u"２００４／０４／０１"_qs);
    form.Text2->clear();
    Paste(form.Text2, u"３，０００"_qs);
    form.Text3->setText(u"3,000"_qs);
    form.Command5->click();
    ASSERT_EQ(ctx.book.journal.size(), 1u);
    EXPECT_EQ(ctx.book.journal[0].date, u"2004/04/01");
    EXPECT_EQ(ctx.book.journal[0].debitAmount, u"3,000");
}

TEST_F(InputMethodTest, EnterOnTheSuggestionListOnlyPicks) {
    ShowActive();
    QAbstractItemView* list = form.Combo1->completer()->popup();
    for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Tab}) {
        FillAllBut(form.Combo1);
        QLineEdit* edit = EditOf(form.Combo1);
        edit->setFocus();
        Confirm(edit, u"消耗"_qs);
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }));
        QTest::keyClick(edit, Qt::Key_Down);
        QTest::keyClick(edit, Qt::Key(key));
        EXPECT_EQ(form.Combo1->currentText(), u"消耗品費") << key;
        EXPECT_FALSE(list->isVisible()) << key;
        EXPECT_TRUE(ctx.book.journal.empty()) << key;
        EXPECT_EQ(QApplication::focusWidget(), form.Combo1) << key;
    }
    // The next Enter is the window's.
    QTest::keyClick(EditOf(form.Combo1), Qt::Key_Return);
    EXPECT_EQ(ctx.book.journal.size(), 1u);
    EXPECT_EQ(ctx.book.journal[0].debitAccount, u"消耗品費");

    // Esc closes the list and leaves the typed text.
    FillAllBut(form.Combo1);
    Confirm(EditOf(form.Combo1), u"消耗"_qs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }));
    QTest::keyClick(EditOf(form.Combo1), Qt::Key_Escape);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(form.Combo1->currentText(), u"消耗");
    EXPECT_EQ(ctx.book.journal.size(), 1u);
}

TEST_F(InputMethodTest, CommandsConfirmThePendingComposition) {
    ShowActive();
    // Alt+A while 文具 is still being composed in 適用: the entry holds it.
    FillAllBut(form.Text4);
    form.Text4->setFocus();
    Compose(form.Text4, u"文具"_qs);
    QTest::keyClick(form.Text4, Qt::Key_A, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ctx.book.journal.empty(); }));
    EXPECT_EQ(ctx.book.journal[0].description, u"文具");

    // The same in an account box, through 変更 of the correction window.
    form.ListView1->selectRow(0);
    prompts.expectDialog([&](QDialog& dialog) {
        auto& w = static_cast<Form7&>(dialog);
        w.Combo2->setFocus();
        w.Combo2->setEditText(QString());
        Compose(w.Combo2, u"普通預金"_qs);
        w.Command1->click();
        return QDialog::Accepted;
    });
    form.OnEditEntry();
    ASSERT_EQ(ctx.book.journal.size(), 1u);
    EXPECT_EQ(ctx.book.journal[0].creditAccount, u"普通預金");
}

// Alt pressed while composing, its letter taken by the input method: the
// menu bar is not left armed (the next Enter opened ファイル), the focus stays
// in the field, and the next Enter is the window's, with the composition.
TEST_F(InputMethodTest, AltWhileComposingLeavesNoMenuArmed) {
    ShowActive();
    FillAllBut(form.Text4);
    form.Text4->setFocus();
    Compose(form.Text4, u"文具"_qs);
    QTest::keyPress(form.Text4, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(form.Text4, Qt::Key_Alt, Qt::AltModifier);
    QApplication::processEvents();
    EXPECT_EQ(form.menuBar()->activeAction(), nullptr);
    EXPECT_FALSE(form.menuBar()->hasFocus());
    EXPECT_EQ(QApplication::focusWidget(), form.Text4);
    QTest::keyClick(form.Text4, Qt::Key_Return);
    EXPECT_FALSE(form.fileMenu->isVisible());
    ASSERT_EQ(ctx.book.journal.size(), 1u);
    EXPECT_EQ(ctx.book.journal[0].description, u"文具");
}

// The suggestion list of an account box closes however the focus leaves the
// box, also when the input method confirms into the box after the focus has
// gone (a click into 借方金額 after typing 売).
TEST_F(InputMethodTest, SuggestionsCloseWhenTheFocusLeavesTheBox) {
    ShowActive();
    QLineEdit* debit = EditOf(form.Combo1);
    QAbstractItemView* list = form.Combo1->completer()->popup();
    debit->setFocus();
    Confirm(debit, u"消耗"_qs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }));
    QTest::mouseClick(form.Text2, Qt::LeftButton);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), form.Text2);

    // Composed in the box, confirmed by the click that moved the focus away.
    form.Combo1->setEditText(QString());
    debit->setFocus();
    Compose(debit, u"消"_qs);
    form.Text2->setFocus();
    Confirm(debit, u"消"_qs);
    QApplication::processEvents();
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(form.Combo1->currentText(), u"消");
    QTest::keyClicks(form.Text2, u"500"_qs);
    QApplication::processEvents();
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(form.Text2->text(), u"500");
}

TEST_F(InputMethodTest, AConfirmedOrCancelledCompositionDoesNotComeBack) {
    ShowActive();
    QLineEdit* description = form.Text4;
    QLineEdit* credit = EditOf(form.Combo2);
    // Confirmed as the focus leaves: the same text confirmed again into the
    // next field, without being composed there, is a ghost.
    description->setFocus();
    Compose(description, u"かみ"_qs);
    Confirm(description, u"かみ"_qs);
    Confirm(credit, u"かみ"_qs);
    EXPECT_EQ(description->text(), u"かみ");
    EXPECT_TRUE(credit->text().isEmpty());

    // Cancelled with Esc, then confirmed when the focus moves.
    Compose(credit, u"げんきん"_qs);
    Compose(credit, QString());
    Confirm(credit, u"げんきん"_qs);
    EXPECT_TRUE(credit->text().isEmpty());

    // Confirmed by a command, then once more into the same field.
    form.Combo3->setFocus();
    Compose(form.Combo3, u"現金"_qs);
    form.Text5->setText(u"2004/01/10"_qs);
    form.Command1->click();
    Confirm(form.Combo3, u"現金"_qs);
    EXPECT_EQ(form.Combo3->currentText(), u"現金");
    EXPECT_EQ(form.Label12->text(), u"現金");

    // Composed again, the same text is taken again.
    Compose(description, u"かみ"_qs);
    Confirm(description, u"かみ"_qs);
    EXPECT_EQ(description->text(), u"かみかみ");
}

}  // namespace
