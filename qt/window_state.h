#pragma once

class QWidget;

// Keeps `window`, whose size is fixed, out of the maximised state: where a
// title bar offers maximise anyway (Qt's own, on Wayland desktops that draw
// none), pressing it leaves the window as it is.
void refuseMaximise(QWidget& window);
