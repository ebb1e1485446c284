// Not a test: times a program from its launch to the first painted pixel of
// its window, for scripts/bench-startup.sh.
//
//   first_paint_probe TITLE X Y PROGRAM [ARGUMENT...]
//
// Starts PROGRAM, looks every millisecond for a viewable window titled TITLE
// and for a pixel at (X, Y) of it, in device pixels, that is no longer the
// black of a window nothing has painted yet; prints the milliseconds that
// took and ends the program. Asking the X server for one pixel costs it next
// to nothing, so the program being timed keeps both processors to itself.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "x_window_search.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The window vanishes and reappears as the window manager frames it; a
// request that finds it gone is simply tried again.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

bool painted(Display* display, Window window, int x, int y) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return false;
    if (x >= attributes.width || y >= attributes.height) return false;
    XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return false;
    const bool notBlack = (XGetPixel(image, 0, 0) & 0xffffffu) != 0;
    XDestroyImage(image);
    return notBlack;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s TITLE X Y PROGRAM [ARGUMENT...]\n", argv[0]);
        return 2;
    }
    const std::string title = argv[1];
    const int x = std::atoi(argv[2]), y = std::atoi(argv[3]);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(ignoreXError);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const double start = nowMs();
    pid_t child = 0;
    if (posix_spawn(&child, argv[4], &actions, nullptr, argv + 4, environ) != 0) {
        std::perror(argv[4]);
        return 1;
    }
    const timespec pause{0, 1000000};
    Window window = 0;
    double paintedAt = 0;
    while (nowMs() - start < 20000) {
        if (!window) window = findTitled(display, DefaultRootWindow(display), title);
        if (window && painted(display, window, x, y)) {
            paintedAt = nowMs();
            break;
        }
        nanosleep(&pause, nullptr);
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    XCloseDisplay(display);
    if (paintedAt == 0) {
        std::fprintf(stderr, "no painted window titled '%s' within 20 s\n", title.c_str());
        return 1;
    }
    std::printf("%.0f\n", paintedAt - start);
    return 0;
}
