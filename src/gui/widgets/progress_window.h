#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <vector>

#include "reports/progress.h"

class QKeyEvent;
class QLabel;
class QProgressBar;
class QPushButton;

// 処理中... — the modeless progress window of long outputs. All work runs on
// the one user-interface thread, so every update repaints at once and the
// program does not look frozen. A tool window: no task-bar entry, no minimise
// or maximise button. OK closes it; the program never does. Centred on the
// screen the first time it is shown. During a run (beginRun .. endRun) its
// 中止 button (Esc; it has the focus) asks the run to stop at its next account
// or page, or at the latest before the output is handed over. The window keeps
// one width; a detail line too long for it is shortened in the middle, so the
// start of a path and its file name with the words after it stay readable
// (the whole text is the line's tool tip).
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
    bool cancelRequested() const override { return cancelled_; }
    bool stopRequestedNow() override;
    void setStopEnabled(bool enabled) override;

    // A run starts: 中止 is offered, and a window reused from the last run
    // stops saying that run's outcome.
    void beginRun();
    // The run ended (`done`: to its end). 中止 goes; a run that stopped
    // without saying so no longer reads as still working, and a run that
    // stopped at the user's 中止 says "中止しました。". A run that ended is
    // never said to be stopped.
    void endRun(bool done);

    QLabel* Label1;  // state line
    QLabel* Label3;  // percentage line, top right
    QProgressBar* ProgressBar1;
    QLabel* Label2;         // detail line
    QPushButton* Command1;  // OK
    QPushButton* Command2;  // 中止, shown during a run

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void repaintNow();
    void relayout();
    void showDetail();
    void pressStop();

    QString detail_;  // Label2's whole text

    bool shownOnce_ = false;
    bool cancelled_ = false;
};

// While alive, user input (clicks, keys, wheel, close boxes) to the windows
// that were open when the run began is dropped, not kept for later: a click or
// Enter made during a long run must not act once it ends. The progress
// window's 中止 button and the dialogs the run itself opens still take input.
// The progress window then processes every event on its updates, so input is
// seen (and dropped) while the run goes on.
class RunInputGuard : public QObject {
  public:
    explicit RunInputGuard(Form16& progress);
    ~RunInputGuard() override;
    RunInputGuard(const RunInputGuard&) = delete;
    RunInputGuard& operator=(const RunInputGuard&) = delete;

    // True while some guard is alive.
    static bool active();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool blocked(const QWidget* target) const;

    QPointer<Form16> progress_;
    std::vector<QPointer<QWidget>> windows_;
};
