// Draws every picture of the game and writes them into the assets folder
// given on the command line. The output is the same on every run, so the
// committed pictures can always be remade from this source.

#include "image_files.h"
#include "ink.h"
#include "pictures.h"

#include <QDir>

#include <cstdio>
#include <exception>

using namespace art;

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s ASSETS_DIR\n", argv[0]);
        return 2;
    }
    try {
        const QDir out(QString::fromLocal8Bit(argv[1]));
        auto file = [&](const QString& name) { return out.filePath(name); };

        const QImage sky = skyStrip();
        const QImage townImage = town();
        writeBmp(file("A3.bmp"), sky);
        writeJpeg(file("A2.jpg"), townImage, 92);
        writeBmp(file("A1.bmp"), hudStrip());

        // Each sprite is finished against the scenery at its own place on screen.
        auto at = [&](int x, int y, int w, int h) { return behind(townImage, sky, {x, y}, {w, h}); };
        writeBmp(file("H1.bmp"), keyed(guitarHippie(), at(-8, 372, 238, 207), kGuitarHippieKey));
        writeBmp(file("h2.bmp"), keyed(peekingHippie(), at(48, 171, 85, 96), kRedKey));
        writeBmp(file("h3.bmp"), keyed(crawlingHippie(), at(309, 304, 127, 95), kWhiteKey));
        writeBmp(file("splash.bmp"), keyed(splash(), at(56, 352, 129, 152), kWhiteKey));
        const QImage handBackdrop = at(448, 368, 166, 176);
        writeBmp(file("cphand.bmp"), keyed(throwingHand(kTanSkin), handBackdrop, kWhiteKey));
        writeBmp(file("rchand.bmp"), keyed(throwingHand(kPinkSkin), handBackdrop, kWhiteKey));

        const KidCard rc = keyedCard(rcCard(), at(88, 119, 233, 287));
        writeBmp(file("rc.bmp"), rc.card);
        writeBmp(file("rc2.bmp"), rc.cutout);
        const KidCard cp = keyedCard(cpCard(), at(328, 120, 230, 286));
        writeBmp(file("cp.bmp"), cp.card);
        writeBmp(file("cp2.bmp"), cp.cutout);

        // The same pictures for screens of two and three device pixels per
        // pixel of the window. The sprites keep their own soft edges in an
        // alpha channel instead of a key colour.
        for (int scale : {2, 3}) {
            auto named = [&](const char* stem, const char* extension) {
                return file(QString("%1@%2x.%3").arg(stem).arg(scale).arg(extension));
            };
            writePng(named("A3", "png"), skyStrip(scale));
            writeJpeg(named("A2", "jpg"), town(scale), 92);
            writePng(named("A1", "png"), hudStrip(scale));
            writePng(named("H1", "png"), guitarHippie(scale));
            writePng(named("h2", "png"), peekingHippie(scale));
            writePng(named("h3", "png"), crawlingHippie(scale));
            writePng(named("splash", "png"), splash(scale));
            writePng(named("cphand", "png"), throwingHand(kTanSkin, scale));
            writePng(named("rchand", "png"), throwingHand(kPinkSkin, scale));
            const KidArt rcArt = rcCard(scale);
            writePng(named("rc", "png"), rcArt.card);
            writePng(named("rc2", "png"), rcArt.figure);
            const KidArt cpArt = cpCard(scale);
            writePng(named("cp", "png"), cpArt.card);
            writePng(named("cp2", "png"), cpArt.figure);
        }

        for (int size : {16, 32, 48, 64, 128, 256}) {
            const QString dir = QString("icon/hicolor/%1x%1/apps").arg(size);
            out.mkpath(dir);
            writePng(file(dir + "/flurrybash.png"), appIcon(size));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "artgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
