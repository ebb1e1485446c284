/*
 * Loads a picture file with a loader chosen by the file's extension. PictureKinds keeps the list
 * of known kinds and starts with bitmaps; loadPictureFile looks the extension up there, reads the
 * whole file into memory and passes the bytes to the kind's load function, which hands back an
 * owned LoadedPicture. An unknown extension, a file that will not open and a bitmap that does not
 * decode each end in a Failure.
 */
#include "app/picture_kinds.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

#include "app/failure.h"

namespace {

class BitmapPicture : public LoadedPicture {
public:
    explicit BitmapPicture(QImage image) : image_(std::move(image)) {}
    int width() const override { return image_.width(); }
    int height() const override { return image_.height(); }
    const QImage& image() override { return image_; }

private:
    QImage image_;
};

std::unique_ptr<LoadedPicture> loadBitmap(std::vector<unsigned char> bytes) {
    QImage image;
    if (!image.loadFromData(bytes.data(), static_cast<int>(bytes.size()), "BMP"))
        throw Failure("EInvalidGraphic", "Bitmap image is not valid");
    // RGB32 gives one pixel layout whatever the bitmap's depth, and drops any alpha.
    return std::make_unique<BitmapPicture>(image.convertToFormat(QImage::Format_RGB32));
}

}  // namespace

PictureKinds::PictureKinds() { add({"bmp", "Bitmaps", loadBitmap}); }

// Duplicates are kept, and find returns the earliest, so replacing a kind means removing it first.
void PictureKinds::add(PictureKind kind) { kinds_.push_back(std::move(kind)); }

void PictureKinds::remove(const std::string& extension) {
    std::erase_if(kinds_, [&](const PictureKind& k) { return k.extension == extension; });
}

// The pointer leads into the vector, so a later add or remove can leave it dangling.
const PictureKind* PictureKinds::find(const std::string& extension) const {
    const auto it = std::find_if(kinds_.begin(), kinds_.end(),
                                 [&](const PictureKind& k) { return k.extension == extension; });
    return it == kinds_.end() ? nullptr : &*it;
}

std::unique_ptr<LoadedPicture> loadPictureFile(const PictureKinds& kinds, const std::string& path) {
    const size_t dot = path.find_last_of('.');
    std::string extension = dot == std::string::npos ? "" : path.substr(dot + 1);
    // Lets "A.BMP" match "bmp"; find compares exactly, so kinds must be registered in lower case.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const PictureKind* kind = kinds.find(extension);
    if (!kind) throw Failure("EInvalidGraphic", "Unknown picture file extension (." + extension + ")");
    std::ifstream file(path, std::ios::binary);
    if (!file) throw Failure("EFOpenError", "Cannot open file \"" + path + "\"");
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return kind->load(std::move(bytes));
}
