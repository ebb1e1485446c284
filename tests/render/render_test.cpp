// Renders the real window offscreen and checks the drawing rules pixel by
// pixel against the picture files themselves, so the checks hold for any art.
#include <algorithm>
#include <cstdlib>
#include <string>

#include <QApplication>
#include <QFontInfo>
#include <QImage>

#include <gtest/gtest.h>

#include "qt/jpeg_kind.h"
#include "qt/shell.h"
#include "saving/shared_score_store.h"
#include "game/form.h"
#include "tests/support/stub_view.h"
#include "qt/form_widget.h"
#include "tests/render/artifacts.h"
#include "qt/pictures.h"

using E = Element;

namespace {

class RenderTest : public ::testing::Test {
protected:
    // The window and the form each need the other: form_ is built with widget_, then attach()
    // hands the form back to the widget and setForm() gives it to the shell. create() comes last,
    // once these links stand.
    RenderTest() : pictures_(kinds(), FLURRYBASH_ASSET_DIR), widget_(pictures_, shell_), form_(shell_, widget_, scores_) {
        widget_.attach(form_);
        shell_.setForm(&form_);
        form_.create();
    }

    // Built on first use and shared by the tests in this process, so the JPEG kind is registered
    // once.
    static const PictureKinds& kinds() {
        static PictureKinds kinds = [] {
            PictureKinds k;
            addJpegKind(k, JpegDepth::Rgb24);
            return k;
        }();
        return kinds;
    }

