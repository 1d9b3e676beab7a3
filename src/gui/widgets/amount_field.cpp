#include "gui/widgets/amount_field.h"

#include <QEvent>
#include <QLineEdit>

#include "book/amount_text.h"

namespace {
class ReformatFilter : public QObject {
  public:
    explicit ReformatFilter(QLineEdit* field) : QObject(field), field_(field) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == field_ && event->type() == QEvent::FocusOut) {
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
