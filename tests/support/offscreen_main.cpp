// The main of test programs that need the toolkit: the program's own
// application object on the offscreen platform, with a screen of 1920 x 1200
// that holds the designed window whole at 1x, 1.5x and 2x, then every test.

#include <gtest/gtest.h>

#include "qt/toolkit_application.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" FLURRYBASH_OFFSCREEN_SCREEN);
    int toolkitArgumentCount = 1;
    ToolkitApplication toolkit(toolkitArgumentCount, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
