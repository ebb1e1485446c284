// The pictures as the game reads them: file format, size, see-through colour,
// and the promises the game's screens rely on (plain sky under the counters,
// result figures equal to their cards, hands that differ only in skin).

#include "qt/jpeg_decoder.h"

#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Channels are int rather than bytes so that an Rgb can also hold the signed difference of two
// colours, as ThrowingHands needs.
struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// GoogleTest prints a colour through this operator when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Rgb& c)
{
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

const Rgb kWindow {130, 208, 221};
const Rgb kWhite {255, 255, 255};
const Rgb kRed {255, 0, 0};

// A file that cannot be opened gives an empty vector, not an error; loadBmp() and scanJpeg() catch
// that by checking the size before they read anything.
std::vector<unsigned char> readBytes(const std::string& name)
{
    std::ifstream file(std::string(FLURRYBASH_ASSET_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::uint32_t le32(const std::vector<unsigned char>& b, size_t at)
{
    // A byte is promoted to int, so the top one is made unsigned before the shift: from 128 up it
    // would otherwise reach the sign bit. The bytes 36 00 00 00 (hex) give 54. The caller must
    // know that at + 3 lies inside the buffer.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
}

std::uint16_t le16(const std::vector<unsigned char>& b, size_t at)
{
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

// A 24-bit BMP read the way the game reads one; every header field the game
// depends on is checked on the way in.
struct Bmp {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;  // top row first

    // No bounds check: x and y must lie inside the picture. That is why the tests assert the size
    // with ASSERT_EQ, which ends the test, before they look at a pixel.
    Rgb at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    Rgb bottomLeft() const { return at(0, height - 1); }
};

// A file that is too short or cut off is reported here and comes back as a 0 x 0 picture, so the
// caller's size assertion stops the test. A wrong header field is only recorded, and reading goes
// on.
Bmp loadBmp(const std::string& name)
{
    const std::vector<unsigned char> b = readBytes(name);
    Bmp bmp;
    // 14 bytes of file header and 40 of info header; all fields read below lie within them.
    if (b.size() < 54) {
        ADD_FAILURE() << name << ": missing or too short";
        return bmp;
    }
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(le32(b, 14), 40u) << "BITMAPINFOHEADER";
    EXPECT_EQ(le16(b, 26), 1) << "planes";
    EXPECT_EQ(le16(b, 28), 24) << "bits per pixel";
    EXPECT_EQ(le32(b, 30), 0u) << "compression";
    // The height is signed: a negative one would mean rows stored top first. That is reported, and
    // std::abs below keeps the size arithmetic meaningful all the same.
    const auto signedHeight = static_cast<std::int32_t>(le32(b, 22));
    EXPECT_GT(signedHeight, 0) << "rows must be stored bottom row first";
    bmp.width = static_cast<std::int32_t>(le32(b, 18));
    bmp.height = std::abs(signedHeight);
    const size_t offset = le32(b, 10);
    // Each stored row is padded to a multiple of four bytes: 238 pixels take 714 bytes, and (714 +
    // 3) & ~3 makes that 716.
    const size_t rowBytes = (static_cast<size_t>(bmp.width) * 3 + 3) & ~size_t(3);
    // Checked before the loop, since the loop indexes the buffer without further tests.
    if (offset + rowBytes * bmp.height > b.size()) {
        ADD_FAILURE() << name << ": pixel data cut short";
        return Bmp {};
    }
    EXPECT_EQ(le32(b, 2), b.size()) << "file size field";
    for (int y = 0; y < bmp.height; ++y) {
        // The last stored row is the top one: with 151 rows, y = 0 reads stored row 150 and y =
        // 150 reads row 0. Pushing in this order leaves `pixels` top row first.
        const size_t row = offset + rowBytes * (bmp.height - 1 - y);
        for (int x = 0; x < bmp.width; ++x) {
            const size_t p = row + static_cast<size_t>(x) * 3;
            // The file stores blue, green, red, so the order is turned round here.
            bmp.pixels.push_back({b[p + 2], b[p + 1], b[p]});
        }
    }
    return bmp;
}

// The largest difference in one channel, not a sum: (130, 208, 221) and (133, 208, 220) are 3
// apart.
int distance(Rgb a, Rgb b)
{
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

// One picture and what is expected of it. The shown block starts at the top left and may be
// smaller than the file, while bottomLeft belongs to the whole file: H1.bmp is 207 rows high and
// shows 177, so its key pixel lies below the block.
struct BmpCase {
    const char* file;
    int width;
    int height;
    int shownWidth;   // the block the game's element shows
    int shownHeight;
    Rgb bottomLeft;
    bool seeThrough;  // drawn with the bottom-left colour left out
};

void PrintTo(const BmpCase& c, std::ostream* out)
{
    *out << c.file;
}

const BmpCase kBmps[] = {
    {"A1.bmp", 839, 151, 641, 145, kWindow, false},
    {"A3.bmp", 839, 295, 633, 185, kWindow, false},
    {"H1.bmp", 238, 207, 233, 177, {231, 227, 231}, true},
    {"splash.bmp", 129, 152, 129, 152, kWhite, true},
    {"cphand.bmp", 166, 176, 166, 176, kWhite, true},
    {"rchand.bmp", 166, 176, 166, 176, kWhite, true},
    {"h3.bmp", 127, 95, 127, 95, kWhite, true},
    {"rc.bmp", 233, 287, 233, 287, kRed, true},
    {"cp.bmp", 230, 286, 225, 286, kRed, true},
    {"rc2.bmp", 233, 287, 225, 281, kRed, true},
    {"cp2.bmp", 230, 286, 225, 281, kRed, true},
    {"h2.bmp", 85, 96, 85, 96, kRed, true},
};

// The sky strips A1 and A3 leave no colour out, so the corner and edge tests would make no sense
// for them.
std::vector<BmpCase> sprites()
{
    std::vector<BmpCase> out;
    std::copy_if(std::begin(kBmps), std::end(kBmps), std::back_inserter(out), [](const BmpCase& c) { return c.seeThrough; });
    return out;
}

// A parameterised test's name may hold only letters, digits and underscores, so the extension
// goes: A1.bmp becomes A1. The names must also differ within a suite, so no two files in the list
// may share a stem.
std::string caseName(const testing::TestParamInfo<BmpCase>& info)
{
    std::string name = info.param.file;
    return name.substr(0, name.find('.'));
}

class EveryBmp : public testing::TestWithParam<BmpCase> {};
class EverySprite : public testing::TestWithParam<BmpCase> {};

TEST_P(EveryBmp, isAnUncompressedBottomUpBmpOfItsExactSizeAndKeyColour)
{
    const BmpCase& c = GetParam();
    const Bmp bmp = loadBmp(c.file);
    ASSERT_EQ(bmp.width, c.width);
    ASSERT_EQ(bmp.height, c.height);
    EXPECT_EQ(bmp.bottomLeft(), c.bottomLeft);
}

INSTANTIATE_TEST_SUITE_P(Pictures, EveryBmp, testing::ValuesIn(kBmps), caseName);

TEST_P(EverySprite, showsAFigureFramedBySeeThroughCorners)
{
    const BmpCase& c = GetParam();
    const Bmp bmp = loadBmp(c.file);
    ASSERT_EQ(bmp.width, c.width);
    ASSERT_EQ(bmp.height, c.height);
    // The key is taken from the file's own corner; EveryBmp is the test that compares it with the
    // expected colour.
    const Rgb key = bmp.bottomLeft();
    for (const auto& [x, y] : {std::pair {0, 0}, std::pair {c.shownWidth - 1, 0}, std::pair {0, c.shownHeight - 1},
                               std::pair {c.shownWidth - 1, c.shownHeight - 1}})
        EXPECT_EQ(bmp.at(x, y), key) << "corner " << x << "," << y;
    int drawn = 0;
    for (int y = 0; y < c.shownHeight; ++y)
        for (int x = 0; x < c.shownWidth; ++x)
            drawn += bmp.at(x, y) != key;
    // A share of the shown block, not of the file: h3.bmp shows 127 x 95 = 12065 pixels, so more
    // than 2413 of them must differ from the key.
    const double share = double(drawn) / (c.shownWidth * c.shownHeight);
    EXPECT_GT(share, 0.2) << "hardly anything of the sprite shows";
}

// Nothing blends with a left-out pixel on screen, so an edge softened towards
// the key colour would show as a halo of it (pink round a red-keyed figure).
TEST_P(EverySprite, edgesAreNotTingedWithTheKeyColour)
{
    const BmpCase& c = GetParam();
    const Bmp bmp = loadBmp(c.file);
    ASSERT_EQ(bmp.width, c.width);
    ASSERT_EQ(bmp.height, c.height);
    const Rgb key = bmp.bottomLeft();
    for (int y = 0; y < c.shownHeight; ++y)
        for (int x = 0; x < c.shownWidth; ++x) {
            const Rgb p = bmp.at(x, y);
            if (p == key)
                continue;
            // Neighbours are looked up in the whole file, not just the shown block, so a pixel in
            // the last shown column still counts as an edge when the key begins right after it.
            // The position tests come first in each pair and keep at() inside the picture.
            const bool edge = (x > 0 && bmp.at(x - 1, y) == key) || (x + 1 < c.width && bmp.at(x + 1, y) == key)
                              || (y > 0 && bmp.at(x, y - 1) == key) || (y + 1 < c.height && bmp.at(x, y + 1) == key);
            if (edge) {
                // Beside a red key of (255, 0, 0), a pixel of (255, 20, 20) is only 20 away and
                // fails.
                ASSERT_GE(distance(p, key), 24) << "halo pixel " << p << " at " << x << "," << y;
            }
        }
}

INSTANTIATE_TEST_SUITE_P(Pictures, EverySprite, testing::ValuesIn(sprites()), caseName);

// The drawing of a picture for screens of `scale` device pixels per window
// pixel, as the game reads it.
QImage drawing(const BmpCase& c, int scale)
{
    const std::string name = c.file;
    const std::string file = name.substr(0, name.find('.')) + "@" + std::to_string(scale) + "x.png";
    return QImage(QString::fromStdString(std::string(FLURRYBASH_ASSET_DIR) + "/" + file));
}

class EveryDrawing : public testing::TestWithParam<BmpCase> {};

TEST_P(EveryDrawing, isThePictureAtTwiceAndThreeTimesItsSizeAndAsOpaqueAsIt)
{
    const BmpCase& c = GetParam();
    for (int scale : {2, 3}) {
        const QImage image = drawing(c, scale);
        ASSERT_FALSE(image.isNull()) << c.file << " at " << scale << "x";
        EXPECT_EQ(image.width(), c.width * scale);
        EXPECT_EQ(image.height(), c.height * scale);
        // This holds both ways: a sprite's drawing must carry an alpha channel, and a sky strip's
        // must not.
        EXPECT_EQ(image.hasAlphaChannel(), c.seeThrough) << c.file << " at " << scale << "x";
    }
}

// Where the 1x sprite leaves a pixel out, the drawing is mostly see-through
// over that pixel's block, and where the 1x sprite draws one, mostly opaque:
// the 1x sprite keeps the pixels the drawing covers at least half, so only
// the soft edge may differ, and never by much.
TEST_P(EveryDrawing, isSeeThroughWhereThePictureIsLeftOut)
{
    const BmpCase& c = GetParam();
    if (!c.seeThrough)
        return;
    const Bmp bmp = loadBmp(c.file);
    ASSERT_EQ(bmp.width, c.width);
    const Rgb key = bmp.bottomLeft();
    for (int scale : {2, 3}) {
        const QImage image = drawing(c, scale).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(image.width(), c.width * scale);
        int leftOut = 0, clearOverLeftOut = 0, drawn = 0, solidOverDrawn = 0;
        for (int y = 0; y < c.shownHeight; ++y)
            for (int x = 0; x < c.shownWidth; ++x) {
                int alpha = 0;
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx)
                        alpha += qAlpha(image.pixel(x * scale + dx, y * scale + dy));
                // The mean opacity of the block of scale x scale device pixels that covers one 1x
                // pixel. At 2x, three solid pixels out of four give 765 / 4 = 191, just allowed
                // over a left-out pixel; one solid out of four gives 63, too little over a drawn
                // one.
                alpha /= scale * scale;
                if (bmp.at(x, y) == key) {
                    ++leftOut;
                    clearOverLeftOut += alpha == 0;
                    ASSERT_LT(alpha, 192) << c.file << " at " << scale << "x, pixel " << x << "," << y;
                } else {
                    ++drawn;
                    solidOverDrawn += alpha == 255;
                    ASSERT_GT(alpha, 64) << c.file << " at " << scale << "x, pixel " << x << "," << y;
                }
            }
        // Beyond the limits for single pixels, more than eight tenths of each kind must be wholly
        // clear or wholly solid. The comparison is strict, so a sprite with no left-out or no
        // drawn pixels fails as well, 0 not being greater than 0.
        EXPECT_GT(clearOverLeftOut, leftOut * 8 / 10) << c.file << " at " << scale << "x";
        EXPECT_GT(solidOverDrawn, drawn * 8 / 10) << c.file << " at " << scale << "x";
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, EveryDrawing, testing::ValuesIn(kBmps), caseName);

// The counters are written in big white figures right of the icons, so
// everywhere else the strip must be plain sky.
TEST(HudStrip, isPlainSkyOutsideItsTwoIcons)
{
    const Bmp hud = loadBmp("A1.bmp");
    ASSERT_EQ(hud.width, 839);
    ASSERT_EQ(hud.height, 151);
    // Both boxes include their border pixels. Sky colour inside them is allowed, and only what
    // differs from it is counted.
    auto inIcon = [](int x, int y) {
        return (x >= 43 && x <= 82 && y >= 56 && y <= 93) || (x >= 206 && x <= 288 && y >= 21 && y <= 126);
    };
    int iconPixels = 0;
    // Only the shown 641 x 145 block is checked; the rest of the 839 x 151 file may hold anything.
    for (int y = 0; y < 145; ++y)
        for (int x = 0; x < 641; ++x) {
            if (inIcon(x, y))
                iconPixels += hud.at(x, y) != kWindow;
            else
                ASSERT_EQ(hud.at(x, y), kWindow) << "at " << x << "," << y;
        }
    // The first box has just 40 x 38 = 1520 pixels, so the total cannot pass 2000 without the
    // second icon.
    EXPECT_GT(iconPixels, 2000) << "the icons are missing";
}

TEST(SkyStrip, showsOnlyTheWindowColour)
{
    const Bmp sky = loadBmp("A3.bmp");
    ASSERT_EQ(sky.width, 839);
    ASSERT_EQ(sky.height, 295);
    for (int y = 0; y < 185; ++y)
        for (int x = 0; x < 633; ++x)
            ASSERT_EQ(sky.at(x, y), kWindow) << "at " << x << "," << y;
}

// A card and the picture that should hold its figure alone; both must have the same size, since
// they are compared pixel by pixel at the same place.
struct CutoutCase {
    const char* card;
    const char* cutout;
};

void PrintTo(const CutoutCase& c, std::ostream* out)
{
    *out << c.cutout;
}

class ResultFigure : public testing::TestWithParam<CutoutCase> {};

TEST_P(ResultFigure, isTheCardsFigureAloneOnRed)
{
    const Bmp card = loadBmp(GetParam().card);
    const Bmp cutout = loadBmp(GetParam().cutout);
    ASSERT_EQ(cutout.width, card.width);
    ASSERT_EQ(cutout.height, card.height);
    // The first pass goes from cutout to card: whatever is not red must match the card exactly at
    // the same spot, so a shifted or redrawn figure fails. Card pixels missing from the cutout are
    // not reported one by one; the count below only demands a sixth of the area, 11145 pixels for
    // a 233 x 287 card.
    int figure = 0;
    for (int y = 0; y < card.height; ++y)
        for (int x = 0; x < card.width; ++x) {
            const Rgb p = cutout.at(x, y);
            if (p == kRed)
                continue;
            ++figure;
            ASSERT_EQ(p, card.at(x, y)) << "figure pixel at " << x << "," << y;
        }
    EXPECT_GT(figure, card.width * card.height / 6) << "the figure is missing";

    // The card's frame and the white margin inside it are gone.
    constexpr int margin = 12;
    // Counts what the card itself has in the border. Without it the second pass would prove
    // nothing for a card whose border was already red.
    int frame = 0;
    for (int y = 0; y < card.height; ++y)
        for (int x = 0; x < card.width; ++x) {
            // For a card 233 wide, columns 0 to 11 and 221 to 232 are near the edge, and rows
            // likewise.
            const bool nearEdge = x < margin || y < margin || x >= card.width - margin || y >= card.height - margin;
            if (!nearEdge)
                continue;
            frame += card.at(x, y) != kRed;
            ASSERT_EQ(cutout.at(x, y), kRed) << "card left at " << x << "," << y;
        }
    EXPECT_GT(frame, 5000) << "the card itself has no frame";
}

INSTANTIATE_TEST_SUITE_P(Kids, ResultFigure,
                         testing::Values(CutoutCase {"rc.bmp", "rc2.bmp"}, CutoutCase {"cp.bmp", "cp2.bmp"}),
                         [](const auto& info) { return std::string(info.param.card).substr(0, 2); });

// rchand is cphand with pink skin instead of tan. Pink is the paler and cooler
// tone, so every changed pixel, skin or an outline over skin, gets lighter with
// its blue rising most (give or take rounding); a changed sleeve, snowball or
// background would not. And a changed pixel was warm skin or a dark outline.
TEST(ThrowingHands, differOnlyWhereTheSkinIs)
{
    const Bmp tan = loadBmp("cphand.bmp");
    const Bmp pink = loadBmp("rchand.bmp");
    ASSERT_EQ(tan.width, pink.width);
    ASSERT_EQ(tan.height, pink.height);
    constexpr int rounding = 2;
    int changed = 0;
    for (int y = 0; y < tan.height; ++y)
        for (int x = 0; x < tan.width; ++x) {
            const Rgb a = tan.at(x, y), b = pink.at(x, y);
            if (a == b)
                continue;
            ++changed;
            // Pink minus tan, channel by channel; a negative value means that the pixel got
            // darker.
            const Rgb d {b.r - a.r, b.g - a.g, b.b - a.b};
            ASSERT_TRUE(d.r >= 0 && d.g >= 0 && d.b >= 0) << a << " -> " << b << " at " << x << "," << y;
            // With a rounding of 2, a change of (10, 5, 8) passes because 8 + 2 reaches 10, while
            // (11, 5, 8) fails.
            ASSERT_TRUE(d.b + rounding >= d.r && d.b + rounding >= d.g)
                << "not a change of skin tone: " << a << " -> " << b << " at " << x << "," << y;
            // Judged on the tan picture, the state before the change: red must be strictly the
            // largest channel, so a grey or white pixel is not warm.
            const bool warm = a.r > a.g && a.r > a.b;
            const bool dark = std::max({a.r, a.g, a.b}) < 100;
            ASSERT_TRUE(warm || dark) << "not skin: " << a << " at " << x << "," << y;
        }
    EXPECT_GT(changed, 2000) << "the two hands should not look alike";
}

// The JPEG segments up to the first scan, as libjpeg would meet them.
struct JpegMarkers {
    bool jfifFirst = false;
    std::vector<int> frames;  // SOFn marker codes
    int precision = 0, width = 0, height = 0;
    std::vector<int> componentIds;
};

// Walks the segments from marker to marker. Data that does not begin with the start-of-image
// marker gives the empty result, and a broken chain ends the walk with what was found so far; the
// tests notice either by the missing frame or wrong size.
JpegMarkers scanJpeg(const std::vector<unsigned char>& b)
{
    JpegMarkers m;
    if (b.size() < 4 || b[0] != 0xff || b[1] != 0xd8)
        return m;
    size_t at = 2;
    bool first = true;
    while (at + 4 <= b.size() && b[at] == 0xff) {
        const int code = b[at + 1];
        // The length is big-endian and counts its own two bytes but not the two of the marker. A
        // segment at offset 2 with length 16 has its body at 6 and the next marker at 2 + 2 + 16 =
        // 20.
        const size_t length = b[at + 2] << 8 | b[at + 3];
        if (at + 2 + length > b.size())
            break;
        const unsigned char* body = b.data() + at + 4;
        // Five bytes are compared, the closing zero of the identifier included, hence the explicit
        // length on both strings.
        if (first && code == 0xe0 && length >= 16 && std::string(reinterpret_cast<const char*>(body), 5) == std::string("JFIF", 5))
            m.jfifFirst = true;
        first = false;
        // C4, C8 and CC lie in the range of the frame markers but do not start a frame: they are
        // the Huffman tables, a reserved code and the arithmetic coding conditions.
        if (code >= 0xc0 && code <= 0xcf && code != 0xc4 && code != 0xc8 && code != 0xcc) {
            m.frames.push_back(code);
            // The frame header holds the precision, then the height before the width, then the
            // number of components with three bytes for each, of which the first is the
            // identifier.
            m.precision = body[0];
            m.height = body[1] << 8 | body[2];
            m.width = body[3] << 8 | body[4];
            for (int i = 0; i < body[5]; ++i)
                m.componentIds.push_back(body[6 + i * 3]);
        }
        // After the scan header comes compressed data, which has no segment lengths to follow.
        if (code == 0xda)
            break;
        at += 2 + length;
    }
    return m;
}

TEST(TownPicture, isABaselineJfifInYCbCr)
{
    const JpegMarkers m = scanJpeg(readBytes("A2.jpg"));
    EXPECT_TRUE(m.jfifFirst) << "JFIF APP0 must follow the start of image";
    // Comparing the whole list also rules out a second frame.
    EXPECT_EQ(m.frames, std::vector<int> {0xc0}) << "one baseline frame, not progressive";
    EXPECT_EQ(m.precision, 8);
    EXPECT_EQ(m.width, 641);
    EXPECT_EQ(m.height, 451);
    EXPECT_EQ(m.componentIds, (std::vector<int> {1, 2, 3})) << "Y, Cb, Cr";
}

TEST(TownPicture, decodesInOneScanAndJoinsTheSkyAbove)
{
    // The 2x and 3x pictures must meet the same conditions as the plain one, with sizes and seam
    // height scaled along.
    for (const auto& [file, scale] : {std::pair {"A2.jpg", 1}, std::pair {"A2@2x.jpg", 2}, std::pair {"A2@3x.jpg", 3}}) {
        const JpegMarkers m = scanJpeg(readBytes(file));
        EXPECT_EQ(m.frames, std::vector<int> {0xc0}) << file << ": one baseline frame, not progressive";
        const DecodedJpeg town = decodeJpeg(readBytes(file));
        ASSERT_EQ(town.width, 641 * scale) << file;
        ASSERT_EQ(town.height, 451 * scale) << file;
        EXPECT_FALSE(town.multiScan);
        ASSERT_EQ(town.rgb.size(), size_t(town.width) * town.height * 3);
        // The top three window pixels, so 9 rows at 3x, must match the sky strip that ends above
        // them. JPEG does not keep colours exactly, hence a tolerance of 3 per channel instead of
        // equality.
        for (int y = 0; y < 3 * scale; ++y)
            for (int x = 0; x < town.width; ++x) {
                const unsigned char* p = &town.rgb[(size_t(y) * town.width + x) * 3];
                ASSERT_LE(distance({p[0], p[1], p[2]}, kWindow), 3) << file << ": sky seam at " << x << "," << y;
            }
    }
}

}  // namespace
