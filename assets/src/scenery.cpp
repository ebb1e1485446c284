/*
 * Paints the town, the plain sky strip and the head-up strip, and composes the piece of scenery
 * that lies behind a sprite. town works from back to front, each layer hiding the lower part of
 * what lies behind it. Coordinates are those of the picture at 1x, with y growing downwards; the
 * image's pixel ratio does the enlarging. Crest lists run from -10 to 651, past both sides of the
 * 641-wide picture, so the side edges of the closed shapes stay out of sight.
 */
#include "ink.h"
#include "pictures.h"

#include <QLinearGradient>

#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

namespace art {
namespace {

constexpr int kTownWidth = 641;
constexpr int kTownHeight = 451;

// Callers fill these by position, so changing the order of the fields silently swaps colours.
struct RidgeColours {
    QColor rock;
    QColor rockShadow;
    QColor snow;
    QColor snowShadow;
    QColor line;
};

// A jagged range: straight flanks between the given summits and saddles, with
// the sunlit left flank light, the right flank in shadow and snow on every top.
void drawRange(QPainter& p, const std::vector<QPointF>& ridge, qreal snowDepth, const RidgeColours& c)
{
    // Deep enough to stay hidden: the hills and the snowfield painted later cover the picture from
    // well above this row down.
    constexpr qreal base = 240;
    std::vector<QPointF> outline = ridge;
    outline.emplace_back(ridge.back().x(), base);
    outline.emplace_back(ridge.front().x(), base);
    const QPainterPath range = polygon(outline);
    p.fillPath(range, c.rock);

    for (size_t i = 1; i + 1 < ridge.size(); ++i) {
        // Only points at least as high as both neighbours count as summits, y being smaller higher
        // up. The first and last points get no snow, as each lacks a neighbour.
        const QPointF top = ridge[i];
        if (top.y() > ridge[i - 1].y() || top.y() > ridge[i + 1].y())
            continue;
        const QPointF left = ridge[i - 1], right = ridge[i + 1];
        // The shaded flank runs from the summit to the right-hand saddle and down to the base, its
        // left edge leaning out by 30 percent of the flank's width: from a summit at x = 30 with
        // the saddle at 58, it meets the base at 38.4.
        shade(p, range, polygon({top, right, {right.x(), base}, {top.x() + (right.x() - top.x()) * 0.3, base}}),
              c.rockShadow);

        auto along = [&](QPointF to, qreal f) { return top + (to - top) * f; };
        // Snow covers the share of the flank that descends about snowDepth, at most the whole
        // flank. With depth 14, a summit at 52 and saddles at 70 and 62, the left gets 14 / 19,
        // about 0.74, and the right 14 / 11, cut to 1. The lower bound of 1 keeps the divisor
        // positive on a flat flank.
        const qreal fl = std::min(1.0, snowDepth / std::max(1.0, left.y() - top.y() + 1));
        const qreal fr = std::min(1.0, snowDepth / std::max(1.0, right.y() - top.y() + 1));
        const QPointF l = along(left, fl), r = along(right, fr);
        const qreal drop = snowDepth * 0.9;
        // Goes from the summit down the right flank to r, then back to l along a zigzag whose
        // teeth hang by different shares of drop.
        const QPainterPath cap = polygon({top, r, {r.x() - (r.x() - top.x()) * 0.25, r.y() + drop * 0.25},
                                          {top.x() + (r.x() - top.x()) * 0.45, top.y() + drop * 0.75},
                                          {top.x() + 3, top.y() + drop * 1.1},
                                          {top.x() - (top.x() - l.x()) * 0.35, top.y() + drop * 0.55},
                                          {l.x() + (top.x() - l.x()) * 0.2, l.y() + drop * 0.4}, l});
        shade(p, range, cap, c.snow);
        shade(p, range.intersected(cap),
              polygon({top, r, {r.x(), base}, {top.x() + 2, base}}), c.snowShadow);
    }
    QPainterPath line(ridge.front());
    for (const QPointF& pt : ridge)
        line.lineTo(pt);
    stroke(p, line, 1.4, c.line);
}

// Rolling ground through the given crest points, filled down to the bottom.
QPainterPath hill(const std::vector<QPointF>& crest)
{
    // Left open, so the curve ends at the outer crest points; straight sides then drop to 10 below
    // the picture's bottom edge, where an outline cannot be seen.
    QPainterPath path = smooth(crest, false);
    path.lineTo(crest.back().x(), kTownHeight + 10);
    path.lineTo(crest.front().x(), kTownHeight + 10);
    path.closeSubpath();
    return path;
}

void pine(QPainter& p, QPointF foot, qreal h)
{
    const QColor needles(52, 112, 78), needlesShadow(38, 88, 64), snow(244, 248, 252);
    const QColor line(34, 70, 52);
    const qreal w = h * 0.42;
    // The trunk is drawn first and is taller (0.16 h) than the gap under the lowest tier (0.12 h),
    // so nothing shows between them.
    p.fillRect(QRectF(foot.x() - h * 0.05, foot.y() - h * 0.16, h * 0.1, h * 0.16), QColor(110, 74, 48));
    // From the bottom up, each tier is 0.46 h tall but starts only 0.24 h above the last, so it
    // overlaps the one below. For h = 20 the half widths are 8.4, 6.3 and 4.2, and the tip ends
    // 21.2 above the foot.
    for (int tier = 0; tier < 3; ++tier) {
        const qreal bottom = foot.y() - h * (0.12 + tier * 0.24);
        const qreal top = bottom - h * 0.46;
        const qreal half = w * (1.0 - tier * 0.25);
        const QPainterPath t = polygon({{foot.x(), top}, {foot.x() + half, bottom}, {foot.x() - half, bottom}});
        p.fillPath(t, needles);
        shade(p, t, polygon({{foot.x(), top}, {foot.x() + half, bottom}, {foot.x() + 1, bottom}}), needlesShadow);
        shade(p, t, smooth({{foot.x(), top - 2}, {foot.x() + half * 0.45, top + h * 0.2},
                            {foot.x(), top + h * 0.14}, {foot.x() - half * 0.5, top + h * 0.22}}), snow);
        stroke(p, t, 1.0, line);
    }
}

void window(QPainter& p, QRectF r, qreal line)
{
    QPainterPath pane;
    pane.addRect(r);
    // Filled without an outline, which comes last and covers the ends of the glazing bars.
    part(p, pane, QColor(255, 212, 104), 0);
    shade(p, pane, polygon({r.topLeft(), r.topRight(), {r.left(), r.bottom()}}), QColor(255, 232, 150));
    p.fillRect(QRectF(r.center().x() - 1, r.top(), 2, r.height()), QColor(236, 236, 240));
    p.fillRect(QRectF(r.left(), r.center().y() - 1, r.width(), 2), QColor(236, 236, 240));
    p.strokePath(pane, outlinePen(line, QColor(70, 44, 40)));
}

// The long cottage. Its ridge is straight at row 92 because a hippie pops up
// from behind it there; the head sprite ends just above the ridge.
void cottage(QPainter& p)
{
    const QColor wall(178, 80, 62), wallShadow(150, 62, 50), wood(112, 64, 46);
    const QColor line(70, 40, 40), snow(246, 249, 252), snowShadow(208, 222, 238);
    constexpr qreal w = 1.6;

    // The chimney stands at the far end, where the hippie's head never hides it.
    const QPainterPath chimney = polygon({{32, 78}, {45, 78}, {45, 104}, {32, 104}});
    part(p, chimney, QColor(150, 84, 70), w);
    part(p, polygon({{30, 74}, {47, 74}, {47, 80}, {30, 80}}), snow, w);
    // The smoke's outline goes up the right side of the spine and back down the left, giving one
    // closed loop. Its width grows from 6 at the chimney to 20 at the top, where i = 5 adds 7 to
    // the 3 on each side.
    std::vector<QPointF> plume;
    const std::vector<QPointF> spine {{38, 74}, {35, 64}, {39, 54}, {34, 44}, {38, 34}, {33, 24}};
    for (size_t i = 0; i < spine.size(); ++i)
        plume.push_back(spine[i] + QPointF(3 + i * 1.4, 0));
    for (size_t i = spine.size(); i-- > 0;)
        plume.push_back(spine[i] - QPointF(3 + i * 1.4, 0));
    const QPainterPath smoke = smooth(plume);
    p.fillPath(smoke, QColor(236, 240, 245));
    stroke(p, smoke, 1.2, QColor(182, 196, 214));

    const QPainterPath walls = polygon({{30, 112}, {150, 112}, {150, 148}, {30, 148}});
    // The outline waits until the planks, windows and door are in place, so they do not paint over
    // it.
    part(p, walls, wall, 0);
    shade(p, walls, polygon({{30, 112}, {150, 112}, {150, 124}, {30, 124}}), wallShadow);
    for (qreal y = 121; y < 148; y += 7) {
        QPainterPath plank(QPointF(31, y));
        plank.lineTo(149, y);
        stroke(p, plank, 0.8, wallShadow.darker(115));
    }
    window(p, QRectF(42, 122, 22, 16), 1.4);
    window(p, QRectF(114, 122, 22, 16), 1.4);
    const QPainterPath door = polygon({{80, 120}, {98, 120}, {98, 148}, {80, 148}});
    part(p, door, wood, 0);
    p.fillPath(circle({94, 135}, 1.3), QColor(240, 200, 90));
    p.strokePath(door, outlinePen(1.4, line));
    p.strokePath(walls, outlinePen(w, line));

    // Drawn after the walls and chimney, so the snow hides the top of the walls and the chimney's
    // foot at row 104.
    QPainterPath roof;
    roof.moveTo(44, 92);
    roof.lineTo(136, 92);
    roof.cubicTo(146, 100, 156, 107, 159, 113);
    roof.cubicTo(161, 119, 150, 120, 140, 118);
    roof.cubicTo(120, 121, 100, 117, 80, 119);
    roof.cubicTo(60, 121, 40, 117, 24, 119);
    roof.cubicTo(16, 118, 19, 110, 24, 107);
    roof.cubicTo(30, 101, 38, 96, 44, 92);
    roof.closeSubpath();
    part(p, roof, snow, 0);
    shade(p, roof, polygon({{20, 110}, {160, 110}, {160, 122}, {20, 122}}), snowShadow);
    p.strokePath(roof, outlinePen(w, line));
    for (qreal x : {34.0, 62.0, 71.0, 104.0, 128.0, 146.0}) {
        // x comes unchanged from the list, so the exact comparison holds; moving the icicle at 71
        // or 128 means changing both places.
        const qreal top = x == 71.0 || x == 128.0 ? 118.5 : 119.5;
        const QPainterPath icicle = polygon({{x - 2.2, top}, {x + 2.2, top}, {x, top + 7}});
        part(p, icicle, QColor(220, 240, 252), 0.9);
    }
}

// The little shop beside the cottage, gable end on.
void shop(QPainter& p)
{
    const QColor wall(232, 184, 86), wallShadow(206, 156, 70), line(70, 40, 40);
    const QColor snow(246, 249, 252), snowShadow(208, 222, 238);
    constexpr qreal w = 1.6;
    const QPainterPath walls = polygon({{170, 98}, {196, 80}, {222, 98}, {222, 148}, {170, 148}});
    part(p, walls, wall, 0);
    shade(p, walls, polygon({{170, 98}, {222, 98}, {222, 108}, {170, 108}}), wallShadow);
    p.fillPath(circle({196, 98}, 5.5), QColor(255, 212, 104));
    p.strokePath(circle({196, 98}, 5.5), outlinePen(1.2, line));
    window(p, QRectF(174, 116, 14, 14), 1.2);
    const QPainterPath door = polygon({{198, 118}, {214, 118}, {214, 148}, {198, 148}});
    part(p, door, QColor(82, 118, 150), 0);
    p.fillPath(circle({201, 134}, 1.2), QColor(240, 200, 90));
    p.strokePath(door, outlinePen(1.2, line));
    p.strokePath(walls, outlinePen(w, line));

    // The roof's underside peaks at row 84, below the gable's tip at 80, so the roof covers the
    // tip.
    QPainterPath roof;
    roof.moveTo(196, 70);
    roof.cubicTo(204, 76, 224, 92, 232, 102);
    roof.cubicTo(236, 108, 228, 110, 222, 106);
    roof.cubicTo(212, 96, 204, 90, 196, 84);
    roof.cubicTo(188, 90, 180, 96, 170, 106);
    roof.cubicTo(164, 110, 156, 108, 160, 102);
    roof.cubicTo(168, 92, 188, 76, 196, 70);
    roof.closeSubpath();
    part(p, roof, snow, 0);
    shade(p, roof, polygon({{196, 70}, {240, 106}, {240, 112}, {196, 86}}), snowShadow);
    p.strokePath(roof, outlinePen(w, line));

    const QPainterPath sign = polygon({{176, 108}, {216, 108}, {216, 113}, {176, 113}});
    part(p, sign, QColor(150, 62, 50), 1.0);
}

}  // namespace

QImage skyStrip(qreal scale)
{
    return filled(839, 295, kWindow, scale);
}

QImage town(qreal scale)
{
    QImage img = filled(kTownWidth, kTownHeight, kWindow, scale);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    // The top rows are the window colour exactly, so the sky strip above runs
    // on into this picture; it brightens only towards the mountains.
    QLinearGradient sky(0, 0, 0, 110);
    // Two equal stops keep the first 0.12 * 110 = 13.2 rows flat before the fade begins.
    sky.setColorAt(0.0, kWindow);
    sky.setColorAt(0.12, kWindow);
    sky.setColorAt(1.0, QColor(190, 232, 238));
    p.fillRect(QRect(0, 0, kTownWidth, kTownHeight), sky);

    drawRange(p, {{-10, 70}, {30, 52}, {58, 62}, {96, 36}, {128, 56}, {150, 48}, {190, 66}, {236, 42},
                  {270, 56}, {300, 34}, {330, 50}, {356, 44}, {392, 64}, {440, 32}, {486, 56}, {510, 48},
                  {540, 62}, {582, 36}, {620, 54}, {651, 44}},
              14,
              {QColor(172, 186, 222), QColor(150, 164, 206), QColor(244, 248, 253), QColor(214, 224, 244),
               QColor(110, 122, 168)});
    drawRange(p, {{-10, 100}, {40, 82}, {80, 94}, {120, 76}, {170, 96}, {210, 86}, {250, 100}, {300, 78},
                  {350, 98}, {400, 82}, {450, 100}, {500, 80}, {545, 96}, {600, 76}, {651, 90}},
              9,
              {QColor(132, 158, 198), QColor(112, 136, 182), QColor(240, 246, 252), QColor(204, 218, 240),
               QColor(84, 100, 146)});

    const QColor grassLine(58, 112, 62);
    const QPainterPath backHills = hill({{-10, 112}, {40, 98}, {110, 106}, {170, 94}, {240, 108}, {310, 98},
                                         {390, 110}, {460, 96}, {540, 106}, {600, 94}, {651, 102}});
    p.fillPath(backHills, QColor(128, 188, 102));
    shade(p, backHills, hill({{-10, 126}, {60, 112}, {150, 122}, {250, 110}, {350, 124}, {450, 110},
                              {560, 122}, {651, 112}}),
          QColor(112, 172, 92));
    p.strokePath(backHills, outlinePen(1.4, grassLine));
    // Painted before the front hills, which hide any foot that reaches below their crest.
    for (const auto& [x, y, h] : std::vector<std::tuple<qreal, qreal, qreal>> {
             {252, 114, 20}, {266, 118, 24}, {372, 116, 18}, {470, 106, 22}, {484, 110, 18}, {590, 104, 20}})
        pine(p, {x, y}, h);

    const QPainterPath frontHills = hill({{-10, 128}, {70, 118}, {160, 126}, {240, 116}, {330, 128},
                                          {410, 118}, {490, 130}, {570, 118}, {651, 126}});
    p.fillPath(frontHills, QColor(104, 170, 86));
    p.strokePath(frontHills, outlinePen(1.4, grassLine));
    for (const auto& [x, y, h] : std::vector<std::tuple<qreal, qreal, qreal>> {
             {300, 128, 24}, {318, 130, 30}, {420, 126, 22}, {538, 130, 28}, {556, 128, 22}})
        pine(p, {x, y}, h);

    // The snowfield: white and open where the hippies stand, with a band of
    // blue shade at the front so the menu words written over it stay legible.
    const QPainterPath field = hill({{-10, 144}, {90, 146}, {200, 138}, {320, 146}, {440, 136}, {560, 144},
                                     {651, 138}});
    QLinearGradient snow(0, 136, 0, 260);
    snow.setColorAt(0.0, QColor(232, 241, 249));
    snow.setColorAt(1.0, QColor(248, 251, 253));
    p.fillPath(field, snow);
    // Each drift's crest casts a soft band of shade just below it.
    const QColor drift(228, 237, 247);
    for (const std::vector<QPointF>& crest : std::vector<std::vector<QPointF>> {
             {{-10, 176}, {110, 168}, {240, 182}, {380, 172}, {520, 186}, {651, 174}},
             {{-10, 224}, {140, 214}, {290, 230}, {430, 216}, {560, 228}, {651, 220}}}) {
        // The same crest moved down by 18. Taking its hill from the first leaves a band 18 high,
        // since both hills end at the same bottom edge: at x = 110 the upper drift's band runs
        // from 168 to 186.
        std::vector<QPointF> lower;
        for (const QPointF& pt : crest)
            lower.push_back(pt + QPointF(0, 18));
        shade(p, field, hill(crest).subtracted(hill(lower)), drift);
    }
    QLinearGradient frontShade(0, 256, 0, 353);
    frontShade.setColorAt(0.0, QColor(116, 148, 200));
    frontShade.setColorAt(1.0, QColor(72, 100, 156));
    const std::vector<QPointF> front {{-10, 272}, {90, 260}, {200, 268}, {330, 256}, {450, 266}, {560, 254},
                                      {651, 262}};
    shade(p, field, hill(front), frontShade);
    // Gives a lighter strip 5 high along the top of the shade, painted after it because the shade
    // would cover it.
    std::vector<QPointF> rim;
    for (const QPointF& pt : front)
        rim.push_back(pt + QPointF(0, 5));
    shade(p, field, hill(front).subtracted(hill(rim)), QColor(168, 192, 226));
    const std::vector<QPointF> lowCrest {{-10, 336}, {120, 326}, {260, 338}, {400, 328}, {530, 340}, {651, 330}};
    std::vector<QPointF> lowShade;
    for (const QPointF& pt : lowCrest)
        lowShade.push_back(pt + QPointF(0, 10));
    shade(p, field, hill(lowCrest).subtracted(hill(lowShade)), QColor(104, 134, 186));
    p.strokePath(field, outlinePen(1.4, QColor(150, 176, 204)));

    // A few firs at the edge of the field, far from where anyone stands.
    for (const auto& [x, y, h] : std::vector<std::tuple<qreal, qreal, qreal>> {
             {600, 170, 56}, {628, 178, 44}, {575, 162, 38}})
        pine(p, {x, y}, h);

    shop(p);
    cottage(p);
    return img;
}

QImage hudStrip(qreal scale)
{
    // Each icon stays inside its own area: the rest of the strip is plain sky,
    // since the counters are written over it.
    QImage img = filled(839, 151, kWindow, scale);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    drawSnowball(p, {63, 75}, 17.8, 2.0);
    // The translation comes before the scale, so 206 stays unscaled. The 85-wide bust then takes
    // 83 columns, 206 to 289, and rows 21.5 to 126.5 of the 151.
    p.translate(206, 21.5);
    p.scale(83.0 / 85.0, 1.0);
    drawHippieHead(p, 2.2);
    return img;
}

QImage behind(const QImage& townImage, const QImage& sky, QPoint at, QSize size)
{
    // The snow colour shows where neither picture reaches, such as right of column 640.
    QImage out = filled(size.width(), size.height(), QColor(246, 249, 252));
    QPainter p(&out);
    // Subtracting at moves the window so that this place lands on the result's top-left corner:
    // for (100, 200) the town is drawn at (-100, -24).
    p.drawImage(QPoint(0, 176) - at, townImage);
    // The sky covers rows -8 to 176 and so overlaps the town's first row, at 176; with the
    // pictures from skyStrip and town both are the window colour there, and no seam shows. The
    // source rectangle counts image pixels, so these numbers fit a sky drawn at scale 1.
    p.drawImage(QPoint(0, -8) - at, sky, QRect(0, 0, 633, 185));
    return out;
}

}  // namespace art
