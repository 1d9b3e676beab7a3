/*
 * Runs event delivery inside a catch-all, so a handler that throws leads to a report and an event
 * returned as unhandled.
 */
#include "gui/app/guarded_application.h"

#include <exception>

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // One message at a time: the box itself delivers events.
        if (report_ && !reporting_) {
            reporting_ = true;
            // A throw from the report itself stops here, so reporting_ is still reset.
            try {
                report_();
            } catch (...) {
            }
            reporting_ = false;
        }
    }
    return false;
}
