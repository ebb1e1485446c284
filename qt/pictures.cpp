/*
 * Checks the sizes of the pictures and their drawings when the store is built, then decodes them
 * on demand and keeps the results in one entry per picture. prepare() can decode some of them
 * ahead on worker threads; image() and a further prepare() first wait for those workers, which is
 * why the entries need no lock. At a ratio of 1 the picture's own file is used, otherwise a larger
 * drawing fitted to the device. A failed decode leaves a flag set in the entry, so that it is
 * reported once and not tried again.
 */
#include "qt/pictures.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "base/failure.h"

namespace {

void expectSize(const std::string& path, int width, int height, int actualWidth, int actualHeight) {
    if (actualWidth != width || actualHeight != height)
        throw Failure("EInvalidGraphic", "Picture " + path + " is " + std::to_string(actualWidth) + " x " +
                                             std::to_string(actualHeight) + " pixels, not " + std::to_string(width) +
                                             " x " + std::to_string(height));
}

void checkFile(const PictureKinds& kinds, const std::string& path, int width, int height) {
    const PictureSize size = measurePictureFile(kinds, path);
    expectSize(path, width, height, size.width, size.height);
}

std::unique_ptr<LoadedPicture> loadOfSize(const PictureKinds& kinds, const std::string& path, int width,
                                          int height) {
    auto loaded = loadPictureFile(kinds, path);
    // The size comes from the header, so a wrong one is refused before any pixels are decoded.
    expectSize(path, width, height, loaded->width(), loaded->height());
    return loaded;
}

}  // namespace

PictureStore::PictureStore(const PictureKinds& kinds, const std::string& assetFolder) : kinds_(kinds) {
    for (const PictureSpec& row : kPictures) {
        Entry& entry = entries_[static_cast<size_t>(row.picture)];
        entry.path = assetFolder + "/" + row.fileName;
        entry.width = row.width;
        entry.height = row.height;
        checkFile(kinds_, entry.path, row.width, row.height);
        // A picture of 100 x 50 must have drawings of exactly 200 x 100 and 300 x 150.
        for (size_t i = 0; i < kDrawingScales.size(); ++i) {
            const int scale = kDrawingScales[i];
            entry.drawingPaths[i] = assetFolder + "/" + drawingFileName(row.fileName, scale);
            checkFile(kinds_, entry.drawingPaths[i], row.width * scale, row.height * scale);
        }
    }
}

PictureStore::~PictureStore() {
    // The workers write into the entries through `this`, so they must be done before the members
    // go. wait() is used because get() could throw out of the destructor.
    for (std::future<void>& work : preparation_) work.wait();
}

void PictureStore::prepare(std::vector<Wanted> wanted, qreal devicePixelRatio) {
    finishPreparation();
    // One thread a picture: each writes only its own entry, and the two
    // processors of a small machine decode the title screen's two pictures
    // side by side while the window opens.
    std::sort(wanted.begin(), wanted.end(), [](const Wanted& a, const Wanted& b) { return a.picture < b.picture; });
    for (auto first = wanted.begin(); first != wanted.end();) {
        const auto last =
            std::find_if(first, wanted.end(), [&](const Wanted& w) { return w.picture != first->picture; });
        std::vector<bool> variants;
        for (auto it = first; it != last; ++it) variants.push_back(it->seeThrough);
        const Picture picture = first->picture;
        // Moved on before the thread is started, so the loop also advances when starting it fails.
        first = last;
        try {
            preparation_.push_back(std::async(std::launch::async, [this, picture, variants, devicePixelRatio] {
                for (const bool seeThrough : variants) {
                    try {
                        decoded(picture, seeThrough, devicePixelRatio);
                    } catch (...) {
                        // Kept in the entry, not in the future, so that the failure surfaces when
                        // this very picture is asked for and not in finishPreparation().
                        entries_.at(static_cast<size_t>(picture)).preparationFailure = std::current_exception();
                    }
                }
            }));
        } catch (const std::system_error&) {
            // No thread to be had, under a limit on processes: the picture is
            // decoded when first drawn, as it would be without this.
        }
    }
}

// Everything the other threads wrote is visible here once their work is
// waited for; from then on only this thread touches the entries.
void PictureStore::finishPreparation() {
    // The exchange leaves the member empty, so later calls have nothing to wait for.
    for (std::future<void>& work : std::exchange(preparation_, {})) work.get();
}

