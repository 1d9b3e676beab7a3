#include "gui/widgets/composition.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPointer>

namespace {
// Follows the one composition in progress: the object it goes to and its
// text. One object for the whole program, watching every event on its way.
//
// It also drops a composition's ghost. After a composition is confirmed the
// input method can confirm the same text once more, into the field the focus
// has moved to; after a command confirmed it, into the same field again; and
// a composition cancelled with Esc can be confirmed when the focus moves.
// Such a confirmation comes without being shown as a composition first, which
// a typed one always is: one that repeats the text just confirmed elsewhere,
// confirmed by a command, or cancelled, is dropped.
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
            return OnInputMethod(watched, static_cast<QInputMethodEvent*>(event));
        }
        if (event->type() == QEvent::ShortcutOverride && Composing()) {
            return HoldAltFromMenuBar(static_cast<QKeyEvent*>(event));
        }
        return false;
    }

    // A composition shows in the field that has the focus; one left behind
    // in a field the focus has gone from is no longer being typed.
    bool Composing() const {
        return !target_.isNull() && !preedit_.isEmpty() &&
               QGuiApplication::focusObject() == target_.data();
    }

    void Commit() {
        if (target_.isNull() || preedit_.isEmpty()) {
            // Nothing pending. The platform's commit is not asked for then: a
            // composition the user cancelled must not come back.
            return;
        }
        byCommand_ = true;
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
        byCommand_ = false;
    }

  private:
    // Alt pressed while composing: the input method may take the letter that
    // follows (Alt+A, Alt+H), and a menu bar that saw Alt go down and up with
    // nothing between would be left armed, so that the next Enter opens
    // ファイル. Alt alone is taken here and never reaches the menu bar; a
    // letter that does reach us still runs its button, which confirms the
    // composition first.
    static bool HoldAltFromMenuBar(QKeyEvent* key) {
        if (key->key() == Qt::Key_Alt || key->key() == Qt::Key_Meta ||
            key->key() == Qt::Key_AltGr) {
            key->accept();
            return true;
        }
        return false;
    }

    bool OnInputMethod(QObject* watched, const QInputMethodEvent* event) {
        const QString& preedit = event->preeditString();
        const QString& commit = event->commitString();
        if (!preedit.isEmpty()) {
            target_ = watched;
            preedit_ = preedit;
            ghost_.clear();
            return false;
        }
        if (!commit.isEmpty()) {
            if (preedit_.isEmpty() && commit == ghost_ &&
                (ghostAnywhere_ || watched != ghostSource_)) {
                ghost_.clear();
                return true;
            }
            if (!preedit_.isEmpty()) {
                SetGhost(commit, watched, byCommand_);
            } else {
                ghost_.clear();
            }
            preedit_.clear();
            return false;
        }
        if (watched == target_ && !preedit_.isEmpty()) {
            SetGhost(preedit_, watched, true);  // cancelled
            preedit_.clear();
        }
        return false;
    }

    void SetGhost(const QString& text, QObject* source, bool anywhere) {
        ghost_ = text;
        ghostSource_ = source;
        ghostAnywhere_ = anywhere;
    }

    QPointer<QObject> target_;
    QString preedit_;
    bool byCommand_ = false;
    QString ghost_;
    QPointer<QObject> ghostSource_;
    bool ghostAnywhere_ = false;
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
