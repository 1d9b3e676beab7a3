#include "gui/app/window_placement.h"

#include <algorithm>
#include <limits>

namespace {
qint64 OverlapArea(const QRect& a, const QRect& b) {
    const QRect both = a.intersected(b);
    return both.isEmpty() ? 0 : qint64(both.width()) * both.height();
}

// How far apart two rectangles are (0 when they touch or overlap), squared.
qint64 GapSquared(const QRect& a, const QRect& b) {
    const qint64 dx = std::max({0, b.left() - a.right(), a.left() - b.right()});
    const qint64 dy = std::max({0, b.top() - a.bottom(), a.top() - b.bottom()});
    return dx * dx + dy * dy;
}

const QRect& ChosenArea(const QRect& frame, const QList<QRect>& areas) {
    const QRect* best = &areas.constFirst();
    qint64 bestOverlap = 0;
    for (const QRect& area : areas) {
        const qint64 overlap = OverlapArea(frame, area);
        if (overlap > bestOverlap) {
            best = &area;
            bestOverlap = overlap;
        }
    }
    if (bestOverlap > 0) {
        return *best;
    }
    qint64 bestGap = std::numeric_limits<qint64>::max();
    for (const QRect& area : areas) {
        const qint64 gap = GapSquared(frame, area);
        if (gap < bestGap) {
            best = &area;
            bestGap = gap;
        }
    }
    return *best;
}
}  // namespace

QRect FitIntoWorkArea(const QRect& frame, const QList<QRect>& workAreas) {
    QList<QRect> areas;
    for (const QRect& area : workAreas) {
        if (!area.isEmpty()) {
            areas.push_back(area);
        }
    }
    if (areas.isEmpty() || frame.isEmpty()) {
        return frame;
    }
    const QRect& area = ChosenArea(frame, areas);
    QRect fitted(frame.topLeft(), frame.size().boundedTo(area.size()));
    fitted.moveLeft(std::clamp(fitted.left(), area.left(), area.right() + 1 - fitted.width()));
    fitted.moveTop(std::clamp(fitted.top(), area.top(), area.bottom() + 1 - fitted.height()));
    return fitted;
}
