#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>

class QProgressDialog;
class QWidget;

// A bar for work the user waits on without a progress window of its own (the
// first save or open of a large book, which records every entry in its
// history): it shows only once the work has taken a second, so ordinary saves
// stay as they are. It has no 中止: stopping half way would gain nothing and
// the book's save must not be left undecided.
class WaitProgress {
  public:
    WaitProgress(QWidget* owner, QString title, QString label, qint64 showAfterMs = 1000);
    ~WaitProgress();
    WaitProgress(const WaitProgress&) = delete;
    WaitProgress& operator=(const WaitProgress&) = delete;

    // What the work calls with how far it has come.
    std::function<void(qint64 done, qint64 total)> callback();
    bool shown() const { return dialog_ != nullptr; }

  private:
    void report(qint64 done, qint64 total);

    QWidget* owner_;
    QString title_;
    QString label_;
    qint64 showAfterMs_;
    QElapsedTimer clock_;
    std::unique_ptr<QProgressDialog> dialog_;
};
