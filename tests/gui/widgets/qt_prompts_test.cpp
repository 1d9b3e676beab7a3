// The Qt forms of the program's file filters and message boxes.
#include <gtest/gtest.h>
#include <QApplication>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTest>

#include "book/app_state.h"
#include "gui/widgets/qt_prompts.h"

// A filter is a list of caption and pattern pairs split by '|', so the two pairs of the Excel case
// give two Qt filters. Patterns already in the caption's brackets are not repeated, semicolons
// become spaces and "*.*" becomes "*". The suffix comes from the first pattern; an empty filter
// accepts every file and has no suffix.
TEST(QtFilters, ProgramFiltersInQtForm) {
    const std::tuple<QString, QStringList, QString> cases[] = {
        {u"Torivoファイル(*.trvo)|*.trvo"_qs, {u"Torivoファイル (*.trvo)"_qs}, u"trvo"_qs},
        {u"Excelファイル(*.xls)|*.xls|すべてのファイル(*.*)|*.*"_qs,
         {u"Excelファイル (*.xls)"_qs, u"すべてのファイル (*)"_qs},
         u"xls"_qs},
        {u"Books|*.trvo;*.bak"_qs, {u"Books (*.trvo *.bak)"_qs}, u"trvo"_qs},
        {QString(), {u"* (*)"_qs}, QString()},
    };
    for (const auto& [filter, qt, suffix] : cases) {
        EXPECT_EQ(QtNameFilters(filter), qt) << filter.toStdString();
        EXPECT_EQ(DefaultSuffixOf(filter), suffix) << filter.toStdString();
    }
    // The inner line break becomes a plain "\n" and the one at the end is dropped.
    EXPECT_EQ(DisplayText(u"a\r\nb\r\n"_qs), u"a\nb");
}

TEST(QtMessageBoxes, TitleButtonsDefaultAndEscape) {
    using Answer = Prompts::Answer;
    using Buttons = Prompts::Buttons;
    struct Case {
        Buttons buttons;
        Answer defaultButton;
        QStringList captions;
        const char16_t* escape;
    };
    const Case cases[] = {
        {Buttons::Ok, Answer::Ok, {u"OK"_qs}, u"OK"},
        {Buttons::YesNo, Answer::No, {u"はい(&Y)"_qs, u"いいえ(&N)"_qs}, u"いいえ(&N)"},
        {Buttons::YesNoCancel,
         Answer::Yes,
         {u"はい(&Y)"_qs, u"いいえ(&N)"_qs, u"キャンセル"_qs},
         u"キャンセル"},
    };
    for (const Case& c : cases) {
        const auto box = BuildMessageBox(nullptr, u"一行目\r\n二行目\r\n"_qs,
                                         Prompts::Icon::Question, c.buttons, c.defaultButton);
        EXPECT_EQ(box->windowTitle(), ProgramTitle());
        EXPECT_EQ(box->text(), u"一行目\n二行目");
        EXPECT_EQ(box->icon(), QMessageBox::Question);
        QStringList captions;
        for (QAbstractButton* b : box->buttons()) {
            captions.push_back(b->text());
        }
        // QMessageBox arranges its buttons by role and platform style, so both lists are sorted
        // and only the set of captions is compared.
        captions.sort();
        QStringList expected = c.captions;
        expected.sort();
        EXPECT_EQ(captions, expected);
        ASSERT_NE(box->defaultButton(), nullptr);
        // The buttons carry their answer as a number in the dynamic property "answer"; the cast
        // turns it back into the enum.
        EXPECT_EQ(Answer(box->defaultButton()->property("answer").toInt()), c.defaultButton);
        ASSERT_NE(box->escapeButton(), nullptr);
        EXPECT_EQ(box->escapeButton()->text(), QString::fromUtf16(c.escape));
        // Enter answers with the default button.
        box->show();
        QTest::keyClick(box.get(), Qt::Key_Return);
        EXPECT_EQ(AnswerOf(*box, c.buttons), c.defaultButton);
    }
    // Closed without a button: the answer that changes nothing.
    const auto box =
        BuildMessageBox(nullptr, u"x"_qs, Prompts::Icon::None, Buttons::YesNoCancel, Answer::Yes);
    // This box is never shown and no button is clicked. The result is Cancel although the default
    // button is Yes, so the default counts only when it is really pressed.
    EXPECT_EQ(AnswerOf(*box, Buttons::YesNoCancel), Answer::Cancel);
    EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
}

TEST(QtPrinterSetup, ConfirmingButtonReadsOkNotPrint) {
    QPrinter printer;
    QPrintDialog dialog(&printer);
    PreparePrinterSetupDialog(dialog);
    dialog.show();
    QApplication::processEvents();
    QStringList texts;
    for (const QPushButton* b : dialog.findChildren<QPushButton*>()) {
        // The dialog also owns buttons that are not on view, and their captions do not matter to
        // the user. This is why it must be shown before the texts are gathered.
        if (b->isVisible()) {
            texts << b->text();
        }
    }
    EXPECT_TRUE(texts.contains(u"OK"_qs)) << texts.join(u'|').toStdString();
    // The caption depends on the language Qt runs in, so the Japanese forms and the English one
    // are all ruled out.
    EXPECT_FALSE(texts.contains(u"印刷"_qs) || texts.contains(u"&Print"_qs) ||
                 texts.contains(u"印刷(&P)"_qs))
        << texts.join(u'|').toStdString();
    EXPECT_FALSE(dialog.testOption(QAbstractPrintDialog::PrintToFile));
    dialog.reject();
}
