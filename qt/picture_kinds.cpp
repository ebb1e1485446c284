#include "qt/picture_kinds.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <iterator>

#include <QBuffer>
#include <QImageReader>

#include "base/failure.h"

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

uint32_t littleEndian(const std::vector<unsigned char>& bytes, size_t at, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = (value << 8) | bytes[at + static_cast<size_t>(i)];
    return value;
}

// Reads an uncompressed 24-bit bitmap, the only kind the game's pictures come
// in, and refuses anything short or different rather than guess.
std::unique_ptr<LoadedPicture> loadBitmap(std::vector<unsigned char> bytes) {
    const auto invalid = [] { return Failure("EInvalidGraphic", "Bitmap image is not valid"); };
    constexpr size_t kHeadersSize = 14 + 40;
    if (bytes.size() < kHeadersSize || bytes[0] != 'B' || bytes[1] != 'M') throw invalid();
    const uint32_t pixelOffset = littleEndian(bytes, 10, 4);
    const uint32_t infoSize = littleEndian(bytes, 14, 4);
    const auto width = static_cast<int32_t>(littleEndian(bytes, 18, 4));
    const auto storedHeight = static_cast<int32_t>(littleEndian(bytes, 22, 4));
    const uint32_t bitsPerPixel = littleEndian(bytes, 28, 2);
    const uint32_t compression = littleEndian(bytes, 30, 4);
    if (infoSize < 40 || bitsPerPixel != 24 || compression != 0) throw invalid();
    if (width <= 0 || width > 16384 || storedHeight == 0 || storedHeight < -16384 || storedHeight > 16384)
        throw invalid();
    const bool bottomUp = storedHeight > 0;
    const int height = bottomUp ? storedHeight : -storedHeight;
    const size_t rowBytes = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
    if (pixelOffset < kHeadersSize || pixelOffset > bytes.size() ||
        (bytes.size() - pixelOffset) / rowBytes < static_cast<size_t>(height))
        throw invalid();
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const unsigned char* source = bytes.data() + pixelOffset + rowBytes * static_cast<size_t>(bottomUp ? height - 1 - y : y);
        auto* target = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x, source += 3) target[x] = qRgb(source[2], source[1], source[0]);
    }
    return std::make_unique<BitmapPicture>(std::move(image));
}

// Checks the header when the file is loaded, so a damaged file fails at
// start-up; decodes the pixels once, the first time they are asked for.
class PngPicture : public LoadedPicture {
public:
    explicit PngPicture(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {
        QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes_.data()),
                                                  static_cast<qsizetype>(bytes_.size()));
        QBuffer buffer(&data);
        QImageReader reader(&buffer, "png");
        size_ = reader.size();
        if (!reader.canRead() || !size_.isValid() || size_.isEmpty()) throw invalid();
    }
    int width() const override { return size_.width(); }
    int height() const override { return size_.height(); }
    const QImage& image() override {
        if (image_.isNull()) {
            QImage decoded;
            if (!decoded.loadFromData(bytes_.data(), static_cast<int>(bytes_.size()), "PNG") ||
                decoded.size() != size_)
                throw invalid();
            image_ = decoded.convertToFormat(decoded.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                       : QImage::Format_RGB32);
            bytes_.clear();
            bytes_.shrink_to_fit();
        }
        return image_;
    }

private:
    static Failure invalid() { return Failure("EInvalidGraphic", "PNG image is not valid"); }

    std::vector<unsigned char> bytes_;
    QSize size_;
    QImage image_;
};

std::unique_ptr<LoadedPicture> loadPng(std::vector<unsigned char> bytes) {
    return std::make_unique<PngPicture>(std::move(bytes));
}

}  // namespace

PictureKinds::PictureKinds() {
    add({"bmp", "Bitmaps", loadBitmap});
    add({"png", "Portable Network Graphics", loadPng});
}

void PictureKinds::add(PictureKind kind) { kinds_.push_back(std::move(kind)); }

void PictureKinds::remove(const std::string& extension) {
    std::erase_if(kinds_, [&](const PictureKind& k) { return k.extension == extension; });
}

const PictureKind* PictureKinds::find(const std::string& extension) const {
    const auto it = std::find_if(kinds_.begin(), kinds_.end(),
                                 [&](const PictureKind& k) { return k.extension == extension; });
    return it == kinds_.end() ? nullptr : &*it;
}

std::unique_ptr<LoadedPicture> loadPictureFile(const PictureKinds& kinds, const std::string& path) {
    const size_t dot = path.find_last_of('.');
    std::string extension = dot == std::string::npos ? "" : path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const PictureKind* kind = kinds.find(extension);
    if (!kind) throw Failure("EInvalidGraphic", "Unknown picture file extension (." + extension + ")");
    std::ifstream file(path, std::ios::binary);
    if (!file) throw Failure("EFOpenError", "Cannot open file \"" + path + "\"");
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return kind->load(std::move(bytes));
}
