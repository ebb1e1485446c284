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

// Every picture is drawn at `scale` times its size on screen: 1 for the
// pictures the game reads on ordinary screens, 2 and 3 for screens of that
// many device pixels per pixel of the window.
QImage skyStrip(qreal scale = 1);
QImage town(qreal scale = 1);
QImage hudStrip(qreal scale = 1);

// What the window shows behind a sprite at a given place: the town below the
// sky strip, as at the start of a game.
QImage behind(const QImage& town, const QImage& sky, QPoint at, QSize size);

// Sprites, each drawn on a transparent canvas: its soft edges are its own.
// At 1x the game wants them keyed (ink.h) against what lies behind them.
QImage guitarHippie(qreal scale = 1);
QImage peekingHippie(qreal scale = 1);
QImage crawlingHippie(qreal scale = 1);
QImage splash(qreal scale = 1);
QImage throwingHand(const SkinTone& skin, qreal scale = 1);

struct KidArt {
    QImage card;     // the figure on its framed white card
    QImage figure;   // the figure alone
};
KidArt rcCard(qreal scale = 1);
KidArt cpCard(qreal scale = 1);

struct KidCard {
    QImage card;     // the card keyed on red
    QImage cutout;   // the card's pixels that the figure covers, the rest red
};
KidCard keyedCard(const KidArt& art, const QImage& backdrop);

// Shared pieces, so the head-up display's icons match the sprites.
void drawSnowball(QPainter& p, QPointF centre, qreal r, qreal line);
// A hippie's head and shoulders as a bust 85 wide and 105 high. The peeking
// hippie's picture keeps only the top 96 rows, so there the shoulders run off
// its bottom edge as if hidden by the roof.
void drawHippieHead(QPainter& p, qreal line);

QImage appIcon(int size);

}  // namespace art
