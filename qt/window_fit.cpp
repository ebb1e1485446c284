#include "qt/window_fit.h"

#include <algorithm>
#include <cmath>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "qt/window_placement.h"

namespace {

// Breeze, KDE's decoration, draws a title bar of 33 to 34 window pixels at
// 125 % and 150 %, and no sides; a little more leaves room for a larger
// title font.
constexpr int kUntoldTitleBar = 36;

int scaledDown(int designed, qreal factor) { return static_cast<int>(std::floor(designed * factor + 1e-9)); }

}  // namespace

QRect ContentScale::covering(const QRect& design) const {
    if (factor == 1) return design;
    if (design.isEmpty()) return {};
    const QRectF window(design.left() * factor, design.top() * factor, design.width() * factor,
                        design.height() * factor);
    return window.toAlignedRect();
}

QRegion ContentScale::covering(const QRegion& design) const {
    if (factor == 1) return design;
    QRegion window;
    for (const QRect& rect : design) window += covering(rect);
    return window;
}

QRect ContentScale::place(const QRect& design) const {
    if (factor == 1) return design;
    const int left = qRound(design.left() * factor);
    const int top = qRound(design.top() * factor);
    return {left, top, qRound((design.left() + design.width()) * factor) - left,
            qRound((design.top() + design.height()) * factor) - top};
}

QRect ContentScale::designShownIn(const QRect& window) const {
    if (factor == 1) return window;
    if (window.isEmpty()) return {};
    const QRectF design(window.left() / factor, window.top() / factor, window.width() / factor,
                        window.height() / factor);
    return design.toAlignedRect();
}

WindowFit fitDesignedWindow(const QMargins& frame, const QSize& available) {
    const QSize frameSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    const QSize designedClient = kDesignedFrame.size() - frameSize;
    if (available.isEmpty() || !designedClient.isValid()) return {designedClient.expandedTo({1, 1}), {}};
    if (kDesignedFrame.size().width() <= available.width() && kDesignedFrame.size().height() <= available.height())
        return {designedClient, {}};
    // A frame told in window pixels may be a fraction of one larger on the
    // device (41 device pixels are 27 window pixels at 1.5): one pixel of
    // room is kept for it.
    const QSize room = (available - frameSize - QSize(1, 1)).expandedTo({1, 1});
    const qreal factor = std::min(qreal(room.width()) / designedClient.width(),
                                  qreal(room.height()) / designedClient.height());
    return {{std::max(1, scaledDown(designedClient.width(), factor)),
             std::max(1, scaledDown(designedClient.height(), factor))},
            {factor}};
}

QMargins plannedFrame(const QMargins& told, bool frameUntold) {
    if (!frameUntold || !told.isNull()) return told;
    return {0, kUntoldTitleBar, 0, 0};
}

WindowFit fitOnItsScreen(const QWidget& window) {
    const QWindow* handle = window.windowHandle();
    const QMargins told = handle ? handle->frameMargins() : QMargins();
    // On Wayland a frame the compositor draws is never told.
    const bool frameUntold = QGuiApplication::platformName().startsWith(QStringLiteral("wayland"));
    const QScreen* shownOn = window.screen();
    const QSize available = shownOn ? shownOn->availableGeometry().size() : QSize();
    return fitDesignedWindow(plannedFrame(told, frameUntold), available);
}
