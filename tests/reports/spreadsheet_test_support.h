/*
 * Stands in for the progress window so that a test can read back what an output reported. Texts,
 * the show call and OK button changes go into one ordered log, while the plain lists beside it let
 * a test check a single channel on its own.
 */
#pragma once

#include <QString>
#include <QStringList>

#include "reports/progress.h"

// Records what a spreadsheet output tells the progress window.
class RecordingProgress final : public ProgressSink {
  public:
    QStringList events;  // "show", "caption:…", "state:…", "detail:…", "percent:…", "ok:0/1"
    QStringList details;
    QStringList percents;
    QList<int> values;
    // Starting at -1 tells a bar that was not set from one set to 0.
    int maximum = -1;
    int value = -1;
    bool okEnabled = true;
    QString state;
    // Called after each detail text, to act at a given step.
    std::function<void(const QString&)> onDetail;

    void show() override { events.append(QStringLiteral("show")); }
    void setCaption(const QString& t) override { events.append(QStringLiteral("caption:") + t); }
    void setState(const QString& t) override {
        state = t;
        events.append(QStringLiteral("state:") + t);
    }
    void setDetail(const QString& t) override {
        details.append(t);
        events.append(QStringLiteral("detail:") + t);
        if (onDetail) {
            onDetail(t);
        }
    }
    void setPercent(const QString& t) override {
        percents.append(t);
        events.append(QStringLiteral("percent:") + t);
    }
    // The maximum and the value stay out of `events`, so a check of the whole sequence says
    // nothing about them.
    void setMaximum(int m) override { maximum = m; }
    void setValue(int v) override {
        value = v;
        values.append(v);
    }
    void setOkEnabled(bool on) override {
        okEnabled = on;
        events.append(on ? QStringLiteral("ok:1") : QStringLiteral("ok:0"));
    }
};
