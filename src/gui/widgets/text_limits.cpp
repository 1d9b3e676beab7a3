#include "gui/widgets/text_limits.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>

#include "book/cp932.h"
#include "book/typed_input.h"
#include "gui/widgets/composition.h"
#include "gui/widgets/refusal_tip.h"

QString UnstorableCharacterMessage(const QString& character) {
    return QStringLiteral("「") + character + QStringLiteral("」は使えない文字です。");
}

QString TooLongMessage(int maxBytes) {
    return QStringLiteral("入力できるのは半角%1文字（全角%2文字）までです。")
        .arg(maxBytes)
        .arg(maxBytes / 2);
}

QString LeftOutMessage(const QString& leftOut) {
    return QStringLiteral("「") + leftOut + QStringLiteral("」は入りません。");
}

Cp932Validator::Cp932Validator(int maxBytes, Kind kind, QObject* parent)
    : QValidator(parent), maxBytes_(maxBytes), kind_(kind) {}

QString Cp932Validator::Normal(QStringView text) const {
    const QString normal = cp932::NormalizeInput(text);
    return kind_ == Kind::Number ? HalfWidthNumberText(normal) : normal;
}

namespace {
// The character (one or two UTF-16 units) at index i.
QString CharacterAt(const QString& text, qsizetype i) {
    const qsizetype len = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    return text.mid(i, len);
}
}  // namespace

QValidator::State Cp932Validator::validate(QString& input, int&) const {
    const QString normal = Normal(input);
    if (normal != input && normal.size() == input.size()) {
        input = normal;  // same length: the cursor stays where it was
    }
    const qsizetype bad = cp932::FirstUnstorable(input);
    if (bad >= 0) {
        lastRefusal_ = UnstorableCharacterMessage(CharacterAt(input, bad));
        return Invalid;
    }
    if (cp932::ByteLength(input) > maxBytes_) {
        lastRefusal_ = TooLongMessage(maxBytes_);
        return Invalid;
    }
    return Acceptable;
}

void Cp932Validator::fixup(QString& input) const {
    input = Normal(input);
}

Cp932Validator::Fit Cp932Validator::FitInsertion(const QString& kept,
                                                 const QString& inserted) const {
    const QString normal = Normal(inserted);
    QString storable;
    QString firstBad;
    for (qsizetype i = 0; i < normal.size();) {
        const QString c = CharacterAt(normal, i);
        if (cp932::IsStorable(c)) {
            storable += c;
        } else if (firstBad.isEmpty()) {
            firstBad = c;
        }
        i += c.size();
    }
    const qsizetype room = std::max<qsizetype>(0, maxBytes_ - cp932::ByteLength(kept));
    Fit fit{cp932::TruncateToBytes(storable, room), QString()};
    QStringList why;
    if (!firstBad.isEmpty()) {
        why.push_back(UnstorableCharacterMessage(firstBad));
    }
    if (fit.text.size() < storable.size()) {
        why.push_back(TooLongMessage(maxBytes_));
        why.push_back(LeftOutMessage(storable.mid(fit.text.size())));
    }
    fit.leftOut = why.join(u'\n');
    return fit;
}

QString Cp932Validator::CompositionWarning(const QString& kept, const QString& composing) const {
    const QString normal = Normal(composing);
    const qsizetype bad = cp932::FirstUnstorable(normal);
    if (bad >= 0) {
        return UnstorableCharacterMessage(CharacterAt(normal, bad));
    }
    if (cp932::ByteLength(kept) + cp932::ByteLength(normal) > maxBytes_) {
        const qsizetype room = std::max<qsizetype>(0, maxBytes_ - cp932::ByteLength(kept));
        const QString fits = cp932::TruncateToBytes(normal, room);
        return TooLongMessage(maxBytes_) + u'\n' + LeftOutMessage(normal.mid(fits.size()));
    }
    return QString();
}

