#pragma once

#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>

#include "gui/accounts/account_list_window.h"
#include "gui/app/main_window_fixture.h"

// Focus moves as the class boxes see them from the keyboard.
inline void Enter(QWidget* w) {
    QFocusEvent e(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(w, &e);
}
inline void Leave(QWidget* w) {
    QFocusEvent e(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(w, &e);
}

// Row index of a name in the editor's list, or -1.
inline int RowNamed(const Form2& w, const QString& name) {
    for (int i = 0; i < w.RowCount(); ++i) {
        if (w.RowAt(i).name == name) {
            return i;
        }
    }
    return -1;
}

// The sample book in memory and the account list editor in its menu form,
// driven directly (the menu opens the same window through Prompts::exec).
class AccountEditorTest : public MainWindowTest {
  protected:
    AccountEditorTest() {
        ctx.book = SampleBook();
        form.RefillAccountBoxes();
    }

    // Fills the entry area as a user would (top class and second level by
    // their place in the lists) and presses 追加.
    static void Add(Form2& w, const QString& code, const QString& name, int top, int second,
                    const QString& balance) {
        w.Text3->setText(code);
        w.Text4->setText(name);
        Enter(w.Combo1);
        w.Combo1->setCurrentIndex(top);
        Leave(w.Combo1);
        Enter(w.Combo2);
        w.Combo2->setCurrentIndex(second);
        Leave(w.Combo2);
        if (w.Text1->isEnabled()) {
            w.Text1->setText(balance);
        }
        w.Command4->click();
    }

    static QStringList Column(const Form2& w, int column) {
        QStringList texts;
        for (int i = 0; i < w.RowCount(); ++i) {
            const AccountListRow r = w.RowAt(i);
            const QString cells[] = {r.code, r.name, r.class1, r.class2, r.class3, r.balanceText};
            texts.push_back(cells[column]);
        }
        return texts;
    }
};
