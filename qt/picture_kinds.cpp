/*
 * Turns picture files into pixels in two stages: the header is checked and gives the size at once,
 * and the pixels are decoded from the kept bytes when image() is first called. The lower-cased
 * file extension selects a PictureKind, whose load function takes the whole file and whose measure
 * function takes its first bytes. For bitmaps and PNGs both functions run the same header check,
 * so a measured size agrees with a loaded one. Refused headers and undecodable pixels are reported
 * by exceptions.
 */
#include "qt/picture_kinds.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <system_error>

#include <QBuffer>
#include <QImageReader>

#include "base/failure.h"
#include "qt/pixel_memory.h"

namespace {

// Starts at the most significant byte, which is stored last: 36 00 00 00 in hexadecimal gives
// 0x36, or 54. Nothing is bounds-checked here, so callers must have made sure that `at + size`
// lies within the bytes; `size` is at most 4.
uint32_t littleEndian(const std::vector<unsigned char>& bytes, size_t at, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = (value << 8) | bytes[at + static_cast<size_t>(i)];
    return value;
}

// The most significant byte comes first, as PNG stores numbers: 00 00 01 00 gives 256. Callers
// check the length beforehand.
uint32_t bigEndian32(const std::vector<unsigned char>& bytes, size_t at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) value = (value << 8) | bytes[at + i];
    return value;
}

constexpr size_t kBitmapHeadersSize = 14 + 40;

// Where the pixel rows lie in the file. The height is kept positive, with the stored sign moved
// into `bottomUp`.
struct BitmapLayout {
    size_t pixelOffset = 0;
    size_t rowBytes = 0;
    int width = 0;
    int height = 0;
    bool bottomUp = true;
};

Failure invalidBitmap() { return Failure("EInvalidGraphic", "Bitmap image is not valid"); }

// An uncompressed 24-bit bitmap, the only kind the game's pictures come in.
// Anything short or different is refused rather than guessed at.
BitmapLayout bitmapLayout(const std::vector<unsigned char>& head, uintmax_t fileSize) {
    // The length is tested first, since the header fields below are read without further checks.
    if (head.size() < kBitmapHeadersSize || head[0] != 'B' || head[1] != 'M') throw invalidBitmap();
    BitmapLayout layout;
    layout.pixelOffset = littleEndian(head, 10, 4);
    const uint32_t infoSize = littleEndian(head, 14, 4);
    layout.width = static_cast<int32_t>(littleEndian(head, 18, 4));
    const auto storedHeight = static_cast<int32_t>(littleEndian(head, 22, 4));
    const uint32_t bitsPerPixel = littleEndian(head, 28, 2);
    const uint32_t compression = littleEndian(head, 30, 4);
    if (infoSize < 40 || bitsPerPixel != 24 || compression != 0) throw invalidBitmap();
    // These limits also keep the arithmetic below from overflowing: a row is at most 49152 bytes,
    // and the stored height can be negated.
    if (layout.width <= 0 || layout.width > 16384 || storedHeight == 0 || storedHeight < -16384 ||
        storedHeight > 16384)
        throw invalidBitmap();
    // A negative stored height marks a bitmap whose top row comes first.
    layout.bottomUp = storedHeight > 0;
    layout.height = layout.bottomUp ? storedHeight : -storedHeight;
    // Rows are padded to a multiple of four bytes: a width of 2 needs 6 bytes and takes 8, a width
    // of 4 needs 12 and takes 12.
    layout.rowBytes = (static_cast<size_t>(layout.width) * 3 + 3) & ~size_t{3};
    // The offset is compared with the file size before the subtraction, which would otherwise wrap
    // around. Dividing counts the whole rows that fit: for 2 x 2 pixels at offset 54, a file of 70
    // bytes holds 16 / 8 = 2 rows and passes, one of 69 holds 1 and is refused.
    if (layout.pixelOffset < kBitmapHeadersSize || layout.pixelOffset > fileSize ||
        (fileSize - layout.pixelOffset) / layout.rowBytes < static_cast<uintmax_t>(layout.height))
        throw invalidBitmap();
    return layout;
}

