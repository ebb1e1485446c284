#include "qt/window_placement.h"

#include <algorithm>

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {

int placeAlong(int start, int size, int availableStart, int availableSize) {
    if (size > availableSize) return availableStart;
    return std::clamp(start, availableStart, availableStart + availableSize - size);
}

QRect availableAround(const QRect& frame) {
    const QScreen* screen = QGuiApplication::screenAt(frame.topLeft());
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// Moves the window when needed, then stops looking: from then on where the
// window is is the player's choice.
class FramedCheck : public QObject {
public:
    FramedCheck(QWidget& window, QSize outerSize) : QObject(&window), window_(window), outerSize_(outerSize) {}

    static void place(QWidget& window, const QRect& frame) {
        const QRect available = availableAround(frame);
        if (available.isEmpty()) return;
        const QPoint place = placeWhole(frame, available);
        if (place != frame.topLeft()) window.move(place);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
            // The frame is known only once the window is mapped; until then
            // there is nothing new to check.
            const QWindow* handle = window_.windowHandle();
            if (handle && !handle->frameMargins().isNull()) {
                window_.removeEventFilter(this);
                place(window_, QRect(window_.frameGeometry().topLeft(), outerSize_));
                deleteLater();
            }
        }
        return false;
    }

private:
    QWidget& window_;
    QSize outerSize_;
};

}  // namespace

QPoint placeWhole(const QRect& designed, const QRect& available) {
    return {placeAlong(designed.left(), designed.width(), available.left(), available.width()),
            placeAlong(designed.top(), designed.height(), available.top(), available.height())};
}

void keepWholeOnScreen(QWidget& window) {
    // Before the window is framed its size is its whole outer size; the frame
    // it gets later is taken out of its client area, not added around it.
    const QSize outerSize = window.size();
    FramedCheck::place(window, QRect(window.pos(), outerSize));
    window.installEventFilter(new FramedCheck(window, outerSize));
}
