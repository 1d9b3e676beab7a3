#pragma once

#include <QString>

// What long outputs report while they run: the progress window shows it, tests
// record it. The texts and their order belong to the output that drives it.
class ProgressSink {
  public:
    virtual ~ProgressSink();

    virtual void show() = 0;                           // modeless; reused while open
    virtual void setCaption(const QString& text) = 0;  // window caption
    virtual void setState(const QString& text) = 0;    // Label1, the state line
    virtual void setDetail(const QString& text) = 0;   // Label2, the detail line
    virtual void setPercent(const QString& text) = 0;  // Label3, the percentage line
    virtual void setMaximum(int maximum) = 0;          // ProgressBar1
    virtual void setValue(int value) = 0;
    virtual void setOkEnabled(bool enabled) = 0;  // Command1
    // True once the user asked the run to stop (中止). Runs look at it before
    // each account or page and then stop without finishing their output.
    virtual bool cancelRequested() const { return false; }
    // Asked at the last point where a run can still stop with nothing handed
    // over: takes the input that came in meanwhile (a 中止 pressed while the
    // run was busy), then says whether the user asked to stop.
    virtual bool stopRequestedNow() { return cancelRequested(); }
    // The run's output has left its hands (a file in place, a job with the
    // printing): from here on 中止 is no longer offered.
    virtual void setStopEnabled(bool) {}
};

// The check at the hand-over: true (and 中止 withdrawn) when the output may
// go on, false when the user asked to stop.
bool HandOverWanted(ProgressSink& progress);

// Progress for runs without a window (the command line, benchmarks).
class NoProgress : public ProgressSink {
  public:
    void show() override {}
    void setCaption(const QString&) override {}
    void setState(const QString&) override {}
    void setDetail(const QString&) override {}
    void setPercent(const QString&) override {}
    void setMaximum(int) override {}
    void setValue(int) override {}
    void setOkEnabled(bool) override {}
};

// "33％進行(1/3)": done ÷ total in single precision, times 100, cut to its whole part.
QString PercentLine(int done, int total);
