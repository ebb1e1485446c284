#pragma once

#include <array>
#include <exception>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include <QImage>

#include "qt/picture_kinds.h"
#include "game/elements.h"

// The window's pictures, from the asset folder, and their drawings for screens
// of higher resolution: all checked at start-up, each loaded when first drawn.
class PictureStore {
public:
    // Throws Failure when a picture or drawing is missing, damaged or of the
    // wrong size.
    PictureStore(const PictureKinds& kinds, const std::string& assetFolder);
    ~PictureStore();
    PictureStore(const PictureStore&) = delete;
    PictureStore& operator=(const PictureStore&) = delete;

    struct Wanted {
        Picture picture;
        bool seeThrough;
    };
    // Decodes `wanted` for a device of `devicePixelRatio` on another thread,
    // so that the first screen's pictures are ready when it is first painted.
    // Asking for any picture waits for that work; a picture that failed fails
    // then, as it would have had it been decoded there.
    void prepare(std::vector<Wanted> wanted, qreal devicePixelRatio);

    // The picture to draw on a device of `devicePixelRatio` device pixels per
    // pixel of the design; with `seeThrough`, every pixel of the picture's
    // bottom-left colour is left out. At a ratio of 1, the picture itself.
    // Otherwise the drawing made for the nearest resolution at or above the
    // ratio (the largest where there is none), scaled smoothly to the device's
    // pixels where it is made for another, and carrying that ratio, so that it
    // covers the same place as the picture; below 1, where a window too large
    // for its screen shows the design smaller, the drawing at 2x scaled down.
    // Its see-through parts are in its alpha channel. Decodes on first use;
    // throws Failure when that fails, and gives an empty picture from then on.
    const QImage& image(Picture picture, bool seeThrough, qreal devicePixelRatio);

private:
    struct Entry {
        std::string path;
        int width = 0;
        int height = 0;
        std::unique_ptr<LoadedPicture> loaded;
        QImage seeThrough;
        bool undecodable = false;
        std::array<std::string, 2> drawingPaths;  // at 2x and 3x
        QImage onScreen;                          // for onScreenRatio
        qreal onScreenRatio = 0;
        bool drawingUndecodable = false;
        std::exception_ptr preparationFailure;
    };
    void finishPreparation();
    const QImage& decoded(Picture picture, bool seeThrough, qreal devicePixelRatio);
    const QImage& decodedAtOne(Entry& entry, bool seeThrough);

    PictureKinds kinds_;
    std::array<Entry, kPictureCount> entries_;
    std::vector<std::future<void>> preparation_;
};

// The scales the pictures are also drawn at, and the file that holds the
// drawing of picture file `fileName` at `scale`: "H1.bmp" at 2 is
// "H1@2x.png", "A2.jpg" at 3 is "A2@3x.jpg".
inline constexpr std::array<int, 2> kDrawingScales{2, 3};
std::string drawingFileName(const std::string& fileName, int scale);

// Where the pictures are: in assets beside the program in a build tree, or in
// the folder an installation put them in, given relative to the program's
// folder so that a staged or moved installation still finds them.
std::string findAssetFolder(const std::string& programFolder, const std::string& installedFolderFromProgram);

// The pixels of `image` in 32-bit ARGB, fully transparent where they equal
// the bottom-left pixel exactly and fully opaque everywhere else.
QImage keyedOnBottomLeft(const QImage& image);
