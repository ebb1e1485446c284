// A window of fixed size that a title bar offers to maximise anyway.
#include <QCoreApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include "qt/window_state.h"

namespace {

// Handling one event can post another, so a single pass might leave a state change half done.
void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

TEST(WindowState, maximisingLeavesTheWindowAsItIs) {
    QWidget window;
    window.setFixedSize(640, 560);
    refuseMaximise(window);
    window.show();
    settle();
    // Taken after settling, so that a move made while showing is not mistaken for an effect of the
    // request.
    const QRect before = window.geometry();

    window.setWindowState(window.windowState() | Qt::WindowMaximized);
    settle();
    EXPECT_FALSE(window.windowState().testFlag(Qt::WindowMaximized));
    EXPECT_EQ(window.geometry(), before);

    // Minimising still works.
    window.setWindowState(Qt::WindowMinimized);
    settle();
    EXPECT_TRUE(window.windowState().testFlag(Qt::WindowMinimized));
}

// The control for the test above: if a fixed size alone kept the window from maximising, that test
// would pass even with refuseMaximise doing nothing.
TEST(WindowState, withoutTheRefusalTheToolkitMaximises) {
    QWidget window;
    window.setFixedSize(640, 560);
    window.show();
    settle();
    window.setWindowState(window.windowState() | Qt::WindowMaximized);
    settle();
    EXPECT_TRUE(window.windowState().testFlag(Qt::WindowMaximized)) << "the test above would prove nothing";
}

}  // namespace
