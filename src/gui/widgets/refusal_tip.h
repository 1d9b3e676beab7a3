#pragma once

#include <QString>

class QLabel;
class QWidget;

// A short note under a field that says why an input was refused. It takes
// neither the focus nor the mouse: a click on the control it covers reaches
// that control, and it goes away when the field loses the focus.
void ShowRefusalTip(QWidget* field, const QString& text);
void HideRefusalTip(QWidget* field);
// The field's note, shown or not; nullptr before the first refusal.
QLabel* RefusalTipOf(const QWidget* field);
