// A bare Qt window of the game's size and caption and nothing else: what
// scripts/bench-startup.sh measures the game's start-up against.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication toolkit(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Frostvale : Flurrybash"));
    window.setFixedSize(640, 560);
    window.move(205, 132);
    window.show();
    return toolkit.exec();
}
