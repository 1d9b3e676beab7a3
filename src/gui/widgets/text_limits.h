#pragma once

#include <QString>
#include <QValidator>

class QComboBox;
class QLineEdit;

// Text fields hold what a book file can store: at most `maxBytes` bytes of code
// page 932, and only characters the code page has. A keystroke that would break
// either is refused; a longer insertion (an input-method commit, a paste) keeps
// what fits: the characters the page has, up to the limit. Either way a short
// tooltip says what was left out. The two dashes Linux input methods type
// (〜 U+301C, − U+2212) become the code page's own (～, －).
class Cp932Validator : public QValidator {
    Q_OBJECT
  public:
    // A number field (date, amount, code) also takes full-width digits and
    // signs as their half-width forms.
    enum class Kind { Text, Number };
    Cp932Validator(int maxBytes, Kind kind, QObject* parent);

    State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

    int maxBytes() const { return maxBytes_; }
    Kind kind() const { return kind_; }
    // Why the last refused input was refused, for the tooltip.
    QString lastRefusal() const { return lastRefusal_; }

    // The part of `inserted` a field keeps when it already holds `kept` (its
    // text without what the insertion replaces), and what was left out.
    struct Fit {
        QString text;
        QString leftOut;  // the tooltip's text; empty when everything fits
    };
    Fit FitInsertion(const QString& kept, const QString& inserted) const;
    // The tooltip for a composition that would not fit, or empty.
    QString CompositionWarning(const QString& kept, const QString& composing) const;

  private:
    QString Normal(QStringView text) const;

    int maxBytes_;
    Kind kind_;
    mutable QString lastRefusal_;
};

// Puts the validator on the field and shows its refusals as a tooltip.
Cp932Validator* LimitField(QLineEdit* field, int maxBytes);
// Same on the editable text of a combo box.
Cp932Validator* LimitField(QComboBox* box, int maxBytes);
// A date, amount or code field: typed in half-width characters, so the input
// method is off there; full-width digits, "／", "，", "．", "＋" and the minus
// signs ("－", "ｰ") typed or pasted become half-width.
Cp932Validator* LimitNumberField(QLineEdit* field, int maxBytes);

// The refusal texts.
QString UnstorableCharacterMessage(const QString& character);
QString TooLongMessage(int maxBytes);
// Names the part of an insertion or composition a field cannot take.
QString LeftOutMessage(const QString& leftOut);
