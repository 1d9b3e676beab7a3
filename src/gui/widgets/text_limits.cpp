#include "gui/widgets/text_limits.h"

#include <QComboBox>
#include <QLineEdit>
#include <QToolTip>

#include "book/cp932.h"

QString UnstorableCharacterMessage(const QString& character) {
    return QStringLiteral("「") + character + QStringLiteral("」は使えない文字です。");
}

QString TooLongMessage(int maxBytes) {
    return QStringLiteral("入力できるのは半角%1文字（全角%2文字）までです。")
        .arg(maxBytes)
        .arg(maxBytes / 2);
}

Cp932Validator::Cp932Validator(int maxBytes, QObject* parent)
    : QValidator(parent), maxBytes_(maxBytes) {}

QValidator::State Cp932Validator::validate(QString& input, int&) const {
    const QString normal = cp932::NormalizeInput(input);
    if (normal != input && normal.size() == input.size()) {
        input = normal;  // same length: the cursor stays where it was
    }
    const qsizetype bad = cp932::FirstUnstorable(input);
    if (bad >= 0) {
        const qsizetype len = input.at(bad).isHighSurrogate() && bad + 1 < input.size() ? 2 : 1;
        lastRefusal_ = UnstorableCharacterMessage(input.mid(bad, len));
        return Invalid;
    }
    if (cp932::ByteLength(input) > maxBytes_) {
        lastRefusal_ = TooLongMessage(maxBytes_);
        return Invalid;
    }
    return Acceptable;
}

void Cp932Validator::fixup(QString& input) const {
    input = cp932::NormalizeInput(input);
}

namespace {
void ShowRefusals(QLineEdit* field, Cp932Validator* validator) {
    QObject::connect(field, &QLineEdit::inputRejected, field, [field, validator] {
        const QString why = validator->lastRefusal();
        field->setToolTip(why);
        QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), why, field);
    });
    // The tooltip belongs to the refused input only.
    QObject::connect(field, &QLineEdit::textEdited, field, [field] {
        if (!field->toolTip().isEmpty()) {
            field->setToolTip(QString());
            QToolTip::hideText();
        }
    });
}
}  // namespace

Cp932Validator* LimitField(QLineEdit* field, int maxBytes) {
    auto* validator = new Cp932Validator(maxBytes, field);
    field->setValidator(validator);
    ShowRefusals(field, validator);
    return validator;
}

Cp932Validator* LimitField(QComboBox* box, int maxBytes) {
    QLineEdit* edit = box->lineEdit();
    if (edit == nullptr) {
        return nullptr;
    }
    auto* validator = new Cp932Validator(maxBytes, edit);
    box->setValidator(validator);
    ShowRefusals(edit, validator);
    return validator;
}
