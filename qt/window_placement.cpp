#include "qt/window_placement.h"

#include <algorithm>
#include <utility>

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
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

// Checks the window's size and place whenever it moves or changes size, and
// ten times a second, while the window manager frames and places it, which
// may take several steps, the last of which may move it off the screen when
// its first frame did not fit; some window managers put it elsewhere (kwin
// at a screen's top). Then stops looking: from then on where the window is
// is the player's choice.
class FramedCheck : public QObject {
public:
    FramedCheck(QWidget& window, std::function<void()> fitToFrame)
        : QObject(&window), window_(window), fitToFrame_(std::move(fitToFrame)) {
        window.installEventFilter(this);
        if (QWindow* handle = window.windowHandle()) handle->installEventFilter(this);
    }

    static void place(QWidget& window, const QRect& frame) {
        const QRect available = availableAround(frame);
        if (available.isEmpty()) return;
        const QPoint place = placeFramed(frame, available);
        if (place != frame.topLeft()) window.move(place);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::Expose && type != QEvent::Move && type != QEvent::Resize) return false;
        const QWindow* handle = window_.windowHandle();
        if (!handle || !handle->isExposed()) return false;
        if (!settling_) {
            settling_ = true;
            // Some window managers (kwin) frame the window without moving or
            // resizing it, so nothing tells the window that its frame came:
            // it looks ten times a second until it has been settled for a
            // second, or for ten seconds where no frame comes (no window
            // manager, or a Wayland compositor's frame, which is never told).
            look_ = new QTimer(this);
            connect(look_, &QTimer::timeout, this, [this] { lookForFrame(); });
            look_->start(kLookEveryMs);
            QTimer::singleShot(kLongestLookMs, this, [this] { finish(); });
        }
        checkSoon();
        return false;
    }

private:
    static constexpr int kLookEveryMs = 100;
    static constexpr int kSettleAfterFrameMs = 1000;
    static constexpr int kLongestLookMs = 10000;

    // Done once the window has been framed, at its size and in its place,
    // for a second: a window manager under load may take its time with each
    // step, and may undo a move that came before a resize.
    void lookForFrame() {
        checkSoon();
        const QWindow* handle = window_.windowHandle();
        const bool settled = handle && !handle->frameMargins().isNull() && handle->size() == window_.size() &&
                             inPlace(handle->frameGeometry());
        quietLooks_ = settled ? quietLooks_ + 1 : 0;
        if (quietLooks_ * kLookEveryMs >= kSettleAfterFrameMs) finish();
    }

    static bool inPlace(const QRect& frame) {
        const QRect available = availableAround(frame);
        return available.isEmpty() || placeFramed(frame, available) == frame.topLeft();
    }

    void finish() {
        if (finished_) return;
        finished_ = true;
        look_->stop();
        checkSoon();
        QTimer::singleShot(0, this, [this] { deleteLater(); });
    }

    // The toolkit finishes taking a new frame into account in the events
    // that follow the one that brought it.
    void checkSoon() {
        QTimer::singleShot(0, this, [this] {
            // The window's own frame margins are read afresh; the widget's
            // copy of them may date from before the frame came. The size is
            // the one just fitted, which the window system may not have
            // confirmed yet.
            fitToFrame_();
            const QWindow* handle = window_.windowHandle();
            if (!handle) return;
            place(window_, QRect(handle->frameGeometry().topLeft(), window_.size().grownBy(handle->frameMargins())));
        });
    }

    QWidget& window_;
    std::function<void()> fitToFrame_;
    QTimer* look_ = nullptr;
    bool settling_ = false;
    int quietLooks_ = 0;
    bool finished_ = false;
};

}  // namespace

void placeAsDesigned(QWidget& window) {
    window.setFixedSize(kDesignedFrame.size());
    window.move(kDesignedFrame.topLeft());
}

QPoint placeWhole(const QRect& designed, const QRect& available) {
    return {placeAlong(designed.left(), designed.width(), available.left(), available.width()),
            placeAlong(designed.top(), designed.height(), available.top(), available.height())};
}

QPoint placeFramed(const QRect& framed, const QRect& available) {
    return placeWhole(QRect(kDesignedFrame.topLeft(), framed.size()), available);
}

void keepWholeOnScreen(QWidget& window, std::function<void()> fitToFrame) {
    // Before the window is framed its size is its whole outer size; the frame
    // it gets later is taken out of its client area, not added around it.
    FramedCheck::place(window, QRect(window.pos(), window.size()));
    new FramedCheck(window, std::move(fitToFrame));
}
