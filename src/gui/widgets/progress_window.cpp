#include "gui/widgets/progress_window.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include "gui/widgets/design_layout.h"

Form16::Form16(QWidget* owner)
    : QWidget(owner, Qt::Tool | kCaptionAndCloseOnly),
      Label1(new QLabel(QStringLiteral("処理中につきしばらくお待ちください。"), this)),
      Label3(new QLabel(QStringLiteral("0％進行"), this)),
      ProgressBar1(new QProgressBar(this)),
      Label2(new QLabel(QStringLiteral("処理詳細："), this)),
      Command1(new QPushButton(QStringLiteral("OK"), this)) {
    setObjectName(QStringLiteral("Form16"));
    Label1->setObjectName(QStringLiteral("Label1"));
    Label3->setObjectName(QStringLiteral("Label3"));
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    Label2->setObjectName(QStringLiteral("Label2"));
    Command1->setObjectName(QStringLiteral("Command1"));

    setWindowTitle(QStringLiteral("処理中..."));
    setFixedSize(TwipsToPixels(4695), TwipsToPixels(1200));
    Place(Label1, 120, 90, 3120, 240);
    Place(Label3, 3240, 90, 1335, 240);
    Label3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Place(ProgressBar1, 120, 390, 4455, 240);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    Place(Label2, 120, 780, 3480, 300);
    Place(Command1, 3660, 735, 915, 360);
    connect(Command1, &QPushButton::clicked, this, &QWidget::close);
}

void Form16::show() {
    if (!shownOnce_) {
        shownOnce_ = true;
        const QScreen* screen =
            parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    QWidget::show();
    raise();
    repaintNow();
}

void Form16::setCaption(const QString& text) {
    setWindowTitle(text);
    repaintNow();
}

void Form16::setState(const QString& text) {
    Label1->setText(text);
    repaintNow();
}

void Form16::setDetail(const QString& text) {
    Label2->setText(text);
    repaintNow();
}

void Form16::setPercent(const QString& text) {
    Label3->setText(text);
    repaintNow();
}

void Form16::setMaximum(int maximum) {
    ProgressBar1->setMaximum(maximum);
    repaintNow();
}

void Form16::setValue(int value) {
    ProgressBar1->setValue(value);
    repaintNow();
}

void Form16::setOkEnabled(bool enabled) {
    Command1->setEnabled(enabled);
    repaintNow();
}

void Form16::repaintNow() {
    if (isVisible()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}