// The layout is checked when the file is loaded, so that decoding reads only
// within the file's bytes; damaged pixels show as they are.
class BitmapPicture : public LoadedPicture {
public:
    BitmapPicture(std::vector<unsigned char> bytes, const BitmapLayout& layout)
        : LoadedPicture(std::move(bytes), layout.width, layout.height), layout_(layout) {}

private:
    QImage decode(const std::vector<unsigned char>& bytes) const override {
        QImage decoded = newPictureImage(layout_.width, layout_.height, QImage::Format_RGB32);
        if (decoded.isNull()) throw std::bad_alloc();
        for (int y = 0; y < layout_.height; ++y) {
            // Image rows run from the top down, so in a bottom-up file of height 3 the first image
            // row is file row 2.
            const int row = layout_.bottomUp ? layout_.height - 1 - y : y;
            const unsigned char* source = bytes.data() + layout_.pixelOffset + layout_.rowBytes * size_t(row);
            auto* target = reinterpret_cast<QRgb*>(decoded.scanLine(y));
            // The file stores blue, green, red; qRgb takes red first.
            for (int x = 0; x < layout_.width; ++x, source += 3) target[x] = qRgb(source[2], source[1], source[0]);
        }
        return decoded;
    }

    BitmapLayout layout_;
};

std::unique_ptr<LoadedPicture> loadBitmap(std::vector<unsigned char> bytes) {
    // Worked out before the bytes are moved away. decode() relies on this check and does none of
    // its own.
    const BitmapLayout layout = bitmapLayout(bytes, bytes.size());
    return std::make_unique<BitmapPicture>(std::move(bytes), layout);
}

PictureSize measureBitmap(const std::vector<unsigned char>& head, uintmax_t fileSize) {
    const BitmapLayout layout = bitmapLayout(head, fileSize);
    return {layout.width, layout.height};
}

// The signature, then the header chunk, which must come first and holds the
// size.
constexpr size_t kPngHeadSize = 8 + 8 + 8;
// Byte 25: past the signature, the chunk's length and type, and the width, height and bit depth.
// The alpha bit is set in colour types 4 and 6.
constexpr size_t kPngColourTypeAt = 8 + 8 + 9;
constexpr unsigned char kPngAlphaBit = 4;

Failure invalidPng() { return Failure("EInvalidGraphic", "PNG image is not valid"); }

// The file length is ignored, so a PNG cut short after its header still measures; the loss shows
// when it is decoded.
PictureSize measurePng(const std::vector<unsigned char>& head, uintmax_t) {
    static constexpr unsigned char kStart[16] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n',
                                                 0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    if (head.size() < kPngHeadSize || !std::equal(std::begin(kStart), std::end(kStart), head.begin()))
        throw invalidPng();
    const uint32_t width = bigEndian32(head, 16), height = bigEndian32(head, 20);
    if (width == 0 || height == 0 || width > 65535 || height > 65535) throw invalidPng();
    return {static_cast<int>(width), static_cast<int>(height)};
}

// The header is checked when the file is loaded; damaged pixels fail when the
// picture is first drawn.
class PngPicture : public LoadedPicture {
public:
    PngPicture(std::vector<unsigned char> bytes, const PictureSize& size)
        : LoadedPicture(std::move(bytes), size.width, size.height) {}

private:
    // Read into memory of the picture's own, in the format the reader gives
    // an 8-bit colour picture with or without an alpha channel; the alpha is
    // then multiplied in where it lies, and only a picture of another kind
    // is copied into the drawing format.
    QImage decode(const std::vector<unsigned char>& bytes) const override {
        // Wraps the bytes without copying them; they outlive the buffer and the reader, which end
        // with this call.
        QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                                  static_cast<qsizetype>(bytes.size()));
        QBuffer buffer(&data);
        QImageReader reader(&buffer, "png");
        // A file of just the 24 bytes measurePng() needs has no colour type byte, hence the length
        // test.
        const bool alpha = bytes.size() > kPngColourTypeAt && (bytes[kPngColourTypeAt] & kPngAlphaBit);
        QImage image = newPictureImage(width(), height(), alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        if (image.isNull()) throw std::bad_alloc();
        // The reader fills the given memory when size and format suit and otherwise replaces the
        // image, so its size is compared again with the one already reported from the header.
        if (!reader.read(&image) || image.width() != width() || image.height() != height()) throw invalidPng();
        if (image.format() == QImage::Format_ARGB32) {
            for (int y = 0; y < image.height(); ++y) {
                auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
                // Half-transparent white, 0x80ffffff, becomes 0x80808080. The new format name
                // below then fits the pixels without another pass.
                for (int x = 0; x < image.width(); ++x) row[x] = qPremultiply(row[x]);
            }
            image.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
        }
        if (image.format() == QImage::Format_ARGB32_Premultiplied || image.format() == QImage::Format_RGB32)
            return image;
        return std::move(image).convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                        : QImage::Format_RGB32);
    }
};

