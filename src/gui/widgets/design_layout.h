#pragma once

#include <QString>
#include <initializer_list>

class QFont;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

// Windows are laid out in design units: 15 twips are one logical pixel at 96 dpi.
constexpr int TwipsToPixels(int twips) {
    return (twips + 7) / 15;
}
constexpr int PixelsToTwips(int pixels) {
    return pixels * 15;
}

// The title bar of every window but the main one: caption and close box, no
// minimise or maximise box.
constexpr Qt::WindowFlags kCaptionAndCloseOnly =
    Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// A control of type W under parent, named as the design names it.
template <class W>
W* Make(QWidget* parent, const char* name) {
    W* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// The same, with its caption.
template <class W>
W* Make(QWidget* parent, const char* name, const QString& caption) {
    W* w = Make<W>(parent, name);
    w->setText(caption);
    return w;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text);
QGroupBox* MakeFrame(QWidget* parent, const char* name, const QString& title);
// A button Enter does not click unless it is made the default one.
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption);

// The design's face ＭＳ Ｐゴシック (the start-up maps it to an installed one) at
// a size in points.
QFont DesignFont(double points);

// A row of buttons standing at its right end, in this order.
QHBoxLayout* ButtonRow(std::initializer_list<QWidget*> buttons);

// A control at its design place and size, in twips relative to its parent.
template <class W>
W* Place(W* w, int x, int y, int width, int height) {
    w->setGeometry(TwipsToPixels(x), TwipsToPixels(y), TwipsToPixels(width), TwipsToPixels(height));
    return w;
}

// A control whose design gives only its place: its natural size there.
template <class W>
W* Place(W* w, int x, int y) {
    w->adjustSize();
    w->move(TwipsToPixels(x), TwipsToPixels(y));
    return w;
}
