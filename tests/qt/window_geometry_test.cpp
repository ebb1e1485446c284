// Where the window goes on screens too small for its designed place, how
// large it is and at what scale it shows the design, and which design pixel
// a click on a scaled screen lands on.
#include <cmath>
#include <ostream>

#include <gtest/gtest.h>

#include "qt/window_fit.h"
#include "qt/window_pixels.h"
#include "qt/window_placement.h"

namespace {

const QRect kDesigned(205, 132, 640, 560);

struct Placement {
    const char* name;
    QRect designed;
    QRect available;
    QPoint expected;
};

void PrintTo(const Placement& c, std::ostream* out) { *out << c.name; }

class WindowPlacement : public testing::TestWithParam<Placement> {};

TEST_P(WindowPlacement, isWholeOnTheScreenWhereverItCanBe) {
    const Placement& c = GetParam();
    EXPECT_EQ(placeWhole(c.designed, c.available), c.expected);
}

// Screens in window pixels: a 1366 x 768 screen at 1.25 is 1093 x 614, a
// 1920 x 1080 screen at 1.75 is 1097 x 617.
INSTANTIATE_TEST_SUITE_P(
    Screens, WindowPlacement,
    testing::Values(
        Placement{"largeScreenKeepsTheDesignedPlace", kDesigned, QRect(0, 0, 1280, 1024), {205, 132}},
        Placement{"exactFitKeepsTheDesignedPlace", kDesigned, QRect(0, 0, 845, 692), {205, 132}},
        Placement{"laptopAtOneAndAQuarterMovesUpOnly", kDesigned, QRect(0, 0, 1093, 614), {205, 54}},
        Placement{"fullHdAtOneAndThreeQuartersMovesUpOnly", kDesigned, QRect(0, 0, 1097, 617), {205, 57}},
        Placement{"panelAtTheTopIsAvoided", kDesigned, QRect(0, 140, 1280, 884), {205, 140}},
        Placement{"panelAtTheLeftIsAvoided", kDesigned, QRect(240, 0, 1040, 1024), {240, 132}},
        Placement{"narrowScreenMovesLeft", kDesigned, QRect(0, 0, 800, 1024), {160, 132}},
        Placement{"secondScreenOnTheRight", QRect(1500, 132, 640, 560), QRect(1280, 0, 800, 600), {1440, 40}},
        Placement{"tooTallKeepsTheTopLeftCornerOnScreen", kDesigned, QRect(0, 0, 1024, 500), {205, 0}},
        Placement{"tooSmallEitherWayGoesToTheCorner", kDesigned, QRect(10, 20, 600, 500), {10, 20}},
        Placement{"offTheScreenComesBackToItsEdge", QRect(-300, -50, 640, 560), QRect(0, 0, 1280, 1024), {0, 0}}),
    [](const testing::TestParamInfo<Placement>& info) { return info.param.name; });

struct Framed {
    const char* name;
    QRect framed;  // where the window manager put the frame
    QRect available;
    QPoint expected;
};

void PrintTo(const Framed& c, std::ostream* out) { *out << c.name; }

class FramedPlacement : public testing::TestWithParam<Framed> {};

TEST_P(FramedPlacement, goesWhereTheDesignedPlaceWouldBeWhole) {
    const Framed& c = GetParam();
    EXPECT_EQ(placeFramed(c.framed, c.available), c.expected);
}

// kwin on X11 puts a window that asked for a place where it is not whole at
// the screen's top (at 1.25 on 1366 x 768: its 800 x 741 device pixels at
// 256, 27, the screen's corner for larger ones); openbox and mutter move it
// up only as far as needed.
INSTANTIATE_TEST_SUITE_P(
    WindowManagers, FramedPlacement,
    testing::Values(
        Framed{"openboxAtOneKeepsTheDesignedPlace", kDesigned, QRect(0, 0, 1280, 1024), {205, 132}},
        Framed{"kwinAtOneAndAQuarterComesDownToWhereOpenboxPutsIt", QRect(205, 22, 640, 560),
               QRect(0, 0, 1093, 614), {205, 54}},
        Framed{"kwinAtTheCornerComesToWhereOpenboxPutsIt", QRect(0, 0, 640, 560), QRect(0, 0, 1093, 614),
               {205, 54}},
        Framed{"openboxAtOneAndAQuarterStaysWhereItIs", QRect(205, 54, 640, 560), QRect(0, 0, 1093, 614),
               {205, 54}},
        Framed{"shrunkWindowOnASmallScreenGoesUpOnly", QRect(0, 0, 581, 511), QRect(0, 0, 911, 512), {205, 1}}),
    [](const testing::TestParamInfo<Framed>& info) { return info.param.name; });

struct Fit {
    const char* name;
    QMargins frame;
    QSize available;
    QSize client;
    qreal factor;  // 1, or the expected factor to 3 decimals
};

void PrintTo(const Fit& c, std::ostream* out) { *out << c.name; }

class WindowSize : public testing::TestWithParam<Fit> {};

// The outer size, frame included, is the designed one wherever that fits;
// where it does not, the window, frame included, fits the free area, and the
// client area shows the designed client area whole at one scale.
TEST_P(WindowSize, isTheDesignedOuterSizeOrTheLargestThatFits) {
    const Fit& c = GetParam();
    const WindowFit fit = fitDesignedWindow(c.frame, c.available);
    EXPECT_EQ(fit.client, c.client);
    EXPECT_NEAR(fit.scale.factor, c.factor, 0.0005);
    const QSize outer = fit.client.grownBy(c.frame);
    EXPECT_LE(outer.width(), std::max(c.available.width(), 640));
    EXPECT_LE(outer.height(), std::max(c.available.height(), 560));
    if (fit.scale.factor != 1) {
        EXPECT_TRUE(outer.width() == c.available.width() - 1 || outer.height() == c.available.height() - 1)
            << "the window is not the largest that fits";
        const QSize designedClient = QSize(640, 560).shrunkBy(c.frame);
        EXPECT_EQ(fit.client.width(), static_cast<int>(std::floor(designedClient.width() * fit.scale.factor)));
        EXPECT_EQ(fit.client.height(), static_cast<int>(std::floor(designedClient.height() * fit.scale.factor)));
    }
}

// Free areas in window pixels: 1366 x 768 at 1.25 is 1093 x 614, at 1.5
// 911 x 512; 1920 x 1080 at 2 is 960 x 540. Frames: openbox's at 1x, kwin's
// on X11 at 1.25 (41 device pixels of title bar), Qt's own on GNOME's
// Wayland, and the title bar assumed where Wayland tells none.
INSTANTIATE_TEST_SUITE_P(
    Screens, WindowSize,
    testing::Values(
        Fit{"openboxOnALargeScreen", QMargins(1, 20, 1, 1), QSize(1280, 1024), QSize(638, 539), 1},
        Fit{"unframedOnALargeScreen", QMargins(), QSize(1280, 1024), QSize(640, 560), 1},
        Fit{"exactFit", QMargins(1, 20, 1, 1), QSize(640, 560), QSize(638, 539), 1},
        Fit{"kwinOnX11AtOneAndAQuarter", QMargins(0, 33, 0, 0), QSize(1093, 614), QSize(640, 527), 1},
        Fit{"xftDpi120OnGnome", QMargins(0, 30, 0, 0), QSize(1093, 614), QSize(640, 530), 1},
        Fit{"kwinOnX11AtOneAndAHalf", QMargins(0, 27, 0, 0), QSize(911, 512), QSize(581, 484), 0.908},
        Fit{"gnomeWaylandAtOneAndAHalf", QMargins(3, 30, 3, 3), QSize(911, 512), QSize(575, 478), 0.907},
        Fit{"kdeWaylandAtOneAndAHalf", plannedFrame(QMargins(), true), QSize(911, 512), QSize(580, 475), 0.906},
        Fit{"unframedBeforeShowingAtOneAndAHalf", QMargins(), QSize(911, 512), QSize(584, 511), 0.9125},
        Fit{"fullHdAtTwo", QMargins(1, 20, 1, 1), QSize(960, 540), QSize(613, 518), 0.961},
        Fit{"narrowScreen", QMargins(1, 20, 1, 1), QSize(600, 900), QSize(597, 504), 0.936}),
    [](const testing::TestParamInfo<Fit>& info) { return info.param.name; });

TEST(WindowSize, aFrameWaylandTellsIsTakenAsItIsAndOneItNeverTellsIsAssumed) {
    EXPECT_EQ(plannedFrame(QMargins(3, 30, 3, 3), true), QMargins(3, 30, 3, 3));
    EXPECT_EQ(plannedFrame(QMargins(), false), QMargins());
    const QMargins assumed = plannedFrame(QMargins(), true);
    EXPECT_GE(assumed.top(), 34) << "KDE's title bar measured 34 window pixels at 150 %";
}

// At scale 1 nothing moves by a pixel: every rectangle and point is itself.
TEST(ContentScale, atOneEverythingIsWhereItWas) {
    const ContentScale one;
    for (const QRect& r : {QRect(0, 0, 641, 353), QRect(-3, -7, 12, 9), QRect(56, 456, 80, 40)}) {
        EXPECT_EQ(one.covering(r), r);
        EXPECT_EQ(one.place(r), r);
        EXPECT_EQ(one.designShownIn(r), r);
    }
    EXPECT_EQ(one.toDesign(QPointF(100.5, 476.25)), QPointF(100.5, 476.25));
}

// Below 1, what is repainted covers the design rectangle, a control's place
// is the design rectangle's corners scaled, and the design pixels a window
// rectangle shows include every one it touches.
TEST(ContentScale, belowOneRectanglesCoverWhatTheyShow) {
    for (const qreal factor : {0.9, 0.907, 0.75, 0.5}) {
        const ContentScale scale{factor};
        for (const QRect& r : {QRect(0, 0, 641, 353), QRect(56, 456, 80, 40), QRect(3, 7, 1, 1)}) {
            const QRect window = scale.covering(r);
            EXPECT_LE(window.left(), r.left() * factor);
            EXPECT_LE(window.top(), r.top() * factor);
            EXPECT_GE(window.left() + window.width(), (r.left() + r.width()) * factor);
            EXPECT_GE(window.top() + window.height(), (r.top() + r.height()) * factor);
            EXPECT_TRUE(scale.designShownIn(window).contains(r)) << factor;
            const QRect place = scale.place(r);
            EXPECT_EQ(place.left(), qRound(r.left() * factor));
            EXPECT_EQ(place.left() + place.width(), qRound((r.left() + r.width()) * factor));
        }
    }
}

// A click on a window that shows the design smaller lands on the design
// pixel the painter draws under it: the painter starts design pixel x at
// device pixel round(x * ratio * factor).
TEST(ContentScale, aClickLandsOnTheDesignPixelDrawnUnderIt) {
    for (const qreal ratio : {1.0, 1.5, 2.0}) {
        for (const qreal factor : {0.9, 0.907, 0.5}) {
            const ContentScale scale{factor};
            const qreal combined = ratio * factor;
            for (int x = 0; x < 640; ++x) {
                const int first = static_cast<int>(std::floor(x * combined + 0.5));
                const int next = static_cast<int>(std::floor((x + 1) * combined + 0.5));
                for (int device = first; device < next; ++device)
                    ASSERT_EQ(windowPixelAt(scale.toDesign(QPointF(device / ratio, 0)), combined).x(), x)
                        << "device pixel " << device << " at " << ratio << " and " << factor;
            }
        }
    }
}

struct DevicePixel {
    qreal ratio;
    int device;     // a device pixel column (or row)
    int expected;   // the window pixel the painter draws it for
};

// The painter starts window pixel x at device pixel round(x * ratio), halves
// rounded up: at 1.5, window pixel 55 covers device pixel 83, 56 covers 84
// and 85, 120 covers 180 and 181, 121 starts at 182.
TEST(WindowPixels, aDevicePixelBelongsToTheWindowPixelDrawnOnIt) {
    for (const DevicePixel& c : {DevicePixel{1.0, 83, 83}, DevicePixel{1.5, 83, 55}, DevicePixel{1.5, 84, 56},
                                 DevicePixel{1.5, 85, 56}, DevicePixel{1.5, 180, 120}, DevicePixel{1.5, 181, 120},
                                 DevicePixel{1.5, 182, 121}, DevicePixel{1.25, 1, 1}, DevicePixel{1.25, 2, 1},
                                 DevicePixel{1.25, 3, 2}, DevicePixel{1.25, 4, 3}, DevicePixel{1.25, 5, 4},
                                 DevicePixel{2.0, 113, 56}, DevicePixel{1.75, 7, 4}}) {
        const QPointF position(c.device / c.ratio, c.device / c.ratio);
        EXPECT_EQ(windowPixelAt(position, c.ratio), QPoint(c.expected, c.expected))
            << "device pixel " << c.device << " at " << c.ratio;
    }
}

// Every window pixel gets the device pixels from round(x * ratio) up to the
// next one's start: none is skipped and none overlaps, on any ratio.
TEST(WindowPixels, everyWindowPixelGetsTheDevicePixelsThePainterDrawsItOn) {
    for (const qreal ratio : {1.0, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0}) {
        for (int x = 0; x < 640; ++x) {
            const int first = static_cast<int>(std::floor(x * ratio + 0.5));
            const int next = static_cast<int>(std::floor((x + 1) * ratio + 0.5));
            for (int device = first; device < next; ++device)
                ASSERT_EQ(windowPixelAt(QPointF(device / ratio, 0), ratio).x(), x)
                    << "device pixel " << device << " at " << ratio;
        }
    }
}

}  // namespace
