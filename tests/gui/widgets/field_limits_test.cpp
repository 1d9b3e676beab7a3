// Byte limits and unstorable characters in the text fields.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>

#include "gui/widgets/text_limits.h"
#include "gui/app/main_window_fixture.h"

TEST_F(MainWindowTest, TextFieldsRefuseWhatABookCannotHold) {
    ShowActive();
    QLineEdit* description = form.Text4;  // 30 bytes
    description->setFocus();
    CommitText(description, u"あいうえおかきくけこさしすせ"_qs);  // 28 bytes
    EXPECT_EQ(description->text().size(), 14);
    CommitText(description, u"そ"_qs);  // 30 bytes: still fits
    CommitText(description, u"た"_qs);  // 32 bytes: refused as a whole
    EXPECT_EQ(description->text(), u"あいうえおかきくけこさしすせそ");
    EXPECT_EQ(description->toolTip(), TooLongMessage(30));

    description->clear();
    CommitText(description, u"𠮷野家"_qs);  // no code in the page
    EXPECT_TRUE(description->text().isEmpty());
    EXPECT_EQ(description->toolTip(), UnstorableCharacterMessage(u"𠮷"_qs));
    QTest::keyClicks(description, u"ok"_qs);  // typing on clears the hint
    EXPECT_TRUE(description->toolTip().isEmpty());

    // A paste is refused like typing.
    QApplication::clipboard()->setText(u"café"_qs);
    description->clear();
    description->paste();
    EXPECT_TRUE(description->text().isEmpty());

    // The input method's dashes become the code page's own.
    CommitText(form.Text4, u"1〜2−3"_qs);
    EXPECT_EQ(form.Text4->text(), u"1～2－3");

    // The date field counts 10, the account boxes 30 bytes.
    form.Text1->setFocus();
    form.Text1->clear();
    QTest::keyClicks(form.Text1, u"2004/01/100"_qs);
    EXPECT_EQ(form.Text1->text(), u"2004/01/10");
    EditOf(form.Combo1)->setFocus();
    CommitText(EditOf(form.Combo1), QString(16, u'あ'));
    EXPECT_TRUE(form.Combo1->currentText().isEmpty());
}
