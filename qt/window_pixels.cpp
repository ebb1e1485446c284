/*
 * Finds the window pixel under a mouse position, each axis on its own, through the device pixel's
 * centre.
 */
#include "qt/window_pixels.h"

#include <cmath>

namespace {

// At ratio 1.5, position 0.67 is device pixel 1; its centre falls on 1.5 / 1.5 = 1, a border, so
// the result is 0.
int along(qreal position, qreal ratio) {
    const qreal device = std::round(position * ratio);
    return static_cast<int>(std::ceil((device + 0.5) / ratio)) - 1;
}

}  // namespace

QPoint windowPixelAt(QPointF position, qreal devicePixelRatio) {
    if (devicePixelRatio == 1) return position.toPoint();
    return {along(position.x(), devicePixelRatio), along(position.y(), devicePixelRatio)};
}
