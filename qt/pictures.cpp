#include "qt/pictures.h"

#include <algorithm>
#include <filesystem>

#include "base/failure.h"

namespace {

std::unique_ptr<LoadedPicture> loadOfSize(const PictureKinds& kinds, const std::string& path, int width,
                                          int height) {
    auto loaded = loadPictureFile(kinds, path);
    if (loaded->width() != width || loaded->height() != height)
        throw Failure("EInvalidGraphic", "Picture " + path + " is " + std::to_string(loaded->width()) + " x " +
                                             std::to_string(loaded->height()) + " pixels, not " +
                                             std::to_string(width) + " x " + std::to_string(height));
    return loaded;
}

}  // namespace

PictureStore::PictureStore(const PictureKinds& kinds, const std::string& assetFolder) : kinds_(kinds) {
    for (const PictureSpec& row : kPictures) {
        Entry& entry = entries_[static_cast<size_t>(row.picture)];
        entry.loaded = loadOfSize(kinds_, assetFolder + "/" + row.fileName, row.width, row.height);
        for (size_t i = 0; i < kDrawingScales.size(); ++i) {
            const int scale = kDrawingScales[i];
            entry.drawingPaths[i] = assetFolder + "/" + drawingFileName(row.fileName, scale);
            loadOfSize(kinds_, entry.drawingPaths[i], row.width * scale, row.height * scale);
        }
    }
}

const QImage& PictureStore::image(Picture picture, bool seeThrough) {
    static const QImage nothing;
    Entry& entry = entries_.at(static_cast<size_t>(picture));
    // A picture that could not be decoded is reported once and then drawn as nothing.
    if (entry.undecodable) return nothing;
    entry.undecodable = true;
    const QImage& full = entry.loaded->image();
    entry.undecodable = false;
    if (!seeThrough) return full;
    if (entry.seeThrough.isNull()) entry.seeThrough = keyedOnBottomLeft(full);
    return entry.seeThrough;
}

const QImage& PictureStore::image(Picture picture, bool seeThrough, qreal devicePixelRatio) {
    if (devicePixelRatio <= 1) return image(picture, seeThrough);
    static const QImage nothing;
    Entry& entry = entries_.at(static_cast<size_t>(picture));
    if (entry.drawingUndecodable) return nothing;
    if (entry.onScreenRatio == devicePixelRatio) return entry.onScreen;

    const auto nearest = std::find_if(kDrawingScales.begin(), kDrawingScales.end(),
                                      [&](int scale) { return scale >= devicePixelRatio; });
    const size_t index = nearest == kDrawingScales.end() ? kDrawingScales.size() - 1
                                                         : static_cast<size_t>(nearest - kDrawingScales.begin());
    const int scale = kDrawingScales[index];
    entry.drawingUndecodable = true;
    // Only the drawing for the screen in use is kept, and only in one copy:
    // the loader lets go of its pixels before they are given their ratio.
    entry.onScreen = QImage();
    const int width = entry.loaded->width(), height = entry.loaded->height();
    QImage drawing = loadOfSize(kinds_, entry.drawingPaths[index], width * scale, height * scale)->image();
    entry.drawingUndecodable = false;
    if (devicePixelRatio != scale)
        drawing = drawing.scaled(qRound(width * devicePixelRatio), qRound(height * devicePixelRatio),
                                 Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    drawing.setDevicePixelRatio(devicePixelRatio);
    entry.onScreen = std::move(drawing);
    entry.onScreenRatio = devicePixelRatio;
    return entry.onScreen;
}

std::string drawingFileName(const std::string& fileName, int scale) {
    const size_t dot = fileName.find_last_of('.');
    const std::string extension = fileName.substr(dot + 1);
    return fileName.substr(0, dot) + "@" + std::to_string(scale) + "x." + (extension == "jpg" ? "jpg" : "png");
}

QImage keyedOnBottomLeft(const QImage& image) {
    QImage keyed = image.convertToFormat(QImage::Format_ARGB32);
    if (keyed.isNull() || keyed.height() == 0) return keyed;
    const QRgb key = keyed.pixel(0, keyed.height() - 1) | 0xff000000u;
    for (int y = 0; y < keyed.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(keyed.scanLine(y));
        for (int x = 0; x < keyed.width(); ++x) row[x] = (row[x] | 0xff000000u) == key ? 0u : (row[x] | 0xff000000u);
    }
    return keyed;
}

std::string findAssetFolder(const std::string& programFolder, const std::string& installedFolderFromProgram) {
    namespace fs = std::filesystem;
    for (const fs::path& candidate :
         {fs::path(programFolder) / "assets", fs::path(programFolder) / installedFolderFromProgram}) {
        std::error_code error;
        if (fs::is_directory(candidate, error)) return candidate.lexically_normal().string();
    }
    throw Failure("EFOpenError", "The pictures of the game were not found beside " + programFolder);
}
