/*
 * Paints the hippies, the throwing hands, the kids' cards, the snow splash and the application
 * icon as vector shapes and returns them as images. Painting runs from back to front, with later
 * parts covering the joins and cut ends of earlier ones, so the order of the statements is part of
 * each picture. Hippies share one head, painted by drawHippie in two passes so that a neck and
 * body can go between them. Each kid is painted on a layer of its own, which buildCard lays over a
 * framed card and keyedCard can turn into a card and a cutout with key colours. Shapes are given
 * in unscaled picture pixels, and the scale argument goes to canvas.
 */
#include "ink.h"
#include "pictures.h"

#include <QTransform>

#include <cmath>
#include <numbers>
#include <tuple>
#include <utility>
#include <vector>

namespace art {
namespace {

const QColor kHippieSkin(246, 204, 168);
// Also the base colour of the crawling hippie's far arm, which makes that arm recede.
const QColor kHippieSkinShadow(226, 170, 136);
const QColor kBlush(246, 158, 150);
const QColor kMouth(150, 44, 60);
const QColor kTongue(236, 120, 130);
const QColor kTeeth(252, 250, 246);
// The ball, shadow and light colours serve both snowballAt and appIcon, so changing one alters the
// sprites and the icon together.
const QColor kSnowBall(238, 243, 250);
const QColor kSnowBallShadow(200, 214, 234);
const QColor kSnowLight(252, 253, 255);
const QColor kShadowOnSnow(204, 218, 236);

// The part of a round shape turned away from the light, which falls from the
// upper left: everything outside the same shape moved up and to the left.
QPainterPath awayFromLight(QPointF centre, qreal rx, qreal ry, qreal shift)
{
    // The rectangle is twice the shape's size each way, so it still surrounds the shape after the
    // shift. For a face at (116, 98) with radii 43 and 40 and a shift of 7, it starts at (30, 18)
    // and the hole is centred on (109, 92.4). The result is far larger than the shape, so it is a
    // region to give to shade, not one to fill directly.
    QPainterPath dark;
    dark.addRect(QRectF(centre.x() - rx * 2, centre.y() - ry * 2, rx * 4, ry * 4));
    return dark.subtracted(ellipse(centre - QPointF(shift, shift * 0.8), rx, ry));
}

QTransform mirrorX(qreal axis)
{
    // Maps x to 2 * axis - x and leaves y alone, so with an axis of 0 a point at -17 lands on 17.
    return QTransform(-1, 0, 0, 1, 2 * axis, 0);
}

// Points on a circle, for flowers and splats.
QPointF polar(QPointF centre, qreal r, qreal degrees)
{
    // Since y grows downwards, angles turn clockwise on screen: 0 is right, 90 is down and -90 is
    // straight up.
    const qreal a = degrees * std::numbers::pi / 180.0;
    return centre + QPointF(r * std::cos(a), r * std::sin(a));
}

// The first of the five petals points straight up and the rest follow every 72 degrees. A petal
// ends at 0.62 r + 0.5 r, so the flower reaches 1.12 r from its centre, a little more than the r
// passed in.
void flower(QPainter& p, QPointF centre, qreal r, QColor petals, QColor heart, qreal line)
{
    QPainterPath all;
    for (int i = 0; i < 5; ++i)
        all.addPath(circle(polar(centre, r * 0.62, i * 72 - 90), r * 0.5));
    // Neighbouring petals overlap, so they are merged into one outline; otherwise the line would
    // cross inside the flower and the overlaps could drop out of the fill. The small gap left in
    // the middle is covered by the heart.
    all = all.simplified();
    part(p, all, petals, line);
    part(p, circle(centre, r * 0.38), heart, line * 0.8);
}

void peaceSign(QPainter& p, QPointF centre, qreal r, QColor colour, qreal width)
{
    // The pen is centred on the ring, so the sign extends half a width beyond r. On the guitar, a
    // radius of 4.3 and a width of 1.1 reach 4.85, which stays inside the sticker of radius 6.5.
    const QPen pen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.strokePath(circle(centre, r), pen);
    QPainterPath lines(centre + QPointF(0, -r));
    lines.lineTo(centre + QPointF(0, r));
    lines.moveTo(centre);
    // The angles 135 and 45 point down to the left and down to the right, because y grows
    // downwards.
    lines.lineTo(polar(centre, r, 135));
    lines.moveTo(centre);
    lines.lineTo(polar(centre, r, 45));
    p.strokePath(lines, pen);
}

// What differs from one hippie to the next; the shape of the face is shared. The looks below are
// filled in by position, so fields must not be reordered without reordering the values there too.
struct HippieLook {
    QColor hair;
    QColor hairShadow;
    QColor band;
    QColor bandPattern;
    QColor lens;
    QColor petals;
    qreal lockLength;   // how far the front locks fall below the chin
    bool beard;
    bool singing;
};

const HippieLook kGingerLook {QColor(222, 146, 64), QColor(184, 108, 46), QColor(58, 172, 196),
                              QColor(250, 232, 120), QColor(250, 176, 84), QColor(246, 140, 186), 48, false,
                              false};
// The only look with a beard and an open, singing mouth, worn by the guitar player.
const HippieLook kBrownLook {QColor(128, 84, 50), QColor(98, 62, 38), QColor(236, 104, 58),
                             QColor(252, 214, 90), QColor(150, 92, 186), QColor(252, 250, 238), 62, true, true};
const HippieLook kBlondLook {QColor(240, 204, 112), QColor(206, 164, 78), QColor(156, 86, 196),
                             QColor(250, 226, 110), QColor(96, 180, 226), QColor(252, 220, 80), 34, false, false};

// A hippie head in its own frame: face centred on the origin, 21 wide and 24
// high each way. The back hair is separate so the neck and shirt go between.
void hippieHairBack(QPainter& p, const HippieLook& look, qreal line)
{
    // The back hair ends at four fifths of the front locks' length, so the locks hang lower: a
    // lockLength of 62 puts low at 49.6.
    const qreal low = look.lockLength * 0.8;
    const QPainterPath back = smooth({{0, -43}, {21, -39}, {35, -26}, {39, -5}, {38, 17}, {36, low}, {20, low + 4},
                                      {0, low}, {-20, low + 4}, {-36, low}, {-38, 17}, {-39, -5}, {-35, -26},
                                      {-21, -39}});
    part(p, back, look.hairShadow, line);
}

// Paints the front of the head over whatever the caller has drawn since hippieHairBack. Within it
// the mouth goes before the moustache, the locks before the hair on top, and the headband and its
// flower last, so each hides the upper ends or edges of what it sits on.
void hippieFace(QPainter& p, const HippieLook& look, qreal line)
{
    const QPainterPath face = ellipse({0, 0}, 21, 24);
    part(p, face, kHippieSkin, line);
    // The shadow joins two regions, a thin crescent along the lower right edge and a broad patch
    // over the right cheek.
    shade(p, face, ellipse({-7, -6}, 23, 26).subtracted(ellipse({-6, -7}, 21, 24)).united(ellipse({14, 6}, 10, 22)),
          kHippieSkinShadow);
    p.fillPath(ellipse({-14, 12}, 5, 3), kBlush);
    p.fillPath(ellipse({14, 12}, 5, 3), kBlush);

    if (look.beard) {
        const QPainterPath beard = smooth({{-20, 4}, {-12, 14}, {0, 12}, {12, 14}, {20, 4}, {19, 22}, {10, 36},
                                           {0, 40}, {-10, 36}, {-19, 22}});
        part(p, beard, look.hair, line);
        shade(p, beard, ellipse({8, 30}, 14, 10), look.hairShadow);
    }

    if (look.singing) {
        const QPainterPath mouth = ellipse({0, 21}, 6.5, 7.5);
        part(p, mouth, kMouth, line * 0.8);
        shade(p, mouth, ellipse({0, 27}, 5, 3.5), kTongue);
    } else {
        // A smile between two curves with the same corners. A curve passes halfway to its control
        // point, so the upper lip dips to 18.5 and the lower one to 24 at the middle, and the
        // teeth, which end at 20.5, fill only the upper part.
        QPainterPath mouth;
        mouth.moveTo(-9, 17);
        mouth.quadTo(0, 20, 9, 17);
        mouth.quadTo(0, 31, -9, 17);
        part(p, mouth, kMouth, line * 0.8);
        shade(p, mouth, polygon({{-10, 15}, {10, 15}, {10, 20.5}, {-10, 20.5}}), kTeeth);
        // The strip of teeth is wider than the mouth and runs over its outline, so the line is
        // drawn again on top.
        p.strokePath(mouth, outlinePen(line * 0.8));
    }

    const QPainterPath moustache = smooth({{0, 12}, {8, 10}, {15, 15}, {17, 21}, {10, 17}, {0, 16}, {-10, 17},
                                           {-17, 21}, {-15, 15}, {-8, 10}});
    part(p, moustache, look.hair, line * 0.8);

    QPainterPath nose(QPointF(-2, 3));
    nose.cubicTo(-4, 8, -3, 10, 1, 10);
    stroke(p, nose, line * 0.7);

    // Both lenses come from one set of numbers, with side flipping the x offsets. The pupils sit 1
    // nearer the nose than the lens centres, while the glint keeps the same offset on both sides
    // because the light comes from one direction.
    for (qreal side : {-1.0, 1.0}) {
        const QPointF c(side * 9.5, 0);
        const QPainterPath lens = circle(c, 7.6);
        p.fillPath(lens, look.lens);
        shade(p, lens, ellipse(c + QPointF(-2, -3), 3.5, 2.4), look.lens.lighter(135));
        p.fillPath(circle(c + QPointF(side * -1, 1), 2.3), kOutline);
        stroke(p, lens, line * 0.9);
    }
    // The lenses end 1.9 from the middle, so a bridge from -2.2 to 2.2 just overlaps both rims.
    QPainterPath bridge(QPointF(-2.2, -1));
    bridge.quadTo(0, -3, 2.2, -1);
    stroke(p, bridge, line * 0.8);

    const qreal low = look.lockLength;
    // Only the lower points move with lockLength, while the point at 25 is fixed. The shortest
    // look has 34, which puts low - 8 at 26, just under it; a length below 33 would make the inner
    // edge double back.
    const QPainterPath lock = smooth({{-17, -27}, {-27, -13}, {-30, 7}, {-31, low - 18}, {-34, low - 3},
                                      {-26, low}, {-20, low - 8}, {-19, 25}, {-19, 5}, {-16, -13}});
    // The right lock is the left one mirrored about the middle of the face. The shading ellipse is
    // centred on that same axis, so one region suits both.
    for (const QPainterPath& side : {lock, mirrorX(0).map(lock)}) {
        part(p, side, look.hair, line);
        shade(p, side, ellipse({0, low}, 40, 14), look.hairShadow);
    }
    const QPainterPath top = smooth({{-23, -14}, {-24, -27}, {-14, -37}, {0, -40}, {14, -37}, {24, -27},
                                     {23, -14}, {0, -19}});
    part(p, top, look.hair, line);
    QPainterPath parting(QPointF(0, -38));
    parting.quadTo(1, -28, 0, -19);
    stroke(p, parting, line * 0.6);

    // Both edges arch by the same amount, from -21 up to -26 along the top and from -14 up to -19
    // below, so the band is 7 high all the way across.
    QPainterPath band;
    band.moveTo(-24, -21);
    band.quadTo(0, -31, 24, -21);
    band.lineTo(24, -14);
    band.quadTo(0, -24, -24, -14);
    band.closeSubpath();
    part(p, band, look.band, line);
    // The dots rise towards the middle to follow the arch: those at 15 sit at about -23.2 and
    // those at 5 at about -25.1.
    for (qreal x : {-15.0, -5.0, 5.0, 15.0})
        p.fillPath(circle({x, -21.5 - (1 - std::abs(x) / 24) * 4.5}, 1.6), look.bandPattern);
    flower(p, {20, -19}, 7, look.petals, QColor(250, 200, 60), line * 0.7);
}

// Which half of the head drawHippie paints. HairBehind has to come before the neck and body and
// Face after them, both with the same place, scale, angle and look, or the halves will not line
// up.
enum class HeadLayer { HairBehind, Face };

// Points are scaled first, then turned about the centre of the face, then moved to at. The line is
// divided by the scale so that it comes out at the width asked for: 1.9 at a scale of 0.7 is
// passed on as about 2.71 and shrinks back to 1.9.
void drawHippie(QPainter& p, QPointF at, qreal scale, qreal degrees, const HippieLook& look, qreal line,
                HeadLayer layer)
{
    p.save();
    p.translate(at);
    p.rotate(degrees);
    p.scale(scale, scale);
    if (layer == HeadLayer::HairBehind)
        hippieHairBack(p, look, line / scale);
    else
        hippieFace(p, look, line / scale);
    p.restore();
}

// A hand making the peace sign, pointing up in its own frame from the wrist.
void peaceHand(QPainter& p, QPointF wrist, qreal degrees, qreal line)
{
    // The frame turns about the wrist, and positive degrees lean the hand to the right. Saving and
    // restoring the painter keeps this from shifting what the caller draws next.
    p.save();
    p.translate(wrist);
    p.rotate(degrees);
    const QPainterPath index = limb({-3, -14}, {-8.5, -33}, 7);
    const QPainterPath middle = limb({3, -14}, {8, -34}, 7);
    part(p, index, kHippieSkin, line);
    part(p, middle, kHippieSkin, line);
    // The palm goes over the two raised fingers to hide their lower ends, and the curled fingers
    // and thumb then lie over the palm.
    const QPainterPath palm = smooth({{-8, 0}, {-10, -10}, {-6, -18}, {6, -19}, {10, -10}, {8, 0}});
    part(p, palm, kHippieSkin, line);
    shade(p, palm, ellipse({6, -4}, 6, 10), kHippieSkinShadow);
    const QPainterPath curled = smooth({{-2, -17}, {6, -19}, {10, -13}, {6, -9}, {-1, -11}});
    part(p, curled, kHippieSkin, line * 0.9);
    const QPainterPath thumb = limb({-8, -6}, {-3, -12}, 6);
    part(p, thumb, kHippieSkin, line * 0.9);
    p.restore();
}

// Drawn upright in its own frame, with the origin in the lower part of the body and the neck
// running towards negative y. The neck goes first, so the top of the body, at -39, covers the
// neck's end at -36.
void guitar(QPainter& p, QPointF at, qreal degrees, qreal line)
{
    const QColor wood(230, 156, 70), woodShadow(196, 118, 48), neck(120, 72, 44), dark(60, 36, 30);
    p.save();
    p.translate(at);
    p.rotate(degrees);
    const QPainterPath neckPath = polygon({{-4.5, -36}, {4.5, -36}, {4, -94}, {-4, -94}});
    part(p, neckPath, neck, line);
    // Steps from -46 to -91, which gives six frets between the body and the head.
    for (qreal y = -46; y > -92; y -= 9) {
        QPainterPath fret(QPointF(-4, y));
        fret.lineTo(4, y);
        stroke(p, fret, 0.9, QColor(220, 210, 190));
    }
    const QPainterPath head = smooth({{-6, -93}, {-7, -108}, {0, -112}, {7, -108}, {6, -93}});
    part(p, head, dark, line);
    for (qreal y : {-97.0, -103.0})
        for (qreal side : {-1.0, 1.0})
            part(p, circle({side * 9, y}, 2.2), QColor(230, 220, 200), line * 0.6);

    // The two round halves and the waist between them are merged before painting, so the outline
    // runs once round the guitar instead of across it.
    QPainterPath body = ellipse({0, 2}, 22, 21).united(ellipse({0, -24}, 16.5, 15)).united(
        polygon({{-16, -14}, {16, -14}, {13, -6}, {-13, -6}}));
    body = body.simplified();
    part(p, body, wood, line);
    shade(p, body, ellipse({-10, 0}, 26, 34).subtracted(ellipse({-14, -4}, 26, 34)).united(
                       ellipse({16, 2}, 12, 26)),
          woodShadow);
    part(p, circle({0, -14}, 6.5), dark, line * 0.8);
    part(p, polygon({{-9, 6}, {9, 6}, {9, 10}, {-9, 10}}), dark, line * 0.6);
    QPainterPath strings;
    // The strings start on the bridge at 8 and end at the head at -93, so they have to be drawn
    // after the body, the sound hole and the neck.
    for (qreal x : {-2.4, -0.8, 0.8, 2.4}) {
        strings.moveTo(x, 8);
        strings.lineTo(x, -93);
    }
    p.strokePath(strings, QPen(QColor(240, 236, 226), 0.6));
    part(p, circle({11, 10}, 6.5), QColor(252, 236, 120), line * 0.6);
    peaceSign(p, {11, 10}, 4.3, QColor(60, 36, 30), 1.1);
    p.restore();
}

// A snowball that reads as soft and round: shadow crescent low on the right,
// a glint high on the left.
void snowballAt(QPainter& p, QPointF c, qreal r, qreal line)
{
    // Everything on the ball is a fraction of r, so it looks the same at any size; only the
    // outline has a width of its own.
    const QPainterPath ball = circle(c, r);
    p.fillPath(ball, kSnowBall);
    // The crescent is what remains of a larger disc once a disc of nearly the ball's size, moved
    // up and to the left, is taken out. It is about 0.32 r wide at its thickest, or 13.5 for the
    // throwing hand's ball of radius 42.
    shade(p, ball, circle(c, r * 1.5).subtracted(circle(c + QPointF(-r * 0.22, -r * 0.26), r * 1.02)),
          kSnowBallShadow);
    p.fillPath(rotated(ellipse(c + QPointF(-r * 0.36, -r * 0.4), r * 0.26, r * 0.15), c + QPointF(-r * 0.36, -r * 0.4),
                       -35),
               kSnowLight);
    // Each entry holds the x and y offsets and the radius of a speck as shares of r. The first, on
    // a ball of radius 42, is 2.94 in radius and 14.7 to the right.
    for (const auto& [dx, dy, s] : std::vector<std::tuple<qreal, qreal, qreal>> {
             {0.35, 0.2, 0.07}, {0.1, 0.5, 0.06}, {0.5, -0.2, 0.05}, {-0.4, 0.35, 0.05}})
        p.fillPath(circle(c + QPointF(r * dx, r * dy), r * s), kSnowBallShadow.darker(106));
    // The outline comes last so that it covers the edges of the fill and of the shading.
    stroke(p, ball, line);
}

}  // namespace

// Makes the file-local snowballAt available to other sources; all the drawing is done there.
void drawSnowball(QPainter& p, QPointF centre, qreal r, qreal line)
{
    snowballAt(p, centre, r, line);
}

// Paints a head with shoulders straight into the caller's painter, in the painter's current
// coordinates. It does not prepare or end the painter, so that is left to the caller, as in
// peekingHippie.
void drawHippieHead(QPainter& p, qreal line)
{
    // Lies below the 96 rows of peekingHippie's canvas, so the lower edge of the shirt and its
    // outline fall outside the picture.
    constexpr qreal bottom = 104;
    const HippieLook& look = kGingerLook;
    const QPointF face(42.5, 44);
    drawHippie(p, face, 1.0, 0, look, line, HeadLayer::HairBehind);

    const QColor shirt(146, 96, 196), shirtShadow(118, 74, 168);
    QPainterPath shoulders;
    shoulders.moveTo(3, bottom);
    shoulders.cubicTo(3, 88, 10, 80, 28, 76);
    shoulders.lineTo(57, 76);
    shoulders.cubicTo(75, 80, 82, 88, 82, bottom);
    shoulders.closeSubpath();
    part(p, shoulders, shirt, line);
    shade(p, shoulders, ellipse({70, 100}, 16, 22), shirtShadow);
    for (const auto& [c, colour] : std::vector<std::pair<QPointF, QColor>> {
             {{16, 92}, QColor(250, 214, 90)}, {{70, 90}, QColor(110, 200, 170)}, {{24, 102}, QColor(240, 120, 160)}})
        p.fillPath(circle(c, 3.2), colour);

    // The neck starts at 58 while the face reaches down to 68, so the face drawn at the end hides
    // the neck's flat top.
    const QPainterPath neck = polygon({{34, 58}, {51, 58}, {51, 79}, {42.5, 83}, {34, 79}});
    part(p, neck, kHippieSkin, line);
    shade(p, neck, ellipse({42.5, 64}, 12, 6), kHippieSkinShadow);

    QPainterPath cord(QPointF(35, 78));
    cord.quadTo(38, 86, 42.5, 87);
    cord.quadTo(47, 86, 50, 78);
    stroke(p, cord, line * 0.6, QColor(90, 60, 40));
    part(p, circle({42.5, 90}, 5.4), QColor(236, 236, 228), line * 0.7);
    peaceSign(p, {42.5, 90}, 3.4, kOutline, 1.0);

    // Must repeat the place, scale and angle of the HairBehind call above. It comes last so the
    // chin and front locks lie over the neck and shirt.
    drawHippie(p, face, 1.0, 0, look, line, HeadLayer::Face);
}

// Builds the singer from the back: hair, tunic, arms, beads, strap, guitar and finally the face,
// whose beard and locks fall over the neckline. The canvas size has to agree with the place given
// to this sprite when it is keyed against the scenery.
QImage guitarHippie(qreal scale)
{
    QImage img = canvas(238, 207, scale);
    QPainter p;
    beginArt(p, img);
    constexpr qreal line = 2.3;
    const HippieLook& look = kBrownLook;
    const QPointF face(116, 66);

    drawHippie(p, face, 1.05, 0, look, line, HeadLayer::HairBehind);

    // A wide tunic, cut off by the edge of the window long before the hips.
    const QColor tunic(246, 196, 66), tunicShadow(220, 160, 50);
    const QPainterPath body = smooth({{90, 104}, {116, 100}, {142, 104}, {152, 130}, {158, 210}, {74, 210},
                                      {80, 130}},
                                     true);
    part(p, body, tunic, line);
    shade(p, body, ellipse({158, 160}, 26, 70), tunicShadow);
    for (const auto& c : std::vector<QPointF> {{96, 126}, {90, 160}, {148, 128}})
        flower(p, c, 6, QColor(240, 110, 150), QColor(250, 240, 200), 0.9);
    // The path is left open. Filling joins its ends by itself, so skin fills the whole triangle,
    // while the line follows just the two slanting edges.
    QPainterPath neckline(QPointF(104, 102));
    neckline.lineTo(116, 120);
    neckline.lineTo(128, 102);
    p.fillPath(neckline, kHippieSkin);
    stroke(p, neckline, line);

    const QColor sleeve(246, 196, 66);
    // One set of offsets gives both arms, mirrored about x = 116: the wrists are at 61 and 171.
    // The sleeve follows the forearm to cover its end at the elbow, and the hand comes last to
    // cover the wrist and lean outwards.
    for (qreal side : {-1.0, 1.0}) {
        const QPointF shoulder(116 + side * 24, 110), elbow(116 + side * 46, 76), wrist(116 + side * 55, 44);
        part(p, limb(elbow, wrist, 11), kHippieSkin, line);
        const QPainterPath upper = smooth({shoulder + QPointF(side * -8, 6), shoulder + QPointF(side * 8, 8),
                                           elbow + QPointF(side * 12, 4), elbow + QPointF(side * 4, -10),
                                           elbow + QPointF(side * -10, -6), shoulder + QPointF(side * -10, -8)});
        part(p, upper, sleeve, line);
        shade(p, upper, ellipse(elbow + QPointF(side * 8, 6), 10, 12), tunicShadow);
        peaceHand(p, wrist, side * 14, line);
    }

    // Nine beads hang in a parabola, with t running from -1 to 1. The ends sit at y 112 and the
    // middle one, where t is 0, at 121. The colours alternate, so both ends are red.
    for (int i = 0; i < 9; ++i) {
        const qreal t = (i - 4) / 4.0;
        p.fillPath(circle({116 + t * 13, 112 + (1 - t * t) * 9}, 2.2),
                   i % 2 ? QColor(90, 180, 210) : QColor(236, 90, 90));
    }
    QPainterPath strap(QPointF(146, 108));
    strap.quadTo(158, 130, 160, 152);
    // A wide dark stroke under a narrower coloured one leaves an edge of 1.15 on each side of the
    // strap.
    stroke(p, strap, 5.5, kOutline);
    stroke(p, strap, 3.2, QColor(150, 60, 110));
    // Turning by -58 swings the neck up to the left, with the head of the guitar near (41, 91). It
    // is drawn after the strap so that the body covers the strap's lower end.
    guitar(p, {136, 150}, -58, line);

    drawHippie(p, face, 1.05, 0, look, line, HeadLayer::Face);
    // The painter is still in scope at the return, so painting is ended by hand before the image
    // is handed over.
    p.end();
    return img;
}

QImage peekingHippie(qreal scale)
{
    QImage img = canvas(85, 96, scale);
    QPainter p;
    beginArt(p, img);
    // The head is laid out for this canvas: its face centre of 42.5 is half of the 85 columns.
    drawHippieHead(p, 2.0);
    p.end();
    return img;
}

// Painted from the far side to the near side: shadow on the snow, far limbs, torso, near leg, near
// arm and head. The hippie faces left, so the head covers the front of the torso and the sleeve.
QImage crawlingHippie(qreal scale)
{
    QImage img = canvas(127, 95, scale);
    QPainter p;
    beginArt(p, img);
    constexpr qreal line = 1.9;
    const HippieLook& look = kBlondLook;
    const QColor jeans(84, 120, 186), jeansFar(66, 96, 156), shirt(120, 198, 120), shirtShadow(92, 166, 98);
    const QColor skinFar = kHippieSkinShadow;

    // Goes first so the hands and knees rest on it; at 90 plus 4.5 it just fits into the 95 rows.
    p.fillPath(ellipse({70, 90}, 52, 4.5), kShadowOnSnow);

    // The far limbs go first and a shade darker, for depth.
    part(p, limb({100, 50}, {102, 82}, 16), jeansFar, line);
    part(p, limb({102, 82}, {120, 80}, 14), jeansFar, line);
    part(p, limb({52, 58}, {56, 84}, 10), skinFar, line);
    part(p, ellipse({58, 86}, 6, 3.5), skinFar, line);

    const QPainterPath torso = smooth({{40, 48}, {64, 40}, {90, 34}, {104, 42}, {104, 60}, {84, 66}, {56, 68},
                                       {40, 64}});
    part(p, torso, shirt, line);
    shade(p, torso, ellipse({76, 72}, 40, 12), shirtShadow);
    for (const auto& [c, colour] : std::vector<std::pair<QPointF, QColor>> {
             {{60, 50}, QColor(250, 214, 90)}, {{80, 46}, QColor(240, 120, 160)}, {{92, 56}, QColor(150, 110, 210)}})
        p.fillPath(circle(c, 3.4), colour);
    peaceSign(p, {72, 54}, 5.5, QColor(40, 100, 60), 1.3);

    const QPainterPath shin = limb({90, 84}, {110, 85}, 15);
    part(p, shin, jeans, line);
    const QPainterPath hem = polygon({{106, 78}, {116, 74}, {118, 93}, {106, 92}});
    part(p, hem, jeans, line);
    part(p, ellipse({121, 84}, 4, 6), kHippieSkin, line * 0.9);
    // The thigh follows the shin to cover its end at the knee, just as the hem before it overlaps
    // the lower end of the shin.
    const QPainterPath thigh = limb({94, 46}, {90, 82}, 18);
    part(p, thigh, jeans, line);
    shade(p, thigh, ellipse({100, 70}, 6, 20), jeansFar);
    part(p, ellipse({90, 60}, 4.5, 4), QColor(250, 150, 60), line * 0.6);

    part(p, limb({44, 56}, {34, 84}, 11), kHippieSkin, line);
    part(p, ellipse({31, 87}, 7, 4), kHippieSkin, line);
    const QPainterPath sleeve = smooth({{36, 48}, {52, 52}, {50, 66}, {40, 72}, {32, 64}});
    part(p, sleeve, shirt, line);

    // The two layers follow each other directly because nothing goes between them here; the head
    // already lies over the finished body.
    drawHippie(p, {28, 42}, 0.7, -10, look, line, HeadLayer::HairBehind);
    drawHippie(p, {28, 42}, 0.7, -10, look, line, HeadLayer::Face);
    p.end();
    return img;
}

// Merges the core, lumps and streaks into a single shape before any painting, so that one outline
// runs round the whole burst. The loose drops and the raised lumps are then painted on top, each
// with its own line.
QImage splash(qreal scale)
{
    QImage img = canvas(129, 152, scale);
    QPainter p;
    beginArt(p, img);
    const QColor body(224, 230, 238), bodyShadow(198, 208, 222), light(242, 245, 249), line(120, 134, 158);
    const QPointF c(64, 72);

    // A round core with lumps of uneven size thrown out all round, and streaks
    // ending in drops: a ball that has just burst.
    QPainterPath splat = circle(c, 31);
    // Each entry is an angle, a distance from the centre and a radius. Distance less radius must
    // stay below the core's 31, or the lump would come loose; the tightest here is 36 - 11 = 25.
    for (const auto& [a, d, r] : std::vector<std::tuple<qreal, qreal, qreal>> {
             {-95, 30, 15}, {-52, 33, 13}, {-12, 30, 17}, {30, 36, 12}, {70, 31, 16}, {112, 36, 11},
             {150, 31, 16}, {196, 35, 13}, {238, 32, 15}})
        splat = splat.united(circle(polar(c, d, a), r));
    // Each entry is an angle, how far the streak reaches from the centre and its width at the
    // root. The reach must exceed root, and root lies inside the core so that the streak's flat
    // base is hidden.
    for (const auto& [a, reach, w] : std::vector<std::tuple<qreal, qreal, qreal>> {
             {-72, 56, 13}, {14, 50, 12}, {96, 60, 13}, {166, 48, 12}, {246, 54, 11}}) {
        constexpr qreal root = 28;
        const qreal end = w * 0.3;
        // How far past reach the straight sides must run before they meet, so that the streak is
        // exactly end wide on each side at reach. For a reach of 56 and a width of 13, end is 3.9
        // and beyond is 3.9 * 28 / 2.6 = 42, so the tip is at 98. The half width at 56 is then 6.5
        // * 42 / 70 = 3.9.
        const qreal beyond = end * (reach - root) / (w / 2 - end);
        const QPointF side = polar({0, 0}, w / 2, a + 90);
        const QPointF base = polar(c, root, a);
        // The triangle is cut off by a circle at reach, and a round drop of radius end closes the
        // cut, matching the width worked out above.
        splat = splat.united(polygon({base + side, polar(c, reach + beyond, a), base - side})
                                 .intersected(circle(c, reach)))
                    .united(circle(polar(c, reach, a), end));
    }
    p.fillPath(splat, body);
    shade(p, splat, circle(c + QPointF(18, 22), 60).subtracted(circle(c + QPointF(2, 2), 46)), bodyShadow);
    shade(p, splat, ellipse(c + QPointF(-12, -14), 20, 14), light);
    stroke(p, splat, 2.0, line);

    // Angle, distance and radius of the separate drops. The one at 86 degrees comes closest to the
    // bottom: with its outline it ends near 149 of the 152 rows, so there is little room to move
    // it out.
    for (const auto& [a, d, r] : std::vector<std::tuple<qreal, qreal, qreal>> {
             {-80, 64, 4.5}, {-34, 56, 3.2}, {26, 56, 4}, {54, 60, 3.4}, {86, 72, 4.4}, {130, 62, 3.2},
             {178, 56, 4}, {214, 58, 3.4}, {256, 66, 3.6}}) {
        const QPainterPath drop = circle(polar(c, d, a), r);
        p.fillPath(drop, body);
        stroke(p, drop, 1.6, line);
    }
    // These offsets are in x and y, not in angles. The lumps get a soft line in a shadow tone, so
    // they read as relief on the snow and not as separate balls.
    for (const auto& [dx, dy, r] : std::vector<std::tuple<qreal, qreal, qreal>> {
             {-6, 10, 8}, {12, -6, 6}, {-18, -2, 5}, {14, 16, 5}}) {
        const QPainterPath lump = circle(c + QPointF(dx, dy), r);
        p.fillPath(lump, light);
        stroke(p, lump, 1.2, bodyShadow.darker(112));
    }
    p.end();
    return img;
}

namespace {

// A finger following the curve of the ball from its knuckle to its tip.
QPainterPath finger(QPointF knuckle, QPointF bend, QPointF tip, qreal width)
{
    // The curve is pulled towards bend but does not pass through it. Stroking it and taking the
    // outline gives a shape that part can fill and outline; the round caps add half a width past
    // the knuckle and the tip.
    QPainterPath centre(knuckle);
    centre.quadTo(bend, tip);
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    return stroker.createStroke(centre).simplified();
}

}  // namespace

// The same hand serves both kids, with skin deciding its tones. The order makes the grip: arm,
// palm, ball, then fingers and thumb over the ball, and the cuff last to hide where hand and
// sleeve meet.
QImage throwingHand(const SkinTone& skin, qreal scale)
{
    QImage img = canvas(166, 176, scale);
    QPainter p;
    beginArt(p, img);
    constexpr qreal line = 2.4;
    const QColor sleeve(116, 74, 50), sleeveShadow(92, 58, 40), cuff(96, 60, 42);
    // Derived from the skin, so a new tone needs no nail colour of its own.
    const QColor nail = skin.base.lighter(112);

    // The arm rises from the bottom edge only: the hand's right edge stays in
    // view on screen, so nothing may be cut off there.
    const QPainterPath arm = smooth({{80, 182}, {90, 150}, {100, 128}, {150, 138}, {152, 160}, {156, 182}});
    part(p, arm, sleeve, line);
    shade(p, arm, ellipse({162, 160}, 26, 40), sleeveShadow);

    // The palm sits behind the ball; the fingers reach round its front.
    const QPainterPath palm = smooth({{100, 132}, {90, 108}, {96, 72}, {110, 40}, {128, 56}, {146, 96}, {148, 132}});
    part(p, palm, skin.base, line);
    shade(p, palm, ellipse({152, 104}, 18, 36), skin.shadow);

    // With a radius of 42 the ball spans 22 to 106 both ways, so it overlaps the palm's left side
    // and the fingertips end well inside it.
    const QPointF ball(64, 64);
    snowballAt(p, ball, 42, line);

    struct Finger {
        QPointF knuckle, bend, tip;
        qreal width;
    };
    // Listed from the lowest finger to the highest, as knuckle, bend, tip and width. They are
    // painted in this order, so a higher finger lies over the one below where they touch.
    const Finger fingers[] {
        {{104, 93}, {98, 102}, {88, 100}, 11},
        {{110, 76}, {100, 82}, {86, 80}, 12.5},
        {{111, 58}, {100, 56}, {84, 56}, 13},
        {{106, 40}, {98, 30}, {84, 30}, 12.5},
    };
    for (const Finger& f : fingers) {
        const QPainterPath path = finger(f.knuckle, f.bend, f.tip, f.width);
        part(p, path, skin.base, line);
        // The shading and the nail take their size from the finger's width: for a width of 13 the
        // shadow is centred 7.15 below the knuckle and is 4.55 high each way, which keeps it on
        // the lower side.
        shade(p, path, ellipse(f.knuckle + QPointF(-4, f.width * 0.55), 18, f.width * 0.35), skin.shadow);
        p.fillPath(ellipse(f.tip + QPointF(2, -0.5), 3.6, f.width * 0.24), nail);
    }
    const QPainterPath thumb = finger({100, 118}, {78, 118}, {58, 104}, 16);
    part(p, thumb, skin.base, line);
    shade(p, thumb, ellipse({84, 124}, 22, 5), skin.shadow);
    p.fillPath(rotated(ellipse({61, 105}, 4, 3.4), {61, 105}, 35), nail);

    const QPainterPath band = smooth({{96, 122}, {124, 126}, {152, 134}, {150, 150}, {122, 142}, {92, 138}});
    part(p, band, cuff, line);
    // Runs t from 0.1 to 0.94, giving eight ribs that slide along the slanting cuff. The first
    // goes from (101.4, 125.1) to (98.6, 139.2).
    for (qreal t = 0.1; t < 1.0; t += 0.12) {
        QPainterPath rib(QPointF(96 + t * 54, 124 + t * 11));
        rib.lineTo(93 + t * 56, 138 + t * 12);
        stroke(p, rib, 1.0, sleeveShadow.darker(125));
    }
    p.end();
    return img;
}

namespace {

// The width and height also set the size of the figure's layer, so card and figure match pixel for
// pixel.
struct CardShape {
    int width;
    int height;
    QRectF frame;   // the green frame's outer edge; outside it the key shows
};

QPainterPath roundRect(const QRectF& r, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

// The figure is drawn on its own layer so the cutout can keep exactly the
// pixels it covers and nothing of the card around it.
KidArt buildCard(const CardShape& shape, const QImage& figure, qreal scale)
{
    QImage card = canvas(shape.width, shape.height, scale);
    QPainter p;
    beginArt(p, card);
    const QColor green(30, 92, 56), greenLight(74, 146, 92);
    part(p, roundRect(shape.frame, 14), green, 0);
    const QRectF inner = shape.frame.adjusted(9, 9, -9, -9);
    p.strokePath(roundRect(shape.frame.adjusted(4.5, 4.5, -4.5, -4.5), 10), QPen(greenLight, 1.2));
    part(p, roundRect(inner, 8), QColor(255, 255, 255), 0);
    // Drawn at the origin without an offset, so the figure must come from a canvas of the same
    // size and scale. It goes over the frame as well, so arms and hats may overlap the border.
    p.drawImage(0, 0, figure);
    p.end();
    // The figure goes back unchanged beside the card, since keyedCard needs it to tell figure
    // pixels from card pixels.
    return {card, figure};
}

// A mitten in its own frame, with the fingers up and the cuff below, turned about the middle of
// the hand. The thumb goes first so the hand covers its root. The shading and the cuff are derived
// from colour, so one colour sets the whole mitten.
void mitten(QPainter& p, QPointF c, qreal degrees, QColor colour, qreal line)
{
    p.save();
    p.translate(c);
    p.rotate(degrees);
    part(p, limb({-2, -1}, {-8, -9}, 8), colour, line);
    const QPainterPath hand = ellipse({0, 0}, 10, 11);
    part(p, hand, colour, line);
    shade(p, hand, ellipse({5, 5}, 8, 8), colour.darker(120));
    part(p, polygon({{-9, 8}, {9, 8}, {8, 14}, {-8, 14}}), colour.lighter(125), line);
    p.restore();
}

// look moves the pupil and its glint sideways together, to the right when positive. The white is
// 7.5 wide each way and the pupil 5, so values above about 2.5 would push the pupil over the edge.
void eye(QPainter& p, QPointF c, qreal line, qreal look)
{
    part(p, ellipse(c, 7.5, 9.5), QColor(255, 255, 255), line);
    p.fillPath(circle(c + QPointF(look, 1.5), 5), kOutline);
    p.fillPath(circle(c + QPointF(look + 1.8, -1.2), 1.8), QColor(255, 255, 255));
}

void boots(QPainter& p, QPointF left, QPointF right, QColor colour, qreal line)
{
    for (const auto& [c, dir] : {std::pair {left, -1.0}, std::pair {right, 1.0}}) {
        const QPainterPath boot = smooth({c + QPointF(-9, -12), c + QPointF(9, -12), c + QPointF(10, 2),
                                          c + QPointF(dir * 17, 4), c + QPointF(dir * 16, 11), c + QPointF(-dir * 11, 11),
                                          c + QPointF(-dir * 11, 0)});
        part(p, boot, colour, line);
        // The sole is a strip starting 7 below the ankle point and wider than the boot, so it
        // needs no fitting to the toe.
        shade(p, boot, polygon({c + QPointF(-20, 7), c + QPointF(20, 7), c + QPointF(20, 14), c + QPointF(-20, 14)}),
              colour.darker(140));
    }
}

// Paints the first kid around the line x = 116, on a transparent layer of the card's size. Legs
// and the arm on the hip go behind the coat; the raised arm, scarf, head and hat follow in front.
QImage rcFigure(QSize size, qreal scale)
{
    QImage img = canvas(size.width(), size.height(), scale);
    QPainter p;
    beginArt(p, img);
    constexpr qreal line = 2.5;
    const SkinTone& skin = kPinkSkin;
    const QColor coat(164, 108, 62), coatShadow(136, 86, 50), pants(62, 76, 136), hat(204, 40, 56);
    const QColor hatLight(228, 82, 86), hair(228, 120, 48), hairShadow(196, 92, 36), mittens(204, 40, 56);
    const QColor scarf(248, 196, 58), scarfStripe(210, 66, 60);

    for (const auto& [from, to] : {std::pair {QPointF(102, 206), QPointF(98, 246)},
                                   std::pair {QPointF(130, 206), QPointF(136, 246)}})
        part(p, limb(from, to, 22), pants, line);
    // The trouser legs end at 246 and the boots start at 238, so painting the boots second hides
    // the cut ends.
    boots(p, {96, 250}, {138, 250}, QColor(86, 58, 46), line);

    // The hand on the hip goes before the coat so it tucks behind the coat's edge.
    part(p, limb({146, 150}, {170, 176}, 19), coat, line);
    part(p, limb({170, 176}, {154, 196}, 17), coat, line);
    mitten(p, {150, 198}, -120, mittens, line);

    const QPainterPath body = smooth({{86, 138}, {146, 138}, {152, 170}, {162, 216}, {116, 220}, {70, 216},
                                      {80, 170}});
    part(p, body, coat, line);
    shade(p, body, ellipse({166, 190}, 34, 60), coatShadow);
    QPainterPath seam(QPointF(116, 142));
    seam.lineTo(116, 219);
    stroke(p, seam, 1.6);
    // Each fastening is a loop on the left of the seam and a peg across it, tilted by 10 degrees
    // about its own middle on the seam.
    for (qreal y : {160.0, 180.0, 200.0}) {
        QPainterPath loop(QPointF(110, y - 3));
        loop.quadTo(104, y, 110, y + 3);
        stroke(p, loop, 1.4, QColor(90, 60, 40));
        part(p, rotated(limb({111, y}, {121, y}, 5), {116, y}, -10), QColor(236, 222, 190), 1.4);
    }
    const QPainterPath pocket = roundRect(QRectF(126, 180, 20, 18), 4);
    stroke(p, pocket, 1.4, coatShadow.darker(130));

    part(p, limb({88, 150}, {62, 128}, 21), coat, line);
    part(p, limb({62, 128}, {56, 100}, 19), coat, line);
    // The ball goes before the mitten: it reaches down to 92 and the hand starts near 83, so the
    // hand appears to hold it from the front.
    snowballAt(p, {52, 76}, 16, line);
    mitten(p, {56, 94}, 8, mittens, line);

    // The hanging end precedes the wrap, which covers its top and makes it come out from
    // underneath.
    const QPainterPath tail = smooth({{128, 136}, {146, 138}, {148, 184}, {132, 186}}, true);
    part(p, tail, scarf, line);
    for (qreal y : {150.0, 164.0})
        shade(p, tail, polygon({{120, y}, {160, y + 2}, {160, y + 8}, {120, y + 6}}), scarfStripe);
    for (qreal x = 133; x < 148; x += 4) {
        QPainterPath fringe(QPointF(x, 185));
        fringe.lineTo(x, 193);
        stroke(p, fringe, 2.2, scarf.darker(120));
    }
    const QPainterPath wrap = smooth({{80, 128}, {116, 136}, {152, 128}, {154, 142}, {116, 150}, {78, 142}});
    part(p, wrap, scarf, line);
    for (qreal x : {92.0, 112.0, 132.0})
        shade(p, wrap, polygon({{x, 120}, {x + 7, 120}, {x + 7, 160}, {x, 160}}), scarfStripe);
    // The stripes run past both edges of the wrap and over its line, so the outline is drawn
    // again.
    p.strokePath(wrap, outlinePen(line));

    // The ears are centred on the sides of the face, so the face drawn next hides their inner
    // halves.
    for (qreal side : {-1.0, 1.0})
        part(p, circle({116 + side * 43, 102}, 9), skin.base, line);
    const QPainterPath face = ellipse({116, 98}, 43, 40);
    part(p, face, skin.base, line);
    shade(p, face, awayFromLight({116, 98}, 43, 40, 7), skin.shadow);
    for (qreal side : {-1.0, 1.0})
        p.fillPath(ellipse({116 + side * 27, 118}, 8, 5), skin.blush);
    for (const auto& f : std::vector<QPointF> {{92, 110}, {98, 114}, {89, 116}, {95, 119}, {140, 110}, {134, 114},
                                               {143, 116}, {137, 119}})
        p.fillPath(circle(f, 1.5), QColor(196, 116, 74));
    eye(p, {100, 98}, line * 0.8, 2);
    eye(p, {132, 98}, line * 0.8, 2);
    for (qreal side : {-1.0, 1.0}) {
        QPainterPath brow(QPointF(116 + side * 9, 84));
        brow.quadTo(116 + side * 16, 79, 116 + side * 24, 83);
        stroke(p, brow, 3.2, hairShadow);
    }
    part(p, ellipse({117, 110}, 5, 4), skin.shadow, line * 0.6);
    QPainterPath grin;
    grin.moveTo(100, 118);
    grin.quadTo(116, 122, 132, 117);
    grin.quadTo(118, 140, 100, 118);
    part(p, grin, kMouth, line * 0.8);
    shade(p, grin, polygon({{96, 114}, {136, 114}, {136, 122}, {96, 122}}), kTeeth);
    shade(p, grin, ellipse({118, 132}, 8, 4), kTongue);
    p.strokePath(grin, outlinePen(line * 0.8));

    // The hair's straight top at 76 and the notches at 80 end up behind the hat band, which
    // reaches down to 82. Only the longer points, at 86 and 88, show below it.
    const QPainterPath fringe = polygon({{80, 76}, {152, 76}, {150, 84}, {142, 80}, {136, 88}, {128, 80},
                                         {120, 88}, {112, 80}, {104, 88}, {96, 80}, {88, 86}, {82, 82}});
    part(p, fringe, hair, line * 0.8);
    for (qreal side : {-1.0, 1.0}) {
        const QPainterPath tuft = polygon({{116 + side * 38, 72}, {116 + side * 50, 82}, {116 + side * 44, 84},
                                           {116 + side * 52, 94}, {116 + side * 42, 92}, {116 + side * 40, 100},
                                           {116 + side * 34, 80}});
        part(p, tuft, hair, line * 0.8);
    }

    // The curve climbs three quarters of the way to its control points, so the crown is at 34.5.
    // The bobble, centred on 30, covers it.
    QPainterPath dome;
    dome.moveTo(74, 72);
    dome.cubicTo(72, 22, 160, 22, 158, 72);
    dome.closeSubpath();
    part(p, dome, hat, line);
    shade(p, dome, ellipse({150, 58}, 20, 30), hat.darker(118));
    const QPainterPath band = roundRect(QRectF(68, 62, 96, 20), 9);
    part(p, band, hatLight, line);
    for (qreal x = 76; x < 160; x += 8) {
        QPainterPath rib(QPointF(x, 65));
        rib.lineTo(x, 79);
        stroke(p, rib, 1.3, hat);
    }
    std::vector<QPointF> fluff;
    // Points switch between radius 15 and 12.5 to make a fluffy edge. The count must stay even, or
    // two points of the same radius would meet where the ring closes.
    for (int i = 0; i < 14; ++i)
        fluff.push_back(polar({116, 30}, i % 2 ? 12.5 : 15, i * 360.0 / 14));
    const QPainterPath bobble = smooth(fluff);
    part(p, bobble, QColor(246, 246, 250), line);
    shade(p, bobble, ellipse({124, 38}, 10, 8), QColor(218, 222, 234));
    p.end();
    return img;
}

// Paints the second kid around x = 112 instead of 116, because this card's frame runs from 2 to
// 223 and its middle is further left. Both arms lie in front of the parka, and the hood is laid
// over the shoulders before the face goes in.
QImage cpFigure(QSize size, qreal scale)
{
    QImage img = canvas(size.width(), size.height(), scale);
    QPainter p;
    beginArt(p, img);
    constexpr qreal line = 2.5;
    const SkinTone& skin = kTanSkin;
    const QColor parka(86, 160, 84), parkaShadow(62, 128, 66), fur(240, 230, 206), furShadow(214, 200, 170);
    const QColor hair(54, 40, 36), mittens(244, 190, 56), pants(100, 100, 124), boot(196, 64, 52);

    for (const auto& [from, to] : {std::pair {QPointF(98, 222), QPointF(96, 246)},
                                   std::pair {QPointF(126, 222), QPointF(130, 246)}})
        part(p, limb(from, to, 20), pants, line);
    boots(p, {95, 250}, {131, 250}, boot, line);

    const QPainterPath body = smooth({{80, 136}, {144, 136}, {152, 180}, {160, 228}, {112, 232}, {64, 228},
                                      {72, 180}});
    part(p, body, parka, line);
    shade(p, body, ellipse({162, 196}, 32, 64), parkaShadow);
    const QPainterPath hem = smooth({{66, 218}, {112, 222}, {158, 218}, {160, 230}, {112, 234}, {64, 230}});
    part(p, hem, fur, line);
    QPainterPath zip(QPointF(112, 146));
    zip.lineTo(112, 220);
    stroke(p, zip, 2.2, parkaShadow.darker(130));
    for (qreal x : {82.0, 124.0}) {
        const QPainterPath pocket = roundRect(QRectF(x, 192, 20, 20), 4);
        stroke(p, pocket, 1.4, parkaShadow.darker(120));
        part(p, roundRect(QRectF(x - 1, 190, 22, 7), 3), parkaShadow, 1.4);
    }

    part(p, limb({82, 146}, {90, 178}, 20), parka, line);
    part(p, limb({142, 146}, {134, 178}, 20), parka, line);
    // The ball spans 95 to 129, and the mittens, drawn after it, are centred on exactly those two
    // columns so they clasp its sides.
    snowballAt(p, {112, 172}, 17, line);
    mitten(p, {95, 180}, 30, mittens, line);
    mitten(p, {129, 180}, -30, mittens, line);

    const QPainterPath hood = ellipse({112, 94}, 56, 54);
    part(p, hood, parka, line);
    shade(p, hood, ellipse({146, 112}, 30, 46), parkaShadow);
    QPainterPath seam(QPointF(112, 42));
    seam.quadTo(113, 52, 112, 60);
    stroke(p, seam, 1.6, parkaShadow.darker(130));
    std::vector<QPointF> tufts;
    // The same trick as the bobble, with 22 points between 43 and 47 from the centre. The ring is
    // filled whole, and the face of radius 35 then covers its middle and leaves a rim of fur.
    for (int i = 0; i < 22; ++i)
        tufts.push_back(polar({112, 98}, i % 2 ? 43 : 47, i * 360.0 / 22));
    const QPainterPath furRing = smooth(tufts);
    part(p, furRing, fur, line);
    shade(p, furRing, ellipse({136, 120}, 26, 28), furShadow);

    const QPainterPath face = ellipse({112, 100}, 35, 35);
    part(p, face, skin.base, line);
    shade(p, face, awayFromLight({112, 100}, 35, 35, 6), skin.shadow);
    for (qreal side : {-1.0, 1.0})
        p.fillPath(ellipse({112 + side * 22, 114}, 7, 4.5), skin.blush);

    const QPainterPath bangs = smooth({{78, 92}, {80, 72}, {112, 64}, {144, 72}, {146, 92}, {140, 84}, {132, 90},
                                       {124, 82}, {112, 90}, {102, 82}, {92, 90}, {86, 84}});
    part(p, bangs, hair, line * 0.8);
    shade(p, bangs, ellipse({100, 70}, 12, 4), QColor(90, 72, 66));

    eye(p, {98, 102}, line * 0.8, 1.5);
    // A single raised curve in place of the second eye; the brow over it sits lower than the other
    // one to go with the wink.
    QPainterPath wink(QPointF(119, 102));
    wink.quadTo(126, 96, 133, 102);
    stroke(p, wink, 2.8);
    QPainterPath browL(QPointF(89, 88));
    browL.quadTo(97, 83, 106, 88);
    stroke(p, browL, 3.6, hair);
    QPainterPath browR(QPointF(119, 93));
    browR.quadTo(126, 90, 134, 92);
    stroke(p, browR, 3.6, hair);

    part(p, ellipse({113, 111}, 4.5, 3.5), skin.shadow, line * 0.6);
    QPainterPath smirk;
    smirk.moveTo(100, 120);
    smirk.quadTo(114, 124, 128, 116);
    smirk.quadTo(120, 132, 104, 125);
    smirk.closeSubpath();
    part(p, smirk, kMouth, line * 0.8);
    // Teeth show only between 108 and 118, which keeps the mouth lopsided, and the outline is then
    // repaired as in the other mouths.
    shade(p, smirk, polygon({{108, 116}, {118, 116}, {118, 124}, {108, 124}}), kTeeth);
    p.strokePath(smirk, outlinePen(line * 0.8));

    // The strip is turned by -25 degrees about (133, 111.5), the middle of its own rectangle, so
    // it tilts without moving.
    const QPainterPath plaster = rotated(roundRect(QRectF(124, 108, 18, 7), 3.5), {133, 111.5}, -25);
    part(p, plaster, QColor(242, 206, 160), line * 0.6);
    // The factor 0.45 is close to the tangent of 25 degrees, so the two holes, at (131, 112.4) and
    // (135, 110.6), lie along the tilted plaster.
    for (qreal dx : {-2.0, 2.0})
        p.fillPath(circle(QPointF(133 + dx, 111.5 - dx * 0.45), 0.9), QColor(200, 150, 110));
    p.end();
    return img;
}

}  // namespace

KidArt rcCard(qreal scale)
{
    // The frame runs to 231 and 285, which leaves a margin of 2 on all sides for the key colour.
    const CardShape shape {233, 287, QRectF(2, 2, 229, 283)};
    return buildCard(shape, rcFigure({shape.width, shape.height}, scale), scale);
}

KidArt cpCard(qreal scale)
{
    // Only 225 columns of this card show, so its frame ends inside them.
    const CardShape shape {230, 286, QRectF(2, 2, 221, 282)};
    return buildCard(shape, cpFigure({shape.width, shape.height}, scale), scale);
}

// Turns a card drawn with soft edges into two pictures with key colours. The card is keyed against
// the backdrop once and the cutout is taken from that result, so the two agree exactly wherever
// the figure is.
KidCard keyedCard(const KidArt& art, const QImage& backdrop)
{
    KidCard out;
    out.card = keyed(art.card, backdrop, kRedKey);
    out.cutout = out.card.copy();
    // Loops over the cutout's size but also asks about the same pixel in the figure, so both must
    // be equally large, as buildCard's results are when made with one scale. Pixels the figure
    // does not cover become the key colour, which removes the frame and the white field.
    for (int y = 0; y < out.cutout.height(); ++y)
        for (int x = 0; x < out.cutout.width(); ++x)
            if (!covered(art.figure, x, y))
                out.cutout.setPixel(x, y, kRedKey);
    return out;
}

QImage appIcon(int size)
{
    // A new QImage holds undefined pixels, so it has to be cleared before anything is blended onto
    // it.
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // All shapes below are given on a 256 by 256 grid. At a size of 16 the factor is 0.0625, so
    // the outline of 16 comes out one pixel wide.
    p.scale(size / 256.0, size / 256.0);

    // Kept shape for shape equal to flurrybash.svg.
    const QPainterPath ball = circle({128, 128}, 100);
    p.fillPath(ball, kSnowBall);
    // The ellipse lies wholly inside the rectangle, so under the path's default odd-even rule it
    // becomes a hole. That leaves everything outside the moved disc, the same idea as
    // awayFromLight.
    QPainterPath shadow;
    shadow.addRect(0, 0, 256, 256);
    shadow.addEllipse(QPointF(112, 108), 96, 96);
    shade(p, ball, shadow, kSnowBallShadow);
    p.fillPath(rotated(ellipse({92, 82}, 26, 15), {92, 82}, -35), kSnowLight);
    for (const auto& [x, y, r] : std::vector<std::tuple<qreal, qreal, qreal>> {
             {168, 150, 7}, {138, 184, 6}, {182, 104, 5}, {90, 160, 5}})
        p.fillPath(circle({x, y}, r), QColor(188, 204, 226));
    // Half the outline falls outside the ball, which therefore reaches 108 from the middle and
    // stays 20 away from each edge of the grid.
    p.strokePath(ball, outlinePen(16));
    return img;
}

}  // namespace art
