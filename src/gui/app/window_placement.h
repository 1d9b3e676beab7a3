#pragma once

#include <QList>
#include <QRect>

// Where a window's outer rectangle goes so that all of it can be reached: on
// the work area (a screen without its panels) it overlaps most, or the one
// nearest to it when it overlaps none; no larger than that area, and moved
// (not only shrunk) inside it. With no work area the rectangle stays.
QRect FitIntoWorkArea(const QRect& frame, const QList<QRect>& workAreas);
