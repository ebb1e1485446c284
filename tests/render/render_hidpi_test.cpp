// Renders the real window offscreen on a scaled screen (QT_SCALE_FACTOR, set
// by CTest to 1.5 or 2) and checks that every picture comes from a drawing of
// at least the screen's resolution, in its place at 1x, and that clicks at the
// edges of a hit zone land as at 1x.
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "game/form.h"
#include "qt/form_widget.h"
#include "tests/render/artifacts.h"
#include "qt/jpeg_kind.h"
#include "qt/pictures.h"
#include "qt/shell.h"
#include "saving/shared_score_store.h"
#include "tests/support/stub_view.h"

using E = Element;

namespace {

class HiDpiRender : public ::testing::Test {
protected:
    HiDpiRender() : pictures_(kinds(), FLURRYBASH_ASSET_DIR), widget_(pictures_, shell_), form_(shell_, widget_, scores_) {
        widget_.attach(form_);
        shell_.setForm(&form_);
        form_.create();
        ratio_ = widget_.devicePixelRatio();
    }

    // Every check here holds vacuously on an unscaled screen.
    void SetUp() override { ASSERT_GT(ratio_, 1) << "run with QT_SCALE_FACTOR above 1"; }

    static const PictureKinds& kinds() {
        static PictureKinds kinds = [] {
            PictureKinds k;
            addJpegKind(k, JpegDepth::Rgb24);
            return k;
        }();
        return kinds;
    }

