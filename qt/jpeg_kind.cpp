#include "qt/jpeg_kind.h"

#include <new>

#include "qt/pixel_memory.h"

namespace {

constexpr const char* kDescription = "JPEG Image File";

// The header is read when the file is loaded, so a damaged file fails at
// start-up; the pixels are decoded once, the first time they are drawn.
class JpegPicture : public LoadedPicture {
public:
    JpegPicture(std::vector<unsigned char> bytes, JpegDepth depth)
        : bytes_(std::move(bytes)), depth_(depth), header_(readJpegHeader(bytes_)) {}
    int width() const override { return header_.width; }
    int height() const override { return header_.height; }
    const QImage& image() override {
        if (image_.isNull()) {
            // Decoded straight into the screen's format: no second pass.
            QImage decoded = newPictureImage(header_.width, header_.height, QImage::Format_RGB32);
            if (decoded.isNull()) throw std::bad_alloc();
            decodeJpegInto(bytes_, depth_, decoded.bits(), static_cast<size_t>(decoded.bytesPerLine()),
                           header_.width, header_.height);
            image_ = std::move(decoded);
            bytes_.clear();
            bytes_.shrink_to_fit();
        }
        return image_;
    }

private:
    std::vector<unsigned char> bytes_;
    JpegDepth depth_;
    JpegHeader header_;
    QImage image_;
};

}  // namespace

void addJpegKind(PictureKinds& kinds, JpegDepth depth) {
    const PictureLoader load = [depth](std::vector<unsigned char> bytes) -> std::unique_ptr<LoadedPicture> {
        return std::make_unique<JpegPicture>(std::move(bytes), depth);
    };
    kinds.add({"jpeg", kDescription, load, 0, nullptr});
    kinds.add({"jpg", kDescription, load, 0, nullptr});
}

void removeJpegKind(PictureKinds& kinds) {
    kinds.remove("jpeg");
    kinds.remove("jpg");
}

JpegDepth jpegDepthForDisplay(int bitsPerPixel) {
    return bitsPerPixel <= 8 ? JpegDepth::Mapped236 : JpegDepth::Rgb24;
}
