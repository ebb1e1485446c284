#pragma once

#include <QDir>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

// Writes a render under the build tree's render artifacts, for the eye, and
// checks that the file reads back as drawn.
inline void writeForTheEye(QImage image, const QString& fileName) {
    ASSERT_TRUE(QDir().mkpath(FLURRYBASH_RENDER_ARTIFACTS));
    const QString path = QStringLiteral(FLURRYBASH_RENDER_ARTIFACTS "/") + fileName;
    image.setDevicePixelRatio(1);
    image = image.convertToFormat(QImage::Format_RGB32);
    ASSERT_TRUE(image.save(path)) << path.toStdString();
    EXPECT_EQ(QImage(path).convertToFormat(QImage::Format_RGB32), image) << path.toStdString();
}
