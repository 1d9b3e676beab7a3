#include "gui/widgets/design_layout.h"

#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text) {
    return Make<QLabel>(parent, name, text);
}

QGroupBox* MakeFrame(QWidget* parent, const char* name, const QString& title) {
    QGroupBox* f = Make<QGroupBox>(parent, name);
    f->setTitle(title);
    return f;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption) {
    QPushButton* b = Make<QPushButton>(parent, name, caption);
    b->setAutoDefault(false);
    return b;
}

QHBoxLayout* ButtonRow(std::initializer_list<QWidget*> buttons) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QWidget* b : buttons) {
        row->addWidget(b);
    }
    return row;
}

QFont DesignFont(double points) {
    QFont f(QStringLiteral("ＭＳ Ｐゴシック"));
    f.setPointSizeF(points);
    return f;
}
