#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>

#include <vector>

// The drawing vocabulary shared by every picture: outlined cartoon parts with
// flat shading, and the keying that turns a drawing into a sprite the game can
// lay over its scenery.
namespace art {

inline const QColor kOutline(43, 34, 51);

// A closed (or open) curve through the given points, rounded like a hand-drawn
// stroke (Catmull-Rom turned into cubic segments).
QPainterPath smooth(const std::vector<QPointF>& points, bool closed = true);
QPainterPath polygon(const std::vector<QPointF>& points);
QPainterPath ellipse(QPointF centre, qreal rx, qreal ry);
QPainterPath circle(QPointF centre, qreal r);
// A capsule along a segment: limbs, fingers, guitar necks.
QPainterPath limb(QPointF from, QPointF to, qreal width);
QPainterPath rotated(const QPainterPath& path, QPointF pivot, qreal degrees);

QPen outlinePen(qreal width, QColor colour = kOutline);

// Fills a part and draws its outline on top, so neighbouring parts overlap
// cleanly in the order they are drawn.
void part(QPainter& p, const QPainterPath& path, QColor fill, qreal line);
// Paints a shadow or light shape only inside a part already drawn.
void shade(QPainter& p, const QPainterPath& inside, const QPainterPath& shape, const QBrush& brush);
void stroke(QPainter& p, const QPainterPath& path, qreal width, QColor colour = kOutline);

// A transparent canvas to draw one sprite on, antialiased. Drawing is in the
// sprite's own pixels on screen; at `scale` 2 or 3 the canvas holds that many
// times as many pixels each way, for screens of that resolution.
QImage canvas(int width, int height, qreal scale = 1);
void beginArt(QPainter& p, QImage& image);

// The sprite as the game will show it: every pixel at least half covered by the
// drawing becomes opaque, its soft edge mixed with what will lie behind it on
// screen (backdrop); every other pixel becomes the key colour exactly. A drawn
// pixel that happens to equal the key is nudged off it, so it never vanishes.
QImage keyed(const QImage& art, const QImage& backdrop, QRgb key);

// Pixels the drawing covers at least half: the ones that end up opaque.
bool covered(const QImage& art, int x, int y);

// A flat opaque image of one colour, drawn at `scale` as a canvas is.
QImage filled(int width, int height, QColor colour, qreal scale = 1);

}  // namespace art
