#include "gui/widgets/up_down.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include "book/date_text.h"

UpDown::UpDown(QWidget* parent) : QWidget(parent) {
    up_ = new QToolButton(this);
    up_->setObjectName(QStringLiteral("up"));
    up_->setArrowType(Qt::UpArrow);
    up_->setAutoRepeat(true);
    up_->setFocusPolicy(Qt::NoFocus);
    down_ = new QToolButton(this);
    down_->setObjectName(QStringLiteral("down"));
    down_->setArrowType(Qt::DownArrow);
    down_->setAutoRepeat(true);
    down_->setFocusPolicy(Qt::NoFocus);
    connect(up_, &QToolButton::clicked, this, &UpDown::upClicked);
    connect(down_, &QToolButton::clicked, this, &UpDown::downClicked);
}

void UpDown::resizeEvent(QResizeEvent*) {
    const int half = height() / 2;
    up_->setGeometry(0, 0, width(), half);
    down_->setGeometry(0, half, width(), height() - half);
}

namespace {
// Up and Down in the field do what the arrows do.
class StepKeys : public QObject {
  public:
    StepKeys(QLineEdit* field) : QObject(field), field_(field) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == field_ && event->type() == QEvent::KeyPress && !field_->isReadOnly()) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->modifiers() == Qt::NoModifier &&
                (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
                field_->setText(StepDate(field_->text(), key->key() == Qt::Key_Up ? 1 : -1));
                return true;
            }
        }
        return false;
    }

  private:
    QLineEdit* field_;
};
}  // namespace

void ConnectDateStepping(UpDown* upDown, QLineEdit* field) {
    QObject::connect(upDown, &UpDown::upClicked, field,
                     [field] { field->setText(StepDate(field->text(), 1)); });
    QObject::connect(upDown, &UpDown::downClicked, field,
                     [field] { field->setText(StepDate(field->text(), -1)); });
    field->installEventFilter(new StepKeys(field));
}
