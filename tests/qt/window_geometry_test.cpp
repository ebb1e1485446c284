// Where the window goes on screens too small for its designed place, and
// which window pixel a click on a scaled screen lands on.
#include <ostream>

#include <gtest/gtest.h>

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
