#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QImage>

// A picture as loaded from its file: its size is known at once, its pixels
// may be decoded later, on first use.
class LoadedPicture {
public:
    virtual ~LoadedPicture() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    // The pixels as 32-bit RGB, or premultiplied ARGB for a picture with an
    // alpha channel; throws Failure when they cannot be decoded.
    virtual const QImage& image() = 0;
};

using PictureLoader = std::function<std::unique_ptr<LoadedPicture>(std::vector<unsigned char> fileBytes)>;

struct PictureKind {
    std::string extension;  // lower case, without the dot
    std::string description;
    PictureLoader load;
};

// The kinds of picture file the window's pictures may be stored in, looked up
// by file extension. The bitmap and PNG kinds are built in; start-up adds the
// JPEG kind.
class PictureKinds {
public:
    PictureKinds();

    void add(PictureKind kind);
    void remove(const std::string& extension);
    const PictureKind* find(const std::string& extension) const;
    const std::vector<PictureKind>& kinds() const { return kinds_; }

private:
    std::vector<PictureKind> kinds_;
};

// Loads a picture file through the kind its extension names. Throws Failure.
std::unique_ptr<LoadedPicture> loadPictureFile(const PictureKinds& kinds, const std::string& path);
