// The main of test programs that need the toolkit: a QApplication on the
// offscreen platform, then every test.
#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int toolkitArgumentCount = 1;
    QApplication toolkit(toolkitArgumentCount, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
