#pragma once

#include <QPoint>
#include <QRect>

class QWidget;

// Where the window was designed to stand, and its outer size, frame included.
inline constexpr QRect kDesignedFrame{205, 132, 640, 560};

// Gives `window`, not yet shown, its designed place and outer size: the whole
// of it is client area until a window manager frames it.
void placeAsDesigned(QWidget& window);

// Keeps the outer size designed once the window manager has framed `window`:
// the frame, which it reports only once the window is mapped, is taken out of
// the client area, not added around it. Call it whenever the window moves.
void fitOuterSizeToFrame(QWidget& window);

// Where a window whose frame would lie at `designed` goes on a screen whose
// free area (panels excluded) is `available`: where it is, when it is whole
// there; otherwise the nearest place where it is whole; along a side where
// it cannot be whole, at the area's edge, so that its top-left corner is on
// the screen. Gives the frame's new top-left corner.
QPoint placeWhole(const QRect& designed, const QRect& available);

// Keeps `window`, about to be shown at its designed place with its outer size,
// whole on its screen: moves it now if needed, and checks once more when the
// window manager has framed it.
void keepWholeOnScreen(QWidget& window);
