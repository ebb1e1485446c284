#pragma once

#include <QPoint>
#include <QPointF>

// The window pixel that the device pixel under `position` (in window pixels,
// as mouse events give it) shows on a screen of `devicePixelRatio`. At a
// fractional ratio a device pixel straddles two window pixels; it belongs to
// the one the painter draws it for, the one holding its centre (the lower one
// where the centre lies on their border), so that a click lands on what the
// player sees under the pointer.
QPoint windowPixelAt(QPointF position, qreal devicePixelRatio);
