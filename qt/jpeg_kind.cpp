#include "qt/jpeg_kind.h"

#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "qt/pixel_memory.h"

namespace {

// The header is read when the file is loaded, which start-up does to learn
// the picture's size, so a damaged header fails there; damaged pixels fail
// when the picture is first drawn.
class JpegPicture : public LoadedPicture {
public:
    JpegPicture(std::vector<unsigned char> bytes, const JpegHeader& header, JpegDepth depth)
        : LoadedPicture(std::move(bytes), header.width, header.height), depth_(depth) {}

private:
    // Decoded straight into the screen's format: no second pass.
    QImage decode(const std::vector<unsigned char>& bytes) const override {
        QImage decoded = newPictureImage(width(), height(), QImage::Format_RGB32);
        if (decoded.isNull()) throw std::bad_alloc();
        decodeJpegInto(bytes, depth_, decoded.bits(), static_cast<size_t>(decoded.bytesPerLine()), width(),
                       height());
        return decoded;
    }

    JpegDepth depth_;
};

}  // namespace

void addJpegKind(PictureKinds& kinds, JpegDepth depth) {
    const PictureLoader load = [depth](std::vector<unsigned char> bytes) -> std::unique_ptr<LoadedPicture> {
        const JpegHeader header = readJpegHeader(bytes);
        return std::make_unique<JpegPicture>(std::move(bytes), header, depth);
    };
    kinds.add({"jpeg", load, 0, nullptr});
    kinds.add({"jpg", load, 0, nullptr});
}

JpegDepth jpegDepthForDisplay(int bitsPerPixel) {
    return bitsPerPixel <= 8 ? JpegDepth::Mapped236 : JpegDepth::Rgb24;
}
