#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QSize>

// Every picture of the game, drawn from code. Sprites are drawn against the
// scenery they will stand on, so their soft edges match the screen.
namespace art {

// The window's background: every sky must meet it without a seam.
inline const QColor kWindow(130, 208, 221);

inline const QRgb kWhiteKey = qRgb(255, 255, 255);
inline const QRgb kRedKey = qRgb(255, 0, 0);
inline const QRgb kGuitarHippieKey = qRgb(231, 227, 231);

struct SkinTone {
    QColor base;
    QColor shadow;
    QColor blush;
};

// The only thing that tells the two throwing hands apart, and the skin of the
// kid each hand belongs to.
inline const SkinTone kTanSkin {QColor(206, 146, 96), QColor(172, 112, 70), QColor(222, 128, 98)};
inline const SkinTone kPinkSkin {QColor(252, 208, 186), QColor(232, 164, 146), QColor(246, 150, 150)};

QImage skyStrip();
QImage town();
QImage hudStrip();

// What the window shows behind a sprite at a given place: the town below the
// sky strip, as at the start of a game.
QImage behind(const QImage& town, const QImage& sky, QPoint at, QSize size);

// Sprites, each returned as the finished picture.
QImage guitarHippie(const QImage& backdrop);
QImage peekingHippie(const QImage& backdrop);
QImage crawlingHippie(const QImage& backdrop);
QImage splash(const QImage& backdrop);
QImage throwingHand(const QImage& backdrop, const SkinTone& skin);

struct KidCard {
    QImage card;     // the figure on its framed white card
    QImage cutout;   // the same figure alone on the key colour
};
KidCard rcCard(const QImage& backdrop);
KidCard cpCard(const QImage& backdrop);

// Shared pieces, so the head-up display's icons match the sprites.
void drawSnowball(QPainter& p, QPointF centre, qreal r, qreal line);
// A hippie's head and shoulders as a bust 85 wide and 105 high. The peeking
// hippie's picture keeps only the top 96 rows, so there the shoulders run off
// its bottom edge as if hidden by the roof.
void drawHippieHead(QPainter& p, qreal line);

QImage appIcon(int size);

}  // namespace art
