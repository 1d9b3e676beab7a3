#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The about window: program title, version from the build, a line about the
// program. 閉じる (Enter or Esc) closes it.
class frmAbout : public QDialog {
    Q_OBJECT
  public:
    explicit frmAbout(QWidget* parent = nullptr);

    QLabel* picIcon = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* cmdOK = nullptr;
};
