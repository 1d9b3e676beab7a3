#include "gui/widgets/suggestion_list.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

namespace {
class SuggestionList : public QObject {
  public:
    SuggestionList(QComboBox* box, QCompleter* completer)
        : QObject(completer), box_(box), completer_(completer), list_(completer->popup()) {
        list_->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
        list_->setAttribute(Qt::WA_ShowWithoutActivating);
        list_->installEventFilter(this);
        // A focus that moves without the box seeing it go (a click into
        // another field while the input method confirms, a window of the
        // input method's own taking it for a moment) still closes the list.
        connect(qApp, &QApplication::focusChanged, this, [this] { CloseUnlessFocused(); });
    }

    // The box's keys and focus come to the box from the keyboard, to its line
    // edit when they are sent to it directly; the window's moves close the list.
    void Watch(QObject* object) { object->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == list_) {
            if (event->type() == QEvent::Show && !BoxFocused()) {
                // A completion that arrives after the focus has gone (the
                // input method confirming into the box it has just left).
                QMetaObject::invokeMethod(
                    this, [this] { CloseUnlessFocused(); }, Qt::QueuedConnection);
            }
            return false;
        }
        if (!list_->isVisible()) {
            return false;
        }
        switch (event->type()) {
            case QEvent::KeyPress:
                return OnKey(static_cast<QKeyEvent*>(event));
            case QEvent::FocusOut:
            case QEvent::Move:
            case QEvent::WindowDeactivate:
            case QEvent::Hide:
                list_->hide();
                break;
            default:
                break;
        }
        return false;
    }

  private:
    bool BoxFocused() const {
        const QWidget* focus = QApplication::focusWidget();
        return focus != nullptr && (focus == box_ || focus == box_->lineEdit()) &&
               box_->isVisible();
    }

    void CloseUnlessFocused() {
        if (list_->isVisible() && !BoxFocused()) {
            list_->hide();
        }
    }

    bool OnKey(QKeyEvent* key) {
        switch (key->key()) {
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
            case Qt::Key_Escape:
                QCoreApplication::sendEvent(list_, key);
                return true;
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Tab: {
                const QModelIndex current = list_->currentIndex();
                list_->hide();
                if (!current.isValid()) {
                    return false;
                }
                // A list that matches by code as well names the account to take.
                const QVariant name = current.data(Qt::UserRole);
                box_->setEditText(name.isValid()
                                      ? name.toString()
                                      : current.data(completer_->completionRole()).toString());
                return true;
            }
            default:
                return false;
        }
    }

    QComboBox* box_;
    QCompleter* completer_;
    QAbstractItemView* list_;
};
}  // namespace

void ListSuggestions(QComboBox* box) {
    auto* list = new SuggestionList(box, box->completer());
    list->Watch(box);
    list->Watch(box->lineEdit());
    list->Watch(box->window());
}