    QImage render() {
        // Pending repaints are flushed first, or the grab could show the state before the last
        // show() or hide(). Format_RGB32 gives each pixel an alpha of 255, so it compares directly
        // with picture() and qRgb().
        form_.flushRepaints();
        return widget_.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // Loads the file anew instead of asking pictures_, so the expected pixels don't come from the
    // store the window draws with. A picture without a row in kPictures gives a null image.
    QImage picture(Picture p) {
        for (const PictureSpec& row : kPictures)
            if (row.picture == p)
                return loadPictureFile(kinds(), std::string(FLURRYBASH_ASSET_DIR) + "/" + row.fileName)
                    ->image()
                    .convertToFormat(QImage::Format_RGB32);
        return {};
    }

    // Checks every pixel of element `e`'s picture over `below`, the render without it.
    void expectDrawnByTheRules(Element e, const QImage& below, const QImage& withIt) {
        const ElementSpec& row = specOf(e);
        const QImage source = picture(row.picture);
        // The bottom-left pixel of the picture sets the see-through colour.
        const QRgb key = source.pixel(0, source.height() - 1);
        int seeThrough = 0;
        int opaque = 0;
        // The scan runs 40 pixels past the right and bottom edges, clipped to the render, so
        // drawing that spills out of the rectangle fails too.
        for (int y = std::max(0, row.rect.top); y < std::min(withIt.height(), row.rect.bottom() + 40); ++y) {
            for (int x = std::max(0, row.rect.left); x < std::min(withIt.width(), row.rect.right() + 40); ++x) {
                const int px = x - row.rect.left;
                const int py = y - row.rect.top;
                // The smaller of rectangle and picture counts. With a rectangle 100 wide and a
                // picture 120 wide, picture columns 100 to 119 must not appear; the other way
                // round, the uncovered part must show `below`.
                const bool inside = row.rect.contains(x, y) && px < source.width() && py < source.height();
                QRgb expected = below.pixel(x, y);
                if (inside && (!row.seeThrough || source.pixel(px, py) != key)) {
                    expected = source.pixel(px, py);
                    ++opaque;
                } else if (inside) {
                    ++seeThrough;
                }
                ASSERT_EQ(withIt.pixel(x, y), expected) << row.name << " at " << x << "," << y;
            }
        }
        // Without these counts a picture wholly in the see-through colour, or one with none of it,
        // would pass without testing both rules.
        EXPECT_GT(opaque, 0) << row.name;
        if (row.seeThrough) {
            EXPECT_GT(seeThrough, 0) << row.name;
        }
    }

    // Members are built in this order, whatever the initializer list says: form_ takes references
    // to the others, so it must stay last.
    Shell shell_{"flurrybash"};
    SharedScoreStore scores_{shell_, kNoScoreFile, ""};
    PictureStore pictures_;
    FormWidget widget_;
    TForm1 form_;
};

// Accepts the blends between the window colour (130, 208, 221) and white, as smoothed white
// letters give. Red sets the position t: red 205 gives t = 0.6, so green must lie within 3 of
// 236.2 and blue within 3 of 241.4.
bool onWindowColourToWhite(QRgb pixel) {
    const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
    if (r < 130 || g < 208 || b < 221) return false;
    const double t = (r - 130) / 125.0;
    return std::abs(g - (208 + t * 47)) <= 3 && std::abs(b - (221 + t * 34)) <= 3;
}

}  // namespace

TEST_F(RenderTest, picturesAreDrawnOneToOneWithTheirBottomLeftColourLeftOut) {
    form_.Label8Click();
    for (Element e : {E::cp, E::rc, E::Label14}) form_.hide(e);
    const QImage below = render();
    for (Element e : {E::cp, E::rc}) {
        form_.show(e);
        expectDrawnByTheRules(e, below, render());
        // Hidden again so that `below` stays the right background for the next element.
        form_.hide(e);
    }
    // H1's see-through colour lies in a row that never shows; its rectangle
    // reaches past the bottom of the client area.
    form_.show(E::H1);
    expectDrawnByTheRules(E::H1, below, render());
    form_.hide(E::H1);
    for (Element e : {E::cphand, E::h2, E::h3, E::splash3, E::A1}) {
        form_.show(e);
        expectDrawnByTheRules(e, below, render());
        form_.hide(e);
    }
}

TEST_F(RenderTest, theTownShowsThroughHitZonesAndOnlyItsTopPartIsDrawn) {
    form_.Label8Click();
    for (Element e : {E::cp, E::rc, E::Label14}) form_.hide(e);
    const QImage bare = render();
    const QImage town = picture(Picture::A2);
    for (Element zone : {E::HB1, E::HB2, E::HB3}) {
        form_.setEnabled(zone, true);
        const QImage withZone = render();
        const Rect r = specOf(zone).rect;
        // The town's top edge is at y = 176, so window row y shows picture row y - 176; zone rows
        // above it have no town to compare.
        for (int y = std::max(r.top, 176); y < r.bottom(); ++y)
            for (int x = r.left; x < r.right(); ++x)
                ASSERT_EQ(withZone.pixel(x, y), town.pixel(x, y - 176)) << specOf(zone).name;
    }
    for (int x = 0; x < 640; x += 7) {
        // Row 528 shows picture row 352, the last one drawn; row 529 must already be plain window
        // colour although the picture may go on.
        EXPECT_EQ(bare.pixel(x, 528), town.pixel(x, 352)) << x;
        EXPECT_EQ(bare.pixel(x, 529), qRgb(130, 208, 221)) << "below the town's rectangle at " << x;
    }
}

TEST_F(RenderTest, filledLabelsHideWhatLiesBelowAndOthersLetItShow) {
    form_.Label8Click();
    for (Element e : {E::Label14, E::cp, E::rc}) form_.hide(e);
    // Puts a picture under the labels, so that covering and showing through give different pixels.
    form_.show(E::A1);
    const QImage strip = render();
    struct Case {
        Element label;
        bool filled;
    };
    for (const Case c : {Case{E::Label11, true}, Case{E::Label12, true}, Case{E::Label6, false}}) {
        form_.show(c.label);
        const QImage shown = render();
        const Rect box = form_.rect(c.label);
        int belowShowing = 0;
        for (int y = box.top; y < box.bottom(); ++y) {
            for (int x = box.left; x < box.right(); ++x) {
                if (c.filled) {
                    ASSERT_TRUE(onWindowColourToWhite(shown.pixel(x, y)))
                        << specOf(c.label).name << " " << x << "," << y;
                }
                // Counts pixels that can't come from a label's fill or letters and are the same as
                // before it was shown.
                if (!onWindowColourToWhite(strip.pixel(x, y)) && shown.pixel(x, y) == strip.pixel(x, y)) ++belowShowing;
            }
        }
        if (c.filled) {
            EXPECT_EQ(belowShowing, 0);
        } else {
            EXPECT_GT(belowShowing, 100) << "the strip's icon shows between the letters";
        }
        form_.hide(c.label);
    }
}

TEST_F(RenderTest, labelsUseTheComicFaceInBold) {
    // QFontInfo reports the font really found, so a missing face that falls back to another one
    // fails here; the QFont would just repeat the request.
    const QFontInfo face(labelFont(47, true));
    EXPECT_EQ(face.family(), "Comic Neue");
    EXPECT_TRUE(face.bold());
}

// Makes no checks of its own; the pictures are for a person to look at. Each screen builds on the
// state left by the one before.
TEST_F(RenderTest, screensAreWrittenForTheEye) {
    writeForTheEye(render(), "title-screen.png");
    form_.Label8Click();
    writeForTheEye(render(), "player-select.png");
    for (Element e : {E::Label14, E::cp, E::rc}) form_.hide(e);
    for (Element e : {E::A1, E::Label1, E::Label2, E::Label7, E::rchand, E::H1, E::h2, E::h3, E::splash1,
                      E::splash2, E::splash3})
        form_.show(e);
    writeForTheEye(render(), "play-hippies-and-splashes.png");
    for (Element e : {E::splash1, E::splash2, E::splash3}) form_.hide(e);
    writeForTheEye(render(), "play-hippies.png");
}
