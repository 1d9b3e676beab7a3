#include "gui/widgets/entry_fields.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "book/book.h"
#include "gui/widgets/amount_field.h"
#include "gui/widgets/design_layout.h"
#include "gui/widgets/text_limits.h"
#include "gui/widgets/up_down.h"

QComboBox* MakeAccountBox(QWidget* parent, const char* name) {
    QComboBox* box = Make<QComboBox>(parent, name);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMaxVisibleItems(20);
    // A book file keeps 30 bytes of an account name in a journal row.
    LimitField(box, 30);
    return box;
}

QLineEdit* MakeField(QWidget* parent, const char* name, int maxBytes, bool rightAligned) {
    QLineEdit* e = Make<QLineEdit>(parent, name);
    if (rightAligned) {
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    LimitField(e, maxBytes);
    return e;
}

QLineEdit* MakeNumberField(QWidget* parent, const char* name, int maxBytes, bool rightAligned) {
    QLineEdit* e = Make<QLineEdit>(parent, name);
    if (rightAligned) {
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    LimitNumberField(e, maxBytes);
    return e;
}

EntryTexts EntryFields::EnteredTexts() const {
    return EntryTexts{Text1->text(),         Combo1->currentText(), Text2->text(),
                      Combo2->currentText(), Text3->text(),         Text4->text()};
}

void EntryFields::BuildEntryFields(QWidget* frame, int dateBytes) {
    Label1 = MakeLabel(frame, "Label1", QStringLiteral("日付"));
    Text1 = MakeNumberField(frame, "Text1", dateBytes);
    UpDown1 = Make<UpDown>(frame, "UpDown1");
    ConnectDateStepping(UpDown1, Text1);
    Label2 = MakeLabel(frame, "Label2", QStringLiteral("例：2004/01/10"));
    Label3 = MakeLabel(frame, "Label3", QStringLiteral("借方"));
    Combo1 = MakeAccountBox(frame, "Combo1");
    Label4 = MakeLabel(frame, "Label4", QStringLiteral("借方金額"));
    Text2 = MakeNumberField(frame, "Text2", limits::kAmount, true);
    ReformatOnFocusOut(Text2);
    Label5 = MakeLabel(frame, "Label5", QStringLiteral("貸方"));
    Combo2 = MakeAccountBox(frame, "Combo2");
    Label6 = MakeLabel(frame, "Label6", QStringLiteral("貸方金額"));
    Text3 = MakeNumberField(frame, "Text3", limits::kAmount, true);
    ReformatOnFocusOut(Text3);
    Label7 = MakeLabel(frame, "Label7", QStringLiteral("適用"));
    Text4 = MakeField(frame, "Text4", limits::kDescription);
}