namespace {
void ShowHint(QLineEdit* field, const QString& why) {
    field->setToolTip(why);
    ShowRefusalTip(field, why);
}

void ClearHint(QLineEdit* field) {
    if (!field->toolTip().isEmpty()) {
        field->setToolTip(QString());
        HideRefusalTip(field);
    }
}

// Insertions longer than a keystroke — input-method commits and pastes — are
// cut to what the field can take instead of being refused whole; while a
// composition would not fit, the field says so before it is committed.
// Watches the field and, for a combo box, the box, which takes the input
// method's and the keyboard's events for its line edit.
class FieldGuard : public QObject {
  public:
    FieldGuard(QLineEdit* field, Cp932Validator* validator)
        : QObject(field), field_(field), validator_(validator) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::InputMethodQuery:
                if (validator_->kind() == Cp932Validator::Kind::Number) {
                    AnswerWithoutInputMethod(static_cast<QInputMethodQueryEvent*>(event));
                    return true;
                }
                break;
            case QEvent::InputMethod:
                return OnInputMethod(watched, static_cast<QInputMethodEvent*>(event));
            case QEvent::KeyPress:
                if (static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste) &&
                    !field_->isReadOnly()) {
                    Paste();
                    return true;
                }
                break;
            case QEvent::ContextMenu:
                if (watched == field_) {
                    ShowContextMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
                    return true;
                }
                break;
            default:
                break;
        }
        return false;
    }

  private:
    // A line edit tells the input method it takes input whatever its
    // attribute says; a number field answers for it that it does not.
    void AnswerWithoutInputMethod(QInputMethodQueryEvent* query) const {
        for (int bit = 0; bit < 32; ++bit) {
            const auto q = Qt::InputMethodQuery(int(query->queries()) & (1 << bit));
            if (q != 0) {
                query->setValue(q,
                                q == Qt::ImEnabled ? QVariant(false) : field_->inputMethodQuery(q));
            }
        }
        query->accept();
    }

    // The field's text without the selection an insertion replaces.
    QString Kept() const {
        QString kept = field_->text();
        if (field_->hasSelectedText()) {
            kept.remove(field_->selectionStart(), field_->selectedText().size());
        }
        return kept;
    }

    bool OnInputMethod(QObject* watched, QInputMethodEvent* event) {
        const QString kept = Kept();
        if (event->commitString().isEmpty()) {
            const QString warning = validator_->CompositionWarning(kept, event->preeditString());
            if (!warning.isEmpty()) {
                ShowHint(field_, warning);
                warned_ = true;
            } else if (warned_) {
                ClearHint(field_);
                warned_ = false;
            }
            return false;
        }
        if (warned_) {
            ClearHint(field_);
            warned_ = false;
        }
        const Cp932Validator::Fit fit = validator_->FitInsertion(kept, event->commitString());
        if (fit.leftOut.isEmpty()) {
            return false;
        }
        QInputMethodEvent fitted(event->preeditString(), event->attributes());
        fitted.setCommitString(fit.text, event->replacementStart(), event->replacementLength());
        QCoreApplication::sendEvent(watched, &fitted);
        ShowHint(field_, fit.leftOut);
        return true;
    }

    void Paste() {
        const Cp932Validator::Fit fit =
            validator_->FitInsertion(Kept(), QApplication::clipboard()->text());
        field_->insert(fit.text);
        if (!fit.leftOut.isEmpty()) {
            ShowHint(field_, fit.leftOut);
        }
    }

    // The field's own menu, its 貼り付け cut to fit like Ctrl+V.
    void ShowContextMenu(const QPoint& at) {
        QMenu* menu = field_->createStandardContextMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // Qt names the item only in later versions; its shortcut shows in its text.
        const QString pasteKey =
            u'\t' + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
        for (QAction* action : menu->actions()) {
            if (action->objectName() == u"edit-paste" || action->text().endsWith(pasteKey)) {
                QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
                QObject::connect(action, &QAction::triggered, this, [this] { Paste(); });
            }
        }
        menu->popup(at);
    }

    QLineEdit* field_;
    Cp932Validator* validator_;
    bool warned_ = false;
};

void ShowRefusals(QLineEdit* field, Cp932Validator* validator) {
    QObject::connect(field, &QLineEdit::inputRejected, field,
                     [field, validator] { ShowHint(field, validator->lastRefusal()); });
    // The tooltip belongs to the refused input only.
    QObject::connect(field, &QLineEdit::textEdited, field, [field] { ClearHint(field); });
}

Cp932Validator* Guard(QLineEdit* field, QObject* alsoWatched, int maxBytes,
                      Cp932Validator::Kind kind) {
    WatchCompositions();
    auto* validator = new Cp932Validator(maxBytes, kind, field);
    ShowRefusals(field, validator);
    auto* guard = new FieldGuard(field, validator);
    field->installEventFilter(guard);
    if (alsoWatched != nullptr) {
        alsoWatched->installEventFilter(guard);
    }
    return validator;
}
}  // namespace

Cp932Validator* LimitField(QLineEdit* field, int maxBytes) {
    Cp932Validator* validator = Guard(field, nullptr, maxBytes, Cp932Validator::Kind::Text);
    field->setValidator(validator);
    return validator;
}

Cp932Validator* LimitField(QComboBox* box, int maxBytes) {
    QLineEdit* edit = box->lineEdit();
    if (edit == nullptr) {
        return nullptr;
    }
    Cp932Validator* validator = Guard(edit, box, maxBytes, Cp932Validator::Kind::Text);
    box->setValidator(validator);
    return validator;
}

Cp932Validator* LimitNumberField(QLineEdit* field, int maxBytes) {
    // Neither input method honours "prefer numbers": switched off, the keys
    // type half-width characters whatever mode the input method is in.
    field->setAttribute(Qt::WA_InputMethodEnabled, false);
    Cp932Validator* validator = Guard(field, nullptr, maxBytes, Cp932Validator::Kind::Number);
    field->setValidator(validator);
    return validator;
}
