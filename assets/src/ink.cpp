/*
 * Builds shapes as painter paths, paints them as filled and outlined parts, and creates the images
 * they are painted on. canvas and filled supply an image, beginArt opens an antialiased painter on
 * one, and part, shade and stroke add layers, later ones covering earlier ones. keyed then turns a
 * finished drawing into an opaque image with one key colour for the empty pixels.
 */
#include "ink.h"

#include <QTransform>
#include <QtMath>

#include <algorithm>

namespace art {

QPainterPath smooth(const std::vector<QPointF>& points, bool closed)
{
    QPainterPath path;
    const int n = static_cast<int>(points.size());
    if (n < 2)
        return path;
    auto at = [&](int i) {
        // Wraps round, including below zero: with four points, index -1 gives (-1 + 4) % 4 = 3,
        // the last point.
        if (closed)
            return points[(i % n + n) % n];
        return points[std::clamp(i, 0, n - 1)];
    };
    path.moveTo(points[0]);
    const int segments = closed ? n : n - 1;
    for (int i = 0; i < segments; ++i) {
        const QPointF p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
        // Each handle is a sixth of the chord between the neighbours: for p0 = (0, 0) and p2 =
        // (12, 6), the first handle lies (2, 1) away from p1.
        path.cubicTo(p1 + (p2 - p0) / 6.0, p2 - (p3 - p1) / 6.0, p2);
    }
    if (closed)
        path.closeSubpath();
    return path;
}

QPainterPath polygon(const std::vector<QPointF>& points)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(points.begin(), points.end())));
    path.closeSubpath();
    return path;
}

QPainterPath ellipse(QPointF centre, qreal rx, qreal ry)
{
    QPainterPath path;
    path.addEllipse(centre, rx, ry);
    return path;
}

QPainterPath circle(QPointF centre, qreal r)
{
    return ellipse(centre, r, r);
}

QPainterPath limb(QPointF from, QPointF to, qreal width)
{
    QPainterPath line(from);
    line.lineTo(to);
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    return stroker.createStroke(line).simplified();
}

QPainterPath rotated(const QPainterPath& path, QPointF pivot, qreal degrees)
{
    // Qt applies the last call first: the pivot moves to the origin, the turn happens there, and
    // the first translate moves it back.
    QTransform t;
    t.translate(pivot.x(), pivot.y());
    t.rotate(degrees);
    t.translate(-pivot.x(), -pivot.y());
    return t.map(path);
}

QPen outlinePen(qreal width, QColor colour)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void part(QPainter& p, const QPainterPath& path, QColor fill, qreal line)
{
    p.fillPath(path, fill);
    if (line > 0)
        p.strokePath(path, outlinePen(line));
}

void shade(QPainter& p, const QPainterPath& inside, const QPainterPath& shape, const QBrush& brush)
{
    p.save();
    // Narrows a clip the caller may have set instead of replacing it; restore then brings the
    // caller's clip back.
    p.setClipPath(inside, Qt::IntersectClip);
    p.fillPath(shape, brush);
    p.restore();
}

void stroke(QPainter& p, const QPainterPath& path, qreal width, QColor colour)
{
    p.strokePath(path, outlinePen(width, colour));
}

namespace {

// The painter takes the image's pixel ratio as its scale, so every drawing
// keeps its coordinates at any resolution.
QImage atScale(int width, int height, QImage::Format format, qreal scale)
{
    QImage image(qCeil(width * scale), qCeil(height * scale), format);
    image.setDevicePixelRatio(scale);
    return image;
}

}  // namespace

QImage canvas(int width, int height, qreal scale)
{
    QImage image = atScale(width, height, QImage::Format_ARGB32_Premultiplied, scale);
    image.fill(Qt::transparent);
    return image;
}

void beginArt(QPainter& p, QImage& image)
{
    p.begin(&image);
    p.setRenderHint(QPainter::Antialiasing);
}

bool covered(const QImage& art, int x, int y)
{
    // The same threshold as in keyed, so the two must change together.
    return qAlpha(art.pixel(x, y)) >= 128;
}

// Walks over every pixel of art, so backdrop must be at least as wide and as high in pixels.
QImage keyed(const QImage& art, const QImage& backdrop, QRgb key)
{
    const QImage src = art.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage back = backdrop.convertToFormat(QImage::Format_RGB32);
    QImage out(src.size(), QImage::Format_RGB32);
    for (int y = 0; y < src.height(); ++y) {
        const auto* s = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(back.constScanLine(y));
        auto* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < src.width(); ++x) {
            const int a = qAlpha(s[x]);
            if (a < 128) {
                o[x] = key | 0xff000000u;
                continue;
            }
            // The foreground is premultiplied, so only the backdrop is weighted: 100 at alpha 128
            // over 200 gives 100 + (200 * 127 + 127) / 255 = 200.
            auto mix = [&](int fg, int bg) { return std::min(255, fg + (bg * (255 - a) + 127) / 255); };
            QRgb c = qRgb(mix(qRed(s[x]), qRed(b[x])), mix(qGreen(s[x]), qGreen(b[x])),
                          mix(qBlue(s[x]), qBlue(b[x])));
            // Green drops by one, or rises to 1 from 0: a white key leaves green at 254, a pure
            // red key at 1.
            if ((c & 0xffffffu) == (key & 0xffffffu))
                c = qRgb(qRed(c), qGreen(c) > 0 ? qGreen(c) - 1 : 1, qBlue(c));
            o[x] = c;
        }
    }
    return out;
}

QImage filled(int width, int height, QColor colour, qreal scale)
{
    QImage image = atScale(width, height, QImage::Format_RGB32, scale);
    image.fill(colour);
    return image;
}

}  // namespace art
