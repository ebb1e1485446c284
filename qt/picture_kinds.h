#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QImage>

// A picture as loaded from its file: its size is known at once, its pixels
// are decoded from the file's bytes the first time they are asked for, and
// the bytes are let go of then.
class LoadedPicture {
public:
    LoadedPicture(std::vector<unsigned char> fileBytes, int width, int height)
        : fileBytes_(std::move(fileBytes)), width_(width), height_(height) {}
    virtual ~LoadedPicture() = default;
    int width() const { return width_; }
    int height() const { return height_; }
    // The pixels as 32-bit RGB, or premultiplied ARGB for a picture with an
    // alpha channel; throws Failure when they cannot be decoded, and tries
    // again when asked again.
    const QImage& image();

private:
    // The pixels of `fileBytes`, `width()` x `height()`. Throws.
    virtual QImage decode(const std::vector<unsigned char>& fileBytes) const = 0;

    std::vector<unsigned char> fileBytes_;
    int width_;
    int height_;
    QImage image_;
};

using PictureLoader = std::function<std::unique_ptr<LoadedPicture>(std::vector<unsigned char> fileBytes)>;

struct PictureSize {
    int width = 0;
    int height = 0;
};
// The size of a picture from the first bytes of its file and the file's
// length, checked as loading the file checks them. Throws Failure.
using PictureMeasurer = std::function<PictureSize(const std::vector<unsigned char>& head, uintmax_t fileSize)>;

struct PictureKind {
    std::string extension;  // lower case, without the dot
    PictureLoader load;
    // How many first bytes of a file `measure` needs; a kind without a
    // measurer is measured by loading the whole file.
    size_t headBytes = 0;
    PictureMeasurer measure;
};

// The kinds of picture file the window's pictures may be stored in, looked up
// by file extension. The bitmap and PNG kinds are built in; start-up adds the
// JPEG kind.
class PictureKinds {
public:
    PictureKinds();

    // Registers `kind`, in place of a kind of the same extension if there is one.
    void add(PictureKind kind);
    const PictureKind* find(const std::string& extension) const;

private:
    std::vector<PictureKind> kinds_;
};

// Loads a picture file through the kind its extension names. Throws Failure.
std::unique_ptr<LoadedPicture> loadPictureFile(const PictureKinds& kinds, const std::string& path);

// The size of the picture in a file, reading no more of it than its kind
// needs to tell. Throws Failure where loading the file would fail on what was
// read.
PictureSize measurePictureFile(const PictureKinds& kinds, const std::string& path);
