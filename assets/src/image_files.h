#pragma once

#include <QImage>
#include <QString>

namespace art {

// Uncompressed 24-bit BMP, bottom row first: the form the game reads its
// sprites in, byte for byte the same on every run.
void writeBmp(const QString& path, const QImage& image);

// Baseline JFIF with YCbCr colour and full-resolution chroma, so the thin dark
// outlines of the town keep their colour instead of bleeding.
void writeJpeg(const QString& path, const QImage& image, int quality);

// PNG: the desktop icon sizes, and the pictures for high-resolution screens,
// whose sprites keep their soft edges in an alpha channel.
void writePng(const QString& path, const QImage& image);

}  // namespace art
