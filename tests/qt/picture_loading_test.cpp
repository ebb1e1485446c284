// The pictures are checked at start-up from no more of their files than
// tells their size, and the title screen's are decoded on other threads;
// neither may let a damaged file through or lose a failure.
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/failure.h"
#include "qt/jpeg_kind.h"
#include "qt/picture_kinds.h"
#include "qt/pictures.h"
#include "qt/pixel_memory.h"
#include "tests/support/temp_dir.h"

namespace {

std::string assetBytes(const std::string& name) {
    std::ifstream in(std::string(FLURRYBASH_ASSET_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

PictureKinds allKinds() {
    PictureKinds kinds;
    addJpegKind(kinds, JpegDepth::Rgb24);
    return kinds;
}

std::string failureKindOf(const std::function<void()>& action) {
    std::string kind;
    try {
        action();
    } catch (const std::exception&) {
        reportCurrentException([&](const Failure& failure) { kind = failure.kindName(); });
    }
    return kind;
}

struct MeasureCase {
    const char* what;
    const char* fileName;
    std::function<std::string()> bytes;
    int width;  // 0: the file is refused
    int height;
    const char* failureKind;
};

}  // namespace

// Measuring reads only a file's head, but refuses what loading the whole
// file would refuse for what the head and the file's length show.
TEST(PictureFiles, measuringRefusesWhatLoadingWould) {
    const std::string bitmap = assetBytes("h2.bmp");
    const std::string png = assetBytes("h2@2x.png");
    const MeasureCase cases[] = {
        {"a whole bitmap", "a.bmp", [&] { return bitmap; }, 85, 96, ""},
        {"a bitmap cut short of its last row", "a.bmp", [&] { return bitmap.substr(0, bitmap.size() - 300); }, 0,
         0, "EInvalidGraphic"},
        {"a bitmap cut inside its headers", "a.bmp", [&] { return bitmap.substr(0, 40); }, 0, 0, "EInvalidGraphic"},
        {"a bitmap of 32 bits a pixel", "a.bmp",
         [&] {
             std::string b = bitmap;
             b[28] = 32;
             return b;
         },
         0, 0, "EInvalidGraphic"},
        {"a whole PNG", "a.png", [&] { return png; }, 170, 192, ""},
        {"a PNG whose signature is damaged", "a.png", [&] { return "x" + png.substr(1); }, 0, 0,
         "EInvalidGraphic"},
        {"a PNG without its header chunk", "a.png", [&] { return png.substr(0, 20); }, 0, 0, "EInvalidGraphic"},
        {"a PNG of no width", "a.png",
         [&] {
             std::string b = png;
             for (int i = 16; i < 20; ++i) b[static_cast<size_t>(i)] = 0;
             return b;
         },
         0, 0, "EInvalidGraphic"},
        {"a JPEG, measured by loading it", "a.jpg", [] { return assetBytes("A2.jpg"); }, 641, 451, ""},
        {"an empty file", "a.bmp", [] { return std::string(); }, 0, 0, "EInvalidGraphic"},
    };
    const PictureKinds kinds = allKinds();
    for (const MeasureCase& c : cases) {
        TempDir dir;
        const std::string path = dir.write(c.fileName, c.bytes());
        PictureSize measured;
        EXPECT_EQ(failureKindOf([&] { measured = measurePictureFile(kinds, path); }), c.failureKind) << c.what;
        EXPECT_EQ(failureKindOf([&] { loadPictureFile(kinds, path)->image(); }), c.failureKind)
            << c.what << ": loading disagrees";
        EXPECT_EQ(measured.width, c.width) << c.what;
        EXPECT_EQ(measured.height, c.height) << c.what;
    }
    EXPECT_EQ(failureKindOf([&] { measurePictureFile(kinds, TempDir().file("missing.bmp")); }), "EFOpenError");
}

namespace {

// Loads through the real kinds, but decoding `failing` runs out of memory.
PictureKinds kindsFailingToDecode(const std::string& failing) {
    PictureKinds kinds = allKinds();
    const PictureKind real = *kinds.find(failing);
    kinds.add({failing,
               [](std::vector<unsigned char>) -> std::unique_ptr<LoadedPicture> { throw std::bad_alloc(); },
               real.headBytes, real.measure});
    return kinds;
}

bool samePixels(const QImage& a, const QImage& b) {
    return a.size() == b.size() && a.devicePixelRatio() == b.devicePixelRatio() &&
           a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

// What was made on the other threads is what drawing would have made; a
// failure there is reported at the first draw, once, as a draw's own is.
TEST(PictureStore, preparedPicturesAreTheOnesDrawingMakesAndKeepTheirFailures) {
    const std::vector<PictureStore::Wanted> wanted{
        {Picture::A2, false}, {Picture::A3, false}, {Picture::rc, true}, {Picture::rc, false}};
    for (const qreal ratio : {1.0, 1.5, 2.0}) {
        PictureStore prepared(allKinds(), FLURRYBASH_ASSET_DIR);
        prepared.prepare(wanted, ratio);
        PictureStore drawn(allKinds(), FLURRYBASH_ASSET_DIR);
        for (const PictureStore::Wanted& w : wanted)
            EXPECT_TRUE(samePixels(prepared.image(w.picture, w.seeThrough, ratio),
                                   drawn.image(w.picture, w.seeThrough, ratio)))
                << "picture " << static_cast<int>(w.picture) << " at " << ratio;
    }

    // The sky's picture is a bitmap, its drawings are PNG files.
    for (const auto& [extension, ratio] : {std::pair{"bmp", 1.0}, std::pair{"png", 2.0}}) {
        PictureStore pictures(kindsFailingToDecode(extension), FLURRYBASH_ASSET_DIR);
        pictures.prepare({{Picture::A2, false}, {Picture::A3, false}}, ratio);
        EXPECT_EQ(failureKindOf([&] { pictures.image(Picture::A3, false, ratio); }), "EOutOfMemory") << ratio;
        EXPECT_EQ(failureKindOf([&] { pictures.image(Picture::A3, false, ratio); }), "") << "reported twice";
        EXPECT_TRUE(pictures.image(Picture::A3, false, ratio).isNull());
        EXPECT_FALSE(pictures.image(Picture::A2, false, ratio).isNull()) << "the other picture is lost too";
    }
}

namespace {

// The address space the process has mapped, from the kernel's account.
long mappedKilobytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0) return std::stol(line.substr(7));
    return -1;
}

}  // namespace

// Pictures of every size around the huge page's hold every pixel they are
// asked for, however their memory was found, and give it all back.
TEST(PictureMemory, everyPixelIsThereToWriteAndTheMemoryGoesBack) {
    struct Size {
        int width;
        int height;
    };
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_RGB888}) {
        for (const Size size : {Size{7, 5}, Size{1024, 511}, Size{1024, 512}, Size{1024, 513}, Size{1283, 903},
                                Size{1923, 1353}}) {
            QImage image = newPictureImage(size.width, size.height, format);
            ASSERT_FALSE(image.isNull()) << size.width << "x" << size.height;
            EXPECT_EQ(image.format(), format);
            EXPECT_EQ(image.size(), QSize(size.width, size.height));
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x & 0xff, y & 0xff, 7));
            const int x = size.width - 1, y = size.height - 1;
            EXPECT_EQ(image.pixel(x, y), qRgb(x & 0xff, y & 0xff, 7)) << size.width << "x" << size.height;
            EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 7));
        }
    }
    const long before = mappedKilobytes();
    for (int i = 0; i < 50; ++i) newPictureImage(1923, 1353, QImage::Format_ARGB32).fill(Qt::white);
    EXPECT_LT(mappedKilobytes() - before, 20 * 1024) << "fifty pictures of ten megabytes were not given back";
}
