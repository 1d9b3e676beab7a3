/*
 * Shows how far a long task has got while that task keeps the GUI thread busy. The caller pushes
 * texts and numbers in through the setters, and each setter ends in repaintNow, which runs the
 * event loop briefly so the change is seen. The percentage text and the bar are set separately;
 * neither is worked out from the other.
 */
#include "app/progress_window.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

namespace {

// The design sizes are twips: 15 twips to a pixel.
QRect Twips(int left, int top, int width, int height) {
    // The window's 4695 by 1200 becomes 313 by 80 pixels; a size that is no multiple of 15 is cut
    // down.
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

}  // namespace

Form16::Form16(QWidget* owner)
    : QWidget(owner,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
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
    setFixedSize(Twips(0, 0, 4695, 1200).size());
    Label1->setGeometry(Twips(120, 90, 3120, 240));
    Label3->setGeometry(Twips(3240, 90, 1335, 240));
    Label3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ProgressBar1->setGeometry(Twips(120, 390, 4455, 240));
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    Label2->setGeometry(Twips(120, 780, 3480, 300));
    Command1->setGeometry(Twips(3660, 735, 915, 360));
    connect(Command1, &QPushButton::clicked, this, &QWidget::close);
}

void Form16::show() {
    // Centred on the first call alone, so a window the user has moved stays there when shown
    // again.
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
    // Before the window is shown, or after it is closed, the setters change the widgets without
    // running events.
    if (isVisible()) {
        // Clicks and keys are held back until normal event handling resumes, but timers and other
        // events are delivered, so a setter can run unrelated handlers before it returns.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}
