#include "gui/widgets/refusal_tip.h"

#include <QEvent>
#include <QLabel>
#include <QWidget>
#include <QWindow>

namespace {
const QString kTipName = QStringLiteral("RefusalTip");

// Hides the note once its field is left, hidden or its window deactivated.
class TipCloser : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::FocusOut:
            case QEvent::Hide:
            case QEvent::WindowDeactivate:
                HideRefusalTip(static_cast<QWidget*>(watched));
                break;
            default:
                break;
        }
        return false;
    }
};

QLabel* MakeTip(QWidget* field) {
    // A window of its own so it may reach past the field's frame, owned by
    // the field so it goes with it.
    auto* tip = new QLabel(field, Qt::ToolTip | Qt::FramelessWindowHint |
                                      Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
    tip->setObjectName(kTipName);
    tip->setAttribute(Qt::WA_TransparentForMouseEvents);
    tip->setAttribute(Qt::WA_ShowWithoutActivating);
    tip->setFocusPolicy(Qt::NoFocus);
    tip->setForegroundRole(QPalette::ToolTipText);
    tip->setBackgroundRole(QPalette::ToolTipBase);
    tip->setAutoFillBackground(true);
    tip->setFrameStyle(QFrame::Box | QFrame::Plain);
    tip->setMargin(2);
    field->installEventFilter(new TipCloser(tip));
    return tip;
}
}  // namespace

QLabel* RefusalTipOf(const QWidget* field) {
    return field->findChild<QLabel*>(kTipName, Qt::FindDirectChildrenOnly);
}

void ShowRefusalTip(QWidget* field, const QString& text) {
    QLabel* tip = RefusalTipOf(field);
    if (tip == nullptr) {
        tip = MakeTip(field);
    }
    tip->setText(text);
    tip->adjustSize();
    // Above the field: below it is where the input method shows its candidates.
    tip->move(field->mapToGlobal(QPoint(0, -tip->height())));
    tip->show();
    // The X11 platform applies input transparency only when the flag changes
    // on a window that exists, not when the window is created with it.
    if (QWindow* handle = tip->windowHandle()) {
        handle->setFlags(handle->flags() & ~Qt::WindowTransparentForInput);
        handle->setFlags(handle->flags() | Qt::WindowTransparentForInput);
    }
}

void HideRefusalTip(QWidget* field) {
    if (QLabel* tip = RefusalTipOf(field)) {
        tip->hide();
    }
}
