#include "app/composition.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QPointer>

namespace {
// Remembers the one composition in progress: the widget it goes to and its
// text. One object for the whole program, watching every event on its way.
class CompositionWatch : public QObject {
  public:
    using QObject::QObject;

    // Lives as long as the application object it watches.
    static QPointer<CompositionWatch>& Instance() {
        static QPointer<CompositionWatch> instance;
        return instance;
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::InputMethod) {
            const QString preedit = static_cast<QInputMethodEvent*>(event)->preeditString();
            if (!preedit.isEmpty()) {
                target_ = watched;
                preedit_ = preedit;
            } else if (watched == target_) {
                preedit_.clear();
            }
        }
        return false;
    }

    void Commit() {
        if (target_.isNull() || preedit_.isEmpty()) {
            // Nothing pending. The platform's commit is not asked for then: a
            // composition the user cancelled must not come back.
            return;
        }
        QGuiApplication::inputMethod()->commit();
        if (!target_.isNull() && !preedit_.isEmpty()) {
            // An input method that cannot confirm on request (or none, as
            // under tests): confirm the text it showed.
            QInputMethodEvent confirm;
            confirm.setCommitString(preedit_);
            QCoreApplication::sendEvent(target_, &confirm);
            QGuiApplication::inputMethod()->reset();
        }
        preedit_.clear();
    }

  private:
    QPointer<QObject> target_;
    QString preedit_;
};
}  // namespace

void WatchCompositions() {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || CompositionWatch::Instance() != nullptr) {
        return;
    }
    auto* watch = new CompositionWatch(app);
    app->installEventFilter(watch);
    CompositionWatch::Instance() = watch;
}

void CommitPendingComposition() {
    if (CompositionWatch* watch = CompositionWatch::Instance().data()) {
        watch->Commit();
    }
}
