// A bare Qt window of the game's size and caption and nothing else: what
// scripts/bench-startup.sh measures the game's start-up against. Given the
// argument "text", it also shows one line in the game's label face, to tell
// what the fonts alone cost.
#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <cstring>

int main(int argc, char** argv) {
    QApplication toolkit(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Frostvale : Flurrybash"));
    window.setFixedSize(640, 560);
    window.move(205, 132);
    if (argc > 1 && std::strcmp(argv[1], "text") == 0) {
        QFont face(QStringLiteral("Comic Neue"));
        face.setPixelSize(47);
        face.setBold(true);
        auto* line = new QLabel(QStringLiteral("FLURRYBASH"), &window);
        line->setFont(face);
        line->move(56, 24);
    }
    window.show();
    return toolkit.exec();
}
