// Byte limits and unstorable characters in the text fields.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include "gui/app/main_window_fixture.h"
#include "gui/widgets/refusal_tip.h"
#include "gui/widgets/text_limits.h"

TEST_F(MainWindowTest, TextFieldsRefuseWhatABookCannotHold) {
    ShowActive();
    QLineEdit* description = form.Text4;  // 30 bytes
    description->setFocus();
    CommitText(description, u"あいうえおかきくけこさしすせ"_qs);  // 28 bytes
    EXPECT_EQ(description->text().size(), 14);
    CommitText(description, u"そ"_qs);  // 30 bytes: still fits
    CommitText(description, u"た"_qs);  // 32 bytes: refused as a whole
    EXPECT_EQ(description->text(), u"あいうえおかきくけこさしすせそ");
    EXPECT_EQ(description->toolTip(), TooLongMessage(30) + u"\n"_qs + LeftOutMessage(u"た"_qs));

    description->clear();
    CommitText(description, u"𠮷野家"_qs);  // no code in the page for the first one
    EXPECT_EQ(description->text(), u"野家");
    EXPECT_EQ(description->toolTip(), UnstorableCharacterMessage(u"𠮷"_qs));
    QTest::keyClicks(description, u"ok"_qs);  // typing on clears the hint
    EXPECT_TRUE(description->toolTip().isEmpty());

    // A character typed alone is refused.
    description->clear();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier, u"é"_qs);
    QApplication::sendEvent(description, &key);
    EXPECT_TRUE(description->text().isEmpty());
    EXPECT_EQ(description->toolTip(), UnstorableCharacterMessage(u"é"_qs));

    // The input method's dashes become the code page's own.
    CommitText(form.Text4, u"1〜2−3"_qs);
    EXPECT_EQ(form.Text4->text(), u"1～2－3");

    // The entry date counts 16 bytes, room for a date as people write it
    // (令和10年12月31日), the account boxes 30 bytes.
    form.Text1->setFocus();
    form.Text1->clear();
    QTest::keyClicks(form.Text1, u"2004/01/10000000000"_qs);
    EXPECT_EQ(form.Text1->text(), u"2004/01/10000000");
    EditOf(form.Combo1)->setFocus();
    CommitText(EditOf(form.Combo1), QString(16, u'あ'));
    EXPECT_EQ(form.Combo1->currentText(), QString(15, u'あ'));
}

// The refusal note goes above its field (below it the input method shows its
// candidates) and covers part of the field above; a click there must reach
// that field, and the note goes once the field is left.
TEST_F(MainWindowTest, RefusalNoteLetsTheClickThrough) {
    ShowActive();
    form.Text2->setFocus();
    form.Text2->clear();
    QTest::keyClicks(form.Text2, u"123456789012345678901"_qs);  // the 21st is refused
    QLabel* tip = RefusalTipOf(form.Text2);
    ASSERT_NE(tip, nullptr);
    ASSERT_TRUE(tip->isVisible());
    EXPECT_EQ(tip->text(), TooLongMessage(20));
    EXPECT_LE(tip->geometry().bottom(), form.Text2->mapToGlobal(QPoint(0, 0)).y());
    EXPECT_EQ(QApplication::focusWidget(), form.Text2);  // shown without taking the focus
    QLineEdit* above = EditOf(form.Combo1);
    const QRect aboveRect(above->mapToGlobal(QPoint(0, 0)), above->size());
    const QRect overlap = tip->geometry() & aboveRect;
    ASSERT_FALSE(overlap.isEmpty());  // the note lies over the debit account box
    EXPECT_TRUE(tip->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(tip->windowFlags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_NE(QApplication::widgetAt(overlap.center()), tip);
    QTest::mouseClick(above, Qt::LeftButton, {}, above->mapFromGlobal(overlap.center()));
    EXPECT_TRUE(QApplication::focusWidget() == above || QApplication::focusWidget() == form.Combo1);
    EXPECT_FALSE(tip->isVisible());
    CommitText(above, u"現金"_qs);
    EXPECT_EQ(form.Combo1->currentText(), u"現金");
    EXPECT_EQ(form.Text2->text(), u"12345678901234567890");
}
