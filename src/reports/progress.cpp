#include "reports/progress.h"

#include <cmath>

ProgressSink::~ProgressSink() = default;

QString PercentLine(int done, int total) {
    const float quotient = total == 0 ? 0.0f : float(done) / float(total);
    const int percent = int(std::trunc(quotient * 100.0f));
    return QString::number(percent) + QStringLiteral("％進行(") + QString::number(done) + u'/' +
           QString::number(total) + u')';
}

bool HandOverWanted(ProgressSink& progress) {
    if (progress.stopRequestedNow()) {
        return false;
    }
    progress.setStopEnabled(false);
    return true;
}
