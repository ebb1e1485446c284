#pragma once

#include <array>
#include <memory>
#include <string>

#include <QImage>

#include "qt/picture_kinds.h"
#include "game/elements.h"

// The window's pictures, loaded and checked once at start-up from the asset
// folder, ready to draw at 1:1.
class PictureStore {
public:
    // Throws Failure when a picture is missing, damaged or of the wrong size.
    PictureStore(const PictureKinds& kinds, const std::string& assetFolder);

    // The picture to draw; with `seeThrough`, every pixel of the picture's
    // bottom-left colour is left out. Decodes on first use; throws Failure
    // when that fails, and gives an empty picture from then on.
    const QImage& image(Picture picture, bool seeThrough);

private:
    struct Entry {
        std::unique_ptr<LoadedPicture> loaded;
        QImage seeThrough;
        bool undecodable = false;
    };
    std::array<Entry, kPictureCount> entries_;
};

// Where the pictures are: in assets beside the program in a build tree, or in
// the folder an installation put them in, given relative to the program's
// folder so that a staged or moved installation still finds them.
std::string findAssetFolder(const std::string& programFolder, const std::string& installedFolderFromProgram);

// The pixels of `image` in 32-bit ARGB, fully transparent where they equal
// the bottom-left pixel exactly and fully opaque everywhere else.
QImage keyedOnBottomLeft(const QImage& image);
