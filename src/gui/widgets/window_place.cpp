#include "gui/widgets/window_place.h"

#include <QEvent>
#include <QLayout>
#include <QPoint>
#include <QWidget>
#include <optional>

namespace {
class PlaceKeeper : public QObject {
  public:
    explicit PlaceKeeper(QWidget* window) : QObject(window), window_(window) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_) {
            return false;
        }
        if (event->type() == QEvent::Hide && window_->isWindow()) {
            place_ = window_->pos();
        } else if (event->type() == QEvent::Show && place_) {
            // Before the window system maps it: no jump on the screen.
            window_->move(*place_);
        }
        return false;
    }

  private:
    QWidget* window_;
    std::optional<QPoint> place_;
};

class SizeFixer : public QObject {
  public:
    SizeFixer(QWidget* dialog, QSize design) : QObject(dialog), dialog_(dialog), design_(design) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == dialog_ &&
            (event->type() == QEvent::Show || event->type() == QEvent::LayoutRequest)) {
            Fix();
        }
        return false;
    }
    void Fix() {
        QSize needed = dialog_->sizeHint();
        if (const QLayout* layout = dialog_->layout()) {
            needed = needed.expandedTo(layout->minimumSize());
        }
        const QSize size = design_.expandedTo(needed);
        if (dialog_->minimumSize() != size || dialog_->maximumSize() != size) {
            dialog_->setFixedSize(size);
        }
    }

  private:
    QWidget* dialog_;
    QSize design_;
};
}  // namespace

void KeepPlaceAcrossShows(QWidget* window) {
    window->installEventFilter(new PlaceKeeper(window));
}

void FixDialogSize(QWidget* dialog, QSize design) {
    dialog->setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    dialog->setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    dialog->setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, true);
    auto* fixer = new SizeFixer(dialog, design);
    fixer->Fix();
    dialog->installEventFilter(fixer);
}