    QImage render() {
        form_.flushRepaints();
        return widget_.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    static QImage loaded(const std::string& fileName) {
        return loadPictureFile(kinds(), std::string(FLURRYBASH_ASSET_DIR) + "/" + fileName)
            ->image()
            .convertToFormat(QImage::Format_ARGB32);
    }

    static const PictureSpec& pictureRow(Picture p) {
        for (const PictureSpec& row : kPictures)
            if (row.picture == p) return row;
        throw std::logic_error("no such picture");
    }

    // The first device pixel of window pixel x, as the painter places it.
    int device(int x) const { return static_cast<int>(std::floor(x * ratio_ + 0.5)); }

    // Device pixels of element `e` whose window pixel and all others within
    // two of it are drawn by the picture's 1x file (`opaque`) or all left out
    // by it: away from every soft edge, and from the reach of the smoothing
    // at a fractional ratio.
    template <typename Visit>
    void forInterior(Element e, bool opaque, Visit visit) const {
        const ElementSpec& row = specOf(e);
        const QImage one = loaded(pictureRow(row.picture).fileName);
        const QRgb key = one.pixel(0, one.height() - 1);
        auto drawn = [&](int px, int py) {
            const bool inPicture = px >= 0 && py >= 0 && px < one.width() && py < one.height();
            const bool inRect = px < row.rect.width && py < row.rect.height;
            return inPicture && inRect && (!row.seeThrough || one.pixel(px, py) != key);
        };
        constexpr int reach = 2;
        for (int py = reach; py + reach < row.rect.height; ++py) {
            for (int px = reach; px + reach < row.rect.width; ++px) {
                const int wx = row.rect.left + px, wy = row.rect.top + py;
                if (wx < reach || wy < reach || wx + reach >= widget_.width() || wy + reach >= widget_.height())
                    continue;
                bool all = true;
                for (int dy = -reach; dy <= reach && all; ++dy)
                    for (int dx = -reach; dx <= reach && all; ++dx) all = drawn(px + dx, py + dy) == opaque;
                if (!all) continue;
                for (int y = device(wy); y < device(wy + 1); ++y)
                    for (int x = device(wx); x < device(wx + 1); ++x) visit(x, y, px, py);
            }
        }
    }

    Shell shell_{"flurrybash"};
    SharedScoreStore scores_{shell_, kNoScoreFile, ""};
    PictureStore pictures_;
    FormWidget widget_;
    TForm1 form_;
    qreal ratio_ = 1;
};

struct Shown {
    Element element;
    bool playScreen;
};

const Shown kShown[] = {{E::cp, false}, {E::rc, false}, {E::H1, true},     {E::h2, true},
                        {E::h3, true},  {E::cphand, true}, {E::splash3, true}, {E::A1, true}};

}  // namespace

TEST_F(HiDpiRender, theWindowIsRenderedAtTheScreensResolution) {
    EXPECT_EQ(render().width(), device(widget_.width()));
}

// Enlarged from 1x, a picture shows only its 1x colours, and at 2x every 2x2
// block of device pixels is one colour. Drawn from its own drawing, it shows
// new colours along every outline inside it, and at 2x it is that drawing
// pixel for pixel.
TEST_F(HiDpiRender, everyPictureIsDrawnFromADrawingOfAtLeastTheScreensResolution) {
    form_.Label8Click();
    for (Element e : {E::cp, E::rc, E::Label14}) form_.hide(e);
    for (const Shown& s : kShown) {
        form_.show(s.element);
        const QImage shown = render();
        form_.hide(s.element);
        const ElementSpec& row = specOf(s.element);
        const QImage one = loaded(pictureRow(row.picture).fileName);
        QSet<QRgb> oneColours;
        for (int y = 0; y < one.height(); ++y)
            for (int x = 0; x < one.width(); ++x) oneColours.insert(one.pixel(x, y) | 0xff000000u);
        const QImage twice = loaded(drawingFileName(pictureRow(row.picture).fileName, 2));

        int interior = 0, newColours = 0, opaqueInDrawing = 0, unlikeTheDrawing = 0, blocks = 0, uniformBlocks = 0;
        forInterior(s.element, true, [&](int x, int y, int, int) {
            ++interior;
            newColours += !oneColours.contains(shown.pixel(x, y));
            if (ratio_ == 2) {
                const QPoint at(x - device(row.rect.left), y - device(row.rect.top));
                if (qAlpha(twice.pixel(at)) == 255) {
                    ++opaqueInDrawing;
                    unlikeTheDrawing += shown.pixel(x, y) != twice.pixel(at);
                }
                if (at.x() % 2 == 0 && at.y() % 2 == 0) {
                    ++blocks;
                    const QRgb c = shown.pixel(x, y);
                    uniformBlocks += shown.pixel(x + 1, y) == c && shown.pixel(x, y + 1) == c &&
                                     shown.pixel(x + 1, y + 1) == c;
                }
            }
        });
        ASSERT_GT(interior, 500) << row.name;
        EXPECT_GT(newColours, 100) << row.name << ": " << newColours << " of " << interior
                                   << " device pixels have a colour the 1x picture lacks";
        if (ratio_ == 2) {
            EXPECT_GT(opaqueInDrawing, interior * 9 / 10) << row.name;
            EXPECT_EQ(unlikeTheDrawing, 0) << row.name;
            EXPECT_LT(uniformBlocks, blocks) << row.name;
        }
    }
}

// The see-through parts of the 1x picture stay see-through: what lies below
// shows there, changed by no more than the rounding of a smooth scaling.
TEST_F(HiDpiRender, seeThroughPartsShowWhatLiesBelow) {
    form_.Label8Click();
    for (Element e : {E::cp, E::rc, E::Label14}) form_.hide(e);
    const QImage below = render();
    for (const Shown& s : kShown) {
        if (!specOf(s.element).seeThrough) continue;
        form_.show(s.element);
        const QImage shown = render();
        form_.hide(s.element);
        int seeThrough = 0, changed = 0;
        forInterior(s.element, false, [&](int x, int y, int, int) {
            ++seeThrough;
            const QRgb a = shown.pixel(x, y), b = below.pixel(x, y);
            changed += std::abs(qRed(a) - qRed(b)) > 2 || std::abs(qGreen(a) - qGreen(b)) > 2 ||
                       std::abs(qBlue(a) - qBlue(b)) > 2;
        });
        EXPECT_GT(seeThrough, 0) << specOf(s.element).name;
        EXPECT_EQ(changed, 0) << specOf(s.element).name;
    }
}

// A picture covers the device pixels of its rectangle at 1x and no others:
// the town ends at window row 529, which starts mid-pixel at 1.5.
TEST_F(HiDpiRender, picturesKeepTheirPlaceAndSize) {
    const QImage title = render();
    const ElementSpec& town = specOf(E::A2);
    const int lastTownRow = device(town.rect.bottom()) - 1;
    const QRgb window = qRgb(130, 208, 221);
    for (int x = 0; x < title.width(); x += 5) {
        EXPECT_EQ(title.pixel(x, lastTownRow + 1), window) << x;
        EXPECT_NE(title.pixel(x, lastTownRow), window) << x;
    }
    form_.Label8Click();
    form_.hide(E::Label14);
    form_.hide(E::rc);
    const QImage withCard = render();
    form_.hide(E::cp);
    const QImage without = render();
    QRect changed;
    for (int y = 0; y < withCard.height(); ++y)
        for (int x = 0; x < withCard.width(); ++x)
            if (withCard.pixel(x, y) != without.pixel(x, y)) changed |= QRect(x, y, 1, 1);
    const Rect card = specOf(E::cp).rect;
    const QRect inside(device(card.left), device(card.top), device(card.right()) - device(card.left),
                       device(card.bottom()) - device(card.top));
    EXPECT_TRUE(inside.contains(changed)) << "drawn over " << changed.x() << "," << changed.y() << " "
                                          << changed.width() << "x" << changed.height();
    // The card's frame, as the 1x picture draws it, give or take its soft edge.
    const QImage one = loaded(pictureRow(Picture::cp).fileName);
    const QRgb key = one.pixel(0, one.height() - 1);
    QRect frame;
    for (int y = 0; y < std::min(one.height(), card.height); ++y)
        for (int x = 0; x < std::min(one.width(), card.width); ++x)
            if (one.pixel(x, y) != key) frame |= QRect(x, y, 1, 1);
    const int left = device(card.left + frame.left()), top = device(card.top + frame.top());
    const int right = device(card.left + frame.right() + 1), bottom = device(card.top + frame.bottom() + 1);
    EXPECT_LE(std::abs(changed.left() - left), 1) << changed.left() << " vs " << left;
    EXPECT_LE(std::abs(changed.top() - top), 1) << changed.top() << " vs " << top;
    EXPECT_LE(std::abs(changed.right() + 1 - right), 1) << changed.right() + 1 << " vs " << right;
    EXPECT_LE(std::abs(changed.bottom() + 1 - bottom), 1) << changed.bottom() + 1 << " vs " << bottom;
}

// A click on the device pixels at the edges of the peeking hippie's hit zone
// lands as a click on the window pixel drawn there would at 1x: the zone's
// first and last columns and rows hit, their neighbours outside do not.
TEST_F(HiDpiRender, clicksAtTheEdgesOfAHippieHitAsAtOneX) {
    form_.Label8Click();
    for (Element e : {E::cp, E::rc, E::Label14}) form_.hide(e);
    form_.show(E::A1);
    form_.show(E::h2);
    const Rect zone = specOf(E::HB2).rect;
    const int middleX = zone.left + zone.width / 2, middleY = zone.top + zone.height / 2;
    struct Probe {
        int windowX, windowY;
    };
    for (const Probe p : {Probe{zone.left - 1, middleY}, Probe{zone.left, middleY}, Probe{zone.right() - 1, middleY},
                          Probe{zone.right(), middleY}, Probe{middleX, zone.top - 1}, Probe{middleX, zone.top},
                          Probe{middleX, zone.bottom() - 1}, Probe{middleX, zone.bottom()}}) {
        const bool inside = zone.contains(p.windowX, p.windowY);
        // Every device pixel the painter draws this window pixel on.
        for (int dy = device(p.windowY); dy < device(p.windowY + 1); ++dy) {
            for (int dx = device(p.windowX); dx < device(p.windowX + 1); ++dx) {
                form_.show(E::h2);
                form_.setEnabled(E::HB2, true);
                const QPointF at(dx / ratio_, dy / ratio_);
                QMouseEvent press(QEvent::MouseButtonPress, at, widget_.mapToGlobal(at), Qt::LeftButton,
                                  Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(&widget_, &press);
                QMouseEvent release(QEvent::MouseButtonRelease, at, widget_.mapToGlobal(at), Qt::LeftButton,
                                    Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(&widget_, &release);
                // A hit disables the zone at once.
                EXPECT_EQ(form_.enabled(E::HB2), !inside)
                    << "device pixel " << dx << "," << dy << " of window pixel " << p.windowX << "," << p.windowY;
            }
        }
    }
}

TEST_F(HiDpiRender, screensAreWrittenForTheEye) {
    const QString suffix = QString("-at-%1x.png").arg(ratio_);
    form_.Label8Click();
    writeForTheEye(render(), "player-select" + suffix);
    for (Element e : {E::Label14, E::cp, E::rc}) form_.hide(e);
    for (Element e : {E::A1, E::Label1, E::Label2, E::Label7, E::rchand, E::H1, E::h2, E::h3}) form_.show(e);
    writeForTheEye(render(), "play-hippies" + suffix);
}
