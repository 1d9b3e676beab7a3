#include "gui/widgets/amount_field.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>

#include "book/amount_text.h"

namespace {
bool ElsewhereForAMoment(Qt::FocusReason reason) {
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

class ReformatFilter : public QObject {
  public:
    explicit ReformatFilter(QLineEdit* field) : QObject(field), field_(field) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only when the user leaves the field: a message box or a menu
        // taking the focus for a moment is no leaving, and the field comes
        // back as it was typed.
        if (watched == field_ && event->type() == QEvent::FocusOut &&
            !ElsewhereForAMoment(static_cast<QFocusEvent*>(event)->reason())) {
            const QString now = ReformatAmount(field_->text());
            if (now != field_->text()) {
                field_->setText(now);
            }
        }
        return false;
    }

  private:
    QLineEdit* field_;
};
}  // namespace

void ReformatOnFocusOut(QLineEdit* field) {
    field->installEventFilter(new ReformatFilter(field));
}
