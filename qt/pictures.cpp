#include "qt/pictures.h"

#include <filesystem>

#include "base/failure.h"

PictureStore::PictureStore(const PictureKinds& kinds, const std::string& assetFolder) {
    for (const PictureSpec& row : kPictures) {
        const std::string path = assetFolder + "/" + row.fileName;
        auto loaded = loadPictureFile(kinds, path);
        if (loaded->width() != row.width || loaded->height() != row.height)
            throw Failure("EInvalidGraphic", "Picture " + path + " is " + std::to_string(loaded->width()) + " x " +
                                                 std::to_string(loaded->height()) + " pixels, not " +
                                                 std::to_string(row.width) + " x " + std::to_string(row.height));
        entries_[static_cast<size_t>(row.picture)].loaded = std::move(loaded);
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
