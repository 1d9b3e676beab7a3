#pragma once

#include <QDialog>
#include <array>

struct AppContext;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

// The options window: one check box per option flag. 設定 stores all nine in
// the settings file and in OptionFlags at once; キャンセル changes nothing.
class Form5 : public QDialog {
    Q_OBJECT
  public:
    Form5(AppContext& context, QWidget* parent = nullptr);

    // 設定.
    void OnSet();

    QLabel* Label1 = nullptr;
    QGroupBox *Frame1 = nullptr, *Frame2 = nullptr, *Frame3 = nullptr, *Frame4 = nullptr;
    std::array<QCheckBox*, 9> Check{};  // objectName "Check(0)" … "Check(8)"
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;

  private:
    AppContext& ctx_;
};