const QImage& PictureStore::image(Picture picture, bool seeThrough, qreal devicePixelRatio) {
    finishPreparation();
    Entry& entry = entries_.at(static_cast<size_t>(picture));
    // Cleared as it is thrown; the flag set by the failed decode makes later calls return an empty
    // image.
    if (entry.preparationFailure) std::rethrow_exception(std::exchange(entry.preparationFailure, nullptr));
    return decoded(picture, seeThrough, devicePixelRatio);
}

const QImage& PictureStore::decodedAtOne(Entry& entry, bool seeThrough) {
    static const QImage nothing;
    // A picture that could not be decoded is reported once and then drawn as nothing.
    if (entry.undecodable) return nothing;
    // Set before the work and cleared after it, so an exception from the loading or decoding
    // leaves it set.
    entry.undecodable = true;
    if (!entry.loaded) entry.loaded = loadOfSize(kinds_, entry.path, entry.width, entry.height);
    const QImage& full = entry.loaded->image();
    entry.undecodable = false;
    if (!seeThrough) return full;
    if (entry.seeThrough.isNull()) entry.seeThrough = keyedOnBottomLeft(full);
    return entry.seeThrough;
}

const QImage& PictureStore::decoded(Picture picture, bool seeThrough, qreal devicePixelRatio) {
    Entry& entry = entries_.at(static_cast<size_t>(picture));
    if (devicePixelRatio == 1) return decodedAtOne(entry, seeThrough);
    static const QImage nothing;
    // Tested before the cached ratio, because a failed load leaves `onScreen` empty while
    // `onScreenRatio` still holds the former ratio.
    if (entry.drawingUndecodable) return nothing;
    if (entry.onScreenRatio == devicePixelRatio) return entry.onScreen;

    // The scales are in rising order, so the first match is the nearest: 1.5 takes 2, 2.5 takes 3,
    // and 4 finds none and falls back to the last, 3.
    const auto nearest = std::find_if(kDrawingScales.begin(), kDrawingScales.end(),
                                      [&](int scale) { return scale >= devicePixelRatio; });
    const size_t index = nearest == kDrawingScales.end() ? kDrawingScales.size() - 1
                                                         : static_cast<size_t>(nearest - kDrawingScales.begin());
    const int scale = kDrawingScales[index];
    entry.drawingUndecodable = true;
    // Only the drawing for the screen in use is kept, and only in one copy:
    // the loader lets go of its pixels before they are given their ratio.
    entry.onScreen = QImage();
    const int width = entry.width, height = entry.height;
    QImage drawing = loadOfSize(kinds_, entry.drawingPaths[index], width * scale, height * scale)->image();
    entry.drawingUndecodable = false;
    // At a ratio of 1.5 a picture 40 wide is loaded as a drawing of 80 pixels and scaled to 60,
    // which the ratio set below makes cover 40 again.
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
    // Opaque alpha is forced on both sides of the comparison, so colours alone decide. With a key
    // of 0xffff00ff, 0x00ff00ff becomes 0 and 0x00102030 becomes 0xff102030.
    const QRgb key = keyed.pixel(0, keyed.height() - 1) | 0xff000000u;
    for (int y = 0; y < keyed.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(keyed.scanLine(y));
        for (int x = 0; x < keyed.width(); ++x) row[x] = (row[x] | 0xff000000u) == key ? 0u : (row[x] | 0xff000000u);
    }
    return keyed;
}

std::string findAssetFolder(const std::string& programFolder, const std::string& installedFolderFromProgram) {
    namespace fs = std::filesystem;
    // The first folder that exists wins, so assets beside the program goes before an installed
    // folder.
    for (const fs::path& candidate :
         {fs::path(programFolder) / "assets", fs::path(programFolder) / installedFolderFromProgram}) {
        std::error_code error;
        // With an error code, a missing or unreadable candidate counts as no folder instead of
        // throwing. Normalising turns "bin/../share" into "share".
        if (fs::is_directory(candidate, error)) return candidate.lexically_normal().string();
    }
    throw Failure("EFOpenError", "The pictures of the game were not found beside " + programFolder);
}
