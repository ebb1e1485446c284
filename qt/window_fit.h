#pragma once

#include <QMargins>
#include <QPointF>
#include <QRect>
#include <QRegion>
#include <QSize>

class QWidget;

// How the window's client area shows the design: `factor` window pixels per
// design pixel. 1 wherever the designed window fits the screen; below 1 where
// it does not, so that all of the design shows, smaller.
struct ContentScale {
    qreal factor = 1;

    // The window pixels covering design rectangle `design` (for repainting).
    QRect covering(const QRect& design) const;
    QRegion covering(const QRegion& design) const;
    // The window pixels a design rectangle takes as a control's place.
    QRect place(const QRect& design) const;
    // The design point under window position `position`, before it is cut
    // to a design pixel.
    QPointF toDesign(QPointF position) const { return position / factor; }
    // The design pixels that window rectangle `window` shows, in part or whole.
    QRect designShownIn(const QRect& window) const;
};

struct WindowFit {
    QSize client;        // in window pixels
    ContentScale scale;  // how the client area shows the design
};

// The client size and scale of the designed window (kDesignedFrame) on a
// screen whose free area (panels excluded) is `available` window pixels, with
// a frame of `frame`: the designed outer size, frame included, when it fits
// there; otherwise the client area that shows the design's client area (the
// designed outer size less the frame) at the largest scale at which the
// window, frame included, fits.
WindowFit fitDesignedWindow(const QMargins& frame, const QSize& available);

// The frame to plan for: `told`, as the window system reports it, unless
// the window system never tells it, as on Wayland when the compositor draws
// the frame. Then KDE's title bar, the tallest of the usual ones, is
// assumed, so that the window the compositor places is never cut.
QMargins plannedFrame(const QMargins& told, bool frameUntold);

// The client size and scale of `window` on its screen, with the frame the
// window system reports, once it has framed the window, or plans for.
WindowFit fitOnItsScreen(const QWidget& window);
