#pragma once

#include <QWidget>

#include "reports/progress.h"

class QLabel;
class QProgressBar;
class QPushButton;

// 処理中... — the modeless progress window of long outputs. All work runs on
// the one user-interface thread, so every update repaints at once (paint and
// other posted events, never user input) and the program does not look frozen.
// A tool window: no task-bar entry, no minimise or maximise button. OK closes it;
// the program never does. Centred on the screen the first time it is shown.
class Form16 : public QWidget, public ProgressSink {
    Q_OBJECT

  public:
    explicit Form16(QWidget* owner = nullptr);

    // ProgressSink.
    void show() override;
    void setCaption(const QString& text) override;
    void setState(const QString& text) override;
    void setDetail(const QString& text) override;
    void setPercent(const QString& text) override;
    void setMaximum(int maximum) override;
    void setValue(int value) override;
    void setOkEnabled(bool enabled) override;

    QLabel* Label1;  // state line
    QLabel* Label3;  // percentage line, top right
    QProgressBar* ProgressBar1;
    QLabel* Label2;         // detail line
    QPushButton* Command1;  // OK

  private:
    void repaintNow();

    bool shownOnce_ = false;
};
