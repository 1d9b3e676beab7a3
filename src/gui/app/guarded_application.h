#pragma once

#include <QApplication>
#include <functional>

// The program's QApplication. An exception that escapes an event handler would
// end the program with the book unsaved; here it is caught where the event was
// delivered, the user is told, and the window stays open with the book as it
// was left.
class GuardedApplication : public QApplication {
  public:
    GuardedApplication(int& argc, char** argv);

    // Shows the failure (a message box through the program's prompts).
    void setFailureReport(std::function<void()> report) { report_ = std::move(report); }

    bool notify(QObject* receiver, QEvent* event) override;

  private:
    std::function<void()> report_;
    bool reporting_ = false;
};
