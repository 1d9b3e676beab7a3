// Form1's outer size, place and state, as the settings file keeps them in
// twips, and the correction once the window system has framed the window.
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWindow>
#include <algorithm>

#include "gui/app/main_window.h"
#include "gui/app/window_placement.h"
#include "gui/widgets/design_layout.h"

QSize Form1::FrameExtra() const {
    return frameGeometry().size() - geometry().size();
}

int Form1::OuterHeightTwips() const {
    return PixelsToTwips(frameGeometry().height());
}
int Form1::OuterWidthTwips() const {
    return PixelsToTwips(frameGeometry().width());
}
int Form1::OuterTopTwips() const {
    return PixelsToTwips(frameGeometry().top());
}
int Form1::OuterLeftTwips() const {
    return PixelsToTwips(frameGeometry().left());
}

void Form1::SetOuterHeightTwips(int twips) {
    pendingOuter_ = QSize(frameGeometry().width(), TwipsToPixels(twips));
    resize(width(), std::max(1, TwipsToPixels(twips) - FrameExtra().height()));
}
void Form1::SetOuterWidthTwips(int twips) {
    pendingOuter_ = QSize(TwipsToPixels(twips), frameGeometry().height());
    resize(std::max(1, TwipsToPixels(twips) - FrameExtra().width()), height());
}

void Form1::CorrectForFrame() {
    if (!isVisible() || FrameExtra().isNull()) {
        return;  // not framed yet (or never: then the size is already right)
    }
    if (!pendingOuter_.isEmpty()) {
        const QSize extra = FrameExtra();
        const QSize outer = pendingOuter_;
        pendingOuter_ = QSize();
        if (!isMaximized() && !isMinimized() && !isFullScreen()) {
            resize(std::max(1, outer.width() - extra.width()),
                   std::max(1, outer.height() - extra.height()));
        }
    }
    if (fitAfterFrame_) {
        // The real frame may be taller than the one guessed at start-up.
        fitAfterFrame_ = false;
        FitIntoWorkArea();
        fitAfterFrame_ = false;
    }
}

void Form1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    CorrectForFrame();
}

void Form1::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    CorrectForFrame();
}
void Form1::SetOuterTopTwips(int twips) {
    move(pos().x(), TwipsToPixels(twips));
}
void Form1::SetOuterLeftTwips(int twips) {
    move(TwipsToPixels(twips), pos().y());
}

int Form1::WindowStateCode() const {
    if (isMinimized()) {
        return 1;
    }
    if (isMaximized()) {
        return 2;
    }
    return 0;
}

void Form1::SetWindowStateCode(int code) {
    Qt::WindowStates s = windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    if (code == 1) {
        s |= Qt::WindowMinimized;
    } else if (code == 2) {
        s |= Qt::WindowMaximized;
    }
    setWindowState(s);
}

QRect Form1::NormalOuterGeometry() const {
    if (!isMaximized() && !isMinimized() && !isFullScreen()) {
        return frameGeometry();
    }
    // The place the window goes back to on restore-down, with its frame.
    const QWindow* handle = windowHandle();
    const QMargins frame = handle != nullptr ? handle->frameMargins() : QMargins();
    return normalGeometry().marginsAdded(frame);
}

void Form1::SetOuterGeometry(const QRect& outer) {
    pendingOuter_ = outer.size();
    const QSize extra = FrameExtra();
    resize(std::max(1, outer.width() - extra.width()),
           std::max(1, outer.height() - extra.height()));
    move(outer.topLeft());
}

void Form1::FitIntoWorkArea() {
    if (isMaximized() || isMinimized() || isFullScreen()) {
        return;
    }
    QList<QRect> areas;
    // The primary screen first: a window on no screen at all goes there
    // when it is as near to it as to any other.
    if (const QScreen* primary = QGuiApplication::primaryScreen()) {
        areas.push_back(primary->availableGeometry());
    }
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen != QGuiApplication::primaryScreen()) {
            areas.push_back(screen->availableGeometry());
        }
    }
    // Until the window is framed, its size is either the outer size it is to
    // have (set from the settings file) or its inner one, to which a title bar
    // is added here, so a first start does not reach under the bottom panel.
    const bool framed = !FrameExtra().isNull();
    const bool sizedAsOuter = !pendingOuter_.isEmpty();
    const int guessed =
        framed || sizedAsOuter ? 0 : style()->pixelMetric(QStyle::PM_TitleBarHeight);
    const QRect outer = frameGeometry().adjusted(0, 0, 0, guessed);
    const QRect fitted = ::FitIntoWorkArea(outer, areas);
    if (fitted != outer) {
        if (framed || sizedAsOuter) {
            SetOuterGeometry(fitted);
        } else {
            resize(fitted.width(), std::max(1, fitted.height() - guessed));
            move(fitted.topLeft());
        }
    }
    fitAfterFrame_ = FrameExtra().isNull();
}
