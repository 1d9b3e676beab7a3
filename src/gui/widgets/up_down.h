#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

// The up-down button beside a date field: two small arrows, one above the
// other, each reporting its own click. It stays usable while its field is
// disabled, as the report window needs.
class UpDown : public QWidget {
    Q_OBJECT
  public:
    explicit UpDown(QWidget* parent = nullptr);

    QToolButton* upButton() const { return up_; }
    QToolButton* downButton() const { return down_; }

  Q_SIGNALS:
    void upClicked();
    void downClicked();

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    QToolButton* up_;
    QToolButton* down_;
};

// Makes the arrows (and the Up/Down keys in the field) step the field's date by
// one day with StepDate; a text that is no date is left alone.
void ConnectDateStepping(UpDown* upDown, QLineEdit* field);
