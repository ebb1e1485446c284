/*
 * Undoes a maximise by watching the window's state changes with an event filter that the window
 * owns.
 */
#include "qt/window_state.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

class MaximiseRefusal : public QObject {
public:
    explicit MaximiseRefusal(QWidget& window) : QObject(&window), window_(window) { window.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Clearing the flag brings another state change, which fails this test, so it does not
        // repeat.
        if (watched == &window_ && event->type() == QEvent::WindowStateChange &&
            window_.windowState().testFlag(Qt::WindowMaximized)) {
            // Changed back once the change that brought it is over.
            QTimer::singleShot(0, this,
                               [this] { window_.setWindowState(window_.windowState() & ~Qt::WindowMaximized); });
        }
        // The event still reaches the window.
        return false;
    }

private:
    QWidget& window_;
};

}  // namespace

// The window, as parent, deletes it.
void refuseMaximise(QWidget& window) { new MaximiseRefusal(window); }
