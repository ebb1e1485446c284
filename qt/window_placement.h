#pragma once

#include <functional>

#include <QPoint>
#include <QRect>

class QWidget;

// Where the window was designed to stand, and its outer size, frame included.
inline constexpr QRect kDesignedFrame{205, 132, 640, 560};

// Gives `window`, not yet shown, its designed place and outer size: the whole
// of it is client area until a window manager frames it.
void placeAsDesigned(QWidget& window);

// Where a window whose frame would lie at `designed` goes on a screen whose
// free area (panels excluded) is `available`: where it is, when it is whole
// there; otherwise the nearest place where it is whole; along a side where
// it cannot be whole, at the area's edge, so that its top-left corner is on
// the screen. Gives the frame's new top-left corner.
QPoint placeWhole(const QRect& designed, const QRect& available);

// Where a window whose frame the window manager has put at `framed` goes on
// a screen whose free area is `available`: where the designed place, or the
// nearest place where the window is whole, is, wherever that was.
QPoint placeFramed(const QRect& framed, const QRect& available);

// Keeps `window`, about to be shown at its designed place with its outer size,
// whole on its screen: moves it now if needed, and while the window manager
// frames and places it, sizes it again with `fitToFrame` and puts it back
// where the designed place, or the nearest place where it is whole, is,
// wherever the window manager put it.
void keepWholeOnScreen(QWidget& window, std::function<void()> fitToFrame);
