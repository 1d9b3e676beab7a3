#pragma once

#include <QString>
#include <QValidator>

class QComboBox;
class QLineEdit;

// Text fields hold what a book file can store: at most `maxBytes` bytes of code
// page 932, and only characters the code page has. A keystroke, input-method
// commit or paste that would break either is refused as a whole — the field
// keeps its text and a short tooltip says why. The two dashes Linux input
// methods type (〜 U+301C, − U+2212) become the code page's own (～, －).
class Cp932Validator : public QValidator {
    Q_OBJECT
  public:
    Cp932Validator(int maxBytes, QObject* parent);

    State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

    int maxBytes() const { return maxBytes_; }
    // Why the last refused input was refused, for the tooltip.
    QString lastRefusal() const { return lastRefusal_; }

  private:
    int maxBytes_;
    mutable QString lastRefusal_;
};

// Puts the validator on the field and shows its refusals as a tooltip.
Cp932Validator* LimitField(QLineEdit* field, int maxBytes);
// Same on the editable text of a combo box.
Cp932Validator* LimitField(QComboBox* box, int maxBytes);

// The refusal texts.
QString UnstorableCharacterMessage(const QString& character);
QString TooLongMessage(int maxBytes);
