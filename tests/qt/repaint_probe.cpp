// Not a test: times the high-score table in the real window, for
// scripts/bench-table.sh.
//
//   repaint_probe TITLE CLICK_X CLICK_Y LIST_X LIST_Y LIST_W LIST_H
//
// Finds the window titled TITLE and clicks at CLICK (client pixels) through
// XTEST. From then on it uncovers a small patch of the window every 10 ms,
// away from the list's area, so that the window always has something to
// repaint, and watches what the window draws. Once the list's area has not
// changed for five seconds after it first changed, it prints the
// milliseconds from the click to the list's last change, the longest gap
// between two repaints of the window up to then, how many there were, and
// when, from the click, that gap ended.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "x_window_search.h"

namespace {

constexpr double kSettleMs = 5000;
constexpr double kGiveUpMs = 300000;
constexpr double kUncoverEveryMs = 10;

bool meets(const XRectangle& a, int x, int y, int w, int h) {
    return a.x < x + w && x < a.x + a.width && a.y < y + h && y < a.y + a.height;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 8) {
        std::fprintf(stderr, "usage: %s TITLE CLICK_X CLICK_Y LIST_X LIST_Y LIST_W LIST_H\n", argv[0]);
        return 2;
    }
    const std::string title = argv[1];
    const int clickX = std::atoi(argv[2]), clickY = std::atoi(argv[3]);
    const int listX = std::atoi(argv[4]), listY = std::atoi(argv[5]);
    const int listW = std::atoi(argv[6]), listH = std::atoi(argv[7]);
    Display* display = XOpenDisplay(nullptr);
    int damageEvent = 0, damageError = 0;
    if (!display || !XDamageQueryExtension(display, &damageEvent, &damageError)) {
        std::fprintf(stderr, "no display with the damage extension\n");
        return 1;
    }
    const Window window = findTitled(display, DefaultRootWindow(display), title);
    if (!window) {
        std::fprintf(stderr, "no window titled '%s'\n", title.c_str());
        return 1;
    }
    XDamageCreate(display, window, XDamageReportRawRectangles);

    // The patch: a small window of our own over the sky at the window's top
    // right, mapped and unmapped again and again.
    int rootX = 0, rootY = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 600, 10, &rootX, &rootY, &child);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = BlackPixel(display, DefaultScreen(display));
    const Window patch = XCreateWindow(display, DefaultRootWindow(display), rootX, rootY, 16, 16, 0, CopyFromParent,
                                       InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);

    XTranslateCoordinates(display, window, DefaultRootWindow(display), clickX, clickY, &rootX, &rootY, &child);
    XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY, CurrentTime);
    XSync(display, False);
    const double clickedAt = nowMs();
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);

    double lastRepaint = clickedAt, longestGap = 0, longestGapEnd = 0, listChangedAt = 0, nextUncover = clickedAt;
    long repaints = 0;
    bool covered = false;
    while (nowMs() - clickedAt < kGiveUpMs) {
        const double now = nowMs();
        // Settled: the list has not changed for a while, and the window has
        // repainted all along since, so it is not merely stuck.
        if (listChangedAt > 0 && now - listChangedAt > kSettleMs && lastRepaint - listChangedAt > kSettleMs / 2) break;
        if (now >= nextUncover) {
            covered ? XUnmapWindow(display, patch) : XMapRaised(display, patch);
            covered = !covered;
            nextUncover = now + kUncoverEveryMs / 2;
            XFlush(display);
        }
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != damageEvent + XDamageNotify) continue;
            const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
            const double at = nowMs();
            if (listChangedAt == 0 || at - listChangedAt <= kSettleMs) {
                if (at - lastRepaint > longestGap) {
                    longestGap = at - lastRepaint;
                    longestGapEnd = at;
                }
                lastRepaint = at;
                ++repaints;
            }
            if (meets(damage.area, listX, listY, listW, listH)) listChangedAt = at;
        }
        const timespec pause{0, 1000000};
        nanosleep(&pause, nullptr);
    }
    XCloseDisplay(display);
    if (listChangedAt == 0) {
        std::fprintf(stderr, "the list's area never changed\n");
        return 1;
    }
    std::printf("%.0f %.0f %ld %.0f\n", listChangedAt - clickedAt, longestGap, repaints, longestGapEnd - clickedAt);
    return 0;
}
