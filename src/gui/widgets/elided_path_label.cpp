#include "gui/widgets/elided_path_label.h"

#include <algorithm>

ElidedPathLabel::ElidedPathLabel(QWidget* parent) : QLabel(parent) {
    // Never asks for the width of its text: a long path would otherwise widen
    // the window (and that width be saved for the next start).
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setMinimumWidth(1);
}

void ElidedPathLabel::setPath(const QString& path) {
    path_ = path;
    setToolTip(path);
    showElided();
}

void ElidedPathLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    showElided();
}

void ElidedPathLabel::showElided() {
    // The file name at the end matters most; the folders give way in the middle.
    setText(fontMetrics().elidedText(path_, Qt::ElideMiddle, std::max(1, contentsRect().width())));
}