std::unique_ptr<LoadedPicture> loadPng(std::vector<unsigned char> bytes) {
    const PictureSize size = measurePng(bytes, bytes.size());
    return std::make_unique<PngPicture>(std::move(bytes), size);
}

// In as few reads as the file's size allows; the size is only a hint, so a
// file that grows or shrinks meanwhile is still read to its end.
std::vector<unsigned char> readToEnd(std::ifstream& file, const std::string& path) {
    std::error_code error;
    const auto expected = std::filesystem::file_size(path, error);
    std::vector<unsigned char> bytes;
    // One byte more than expected makes the first read run into the end of the file: 100 bytes are
    // asked for as 101, and the loop stops after one pass. Asking for exactly 100 would leave the
    // stream good and cost a second read.
    size_t chunk = error || expected == 0 ? 64 * 1024 : static_cast<size_t>(expected) + 1;
    while (file) {
        const size_t before = bytes.size();
        bytes.resize(before + chunk);
        file.read(reinterpret_cast<char*>(bytes.data() + before), static_cast<std::streamsize>(chunk));
        bytes.resize(before + static_cast<size_t>(file.gcount()));
        chunk = 64 * 1024;
    }
    return bytes;
}

}  // namespace

const QImage& LoadedPicture::image() {
    if (image_.isNull()) {
        // If decode() throws, the image stays null and the bytes stay in place, which is what
        // allows another attempt. They are released only after success.
        image_ = decode(fileBytes_);
        fileBytes_.clear();
        fileBytes_.shrink_to_fit();
    }
    return image_;
}

PictureKinds::PictureKinds() {
    add({"bmp", loadBitmap, kBitmapHeadersSize, measureBitmap});
    add({"png", loadPng, kPngHeadSize, measurePng});
}

void PictureKinds::add(PictureKind kind) {
    // Removing the old kind first keeps extensions unique. Pointers handed out by find() do not
    // survive a call to add().
    std::erase_if(kinds_, [&](const PictureKind& k) { return k.extension == kind.extension; });
    kinds_.push_back(std::move(kind));
}

const PictureKind* PictureKinds::find(const std::string& extension) const {
    const auto it = std::find_if(kinds_.begin(), kinds_.end(),
                                 [&](const PictureKind& k) { return k.extension == extension; });
    return it == kinds_.end() ? nullptr : &*it;
}

namespace {

const PictureKind& kindOfFile(const PictureKinds& kinds, const std::string& path) {
    const size_t dot = path.find_last_of('.');
    std::string extension = dot == std::string::npos ? "" : path.substr(dot + 1);
    // Taken as unsigned char because tolower() is undefined for negative values, which a plain
    // char may have.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const PictureKind* kind = kinds.find(extension);
    if (!kind) throw Failure("EInvalidGraphic", "Unknown picture file extension (." + extension + ")");
    return *kind;
}

std::ifstream openPictureFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw Failure("EFOpenError", "Cannot open file \"" + path + "\"");
    return file;
}

}  // namespace

std::unique_ptr<LoadedPicture> loadPictureFile(const PictureKinds& kinds, const std::string& path) {
    // Looked up before the file is opened, so an unknown extension is reported even where the file
    // does not exist.
    const PictureKind& kind = kindOfFile(kinds, path);
    std::ifstream file = openPictureFile(path);
    return kind.load(readToEnd(file, path));
}

PictureSize measurePictureFile(const PictureKinds& kinds, const std::string& path) {
    const PictureKind& kind = kindOfFile(kinds, path);
    if (!kind.measure) {
        const auto loaded = loadPictureFile(kinds, path);
        return {loaded->width(), loaded->height()};
    }
    std::ifstream file = openPictureFile(path);
    std::vector<unsigned char> head(kind.headBytes);
    file.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    // A file shorter than `headBytes` leaves a shorter head, which the bitmap and PNG measurers
    // refuse.
    head.resize(static_cast<size_t>(file.gcount()));
    std::error_code error;
    const uintmax_t fileSize = std::filesystem::file_size(path, error);
    // Without a known file size the head's length stands in. A bitmap is then refused, as no row
    // fits behind its 54 header bytes; a PNG is unaffected.
    return kind.measure(head, error ? head.size() : fileSize);
}
