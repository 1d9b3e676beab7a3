#pragma once

#include <QDialog>
#include <array>

struct AppContext;
class QCheckBox;
class QSpinBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;

// The options window: one check box per option flag, and how many earlier
// versions of a book the backup folder keeps. 設定 stores all of them in the
// settings file (and the flags in OptionFlags) at once; キャンセル changes nothing.
class Form5 : public QDialog {
    Q_OBJECT
  public:
    Form5(AppContext& context, QWidget* parent = nullptr);

    // 設定.
    void OnSet();

    QLabel* Label1 = nullptr;
    QGroupBox *Frame1 = nullptr, *Frame2 = nullptr, *Frame3 = nullptr, *Frame4 = nullptr,
              *Frame5 = nullptr;
    QLabel* Label2 = nullptr;
    QSpinBox* Text1 = nullptr;          // backups kept per book; 0 keeps none
    std::array<QCheckBox*, 9> Check{};  // objectName "Check(0)" … "Check(8)"
    // Days after an entry's date beyond which an added entry is a late entry.
    QGroupBox* Frame6 = nullptr;
    QSpinBox* LateDays = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;

  private:
    AppContext& ctx_;
};

// What the options window says when the settings file cannot be written.
QString OptionsNotKeptMessage(const QString& iniFile);
