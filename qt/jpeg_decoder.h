#pragma once

#include <cstddef>
#include <vector>

// Decoding of the JPEG pictures through libjpeg.
struct JpegHeader {
    int width = 0;
    int height = 0;
    bool multiScan = false;  // progressive: several scans
};

struct DecodedJpeg {
    int width = 0;
    int height = 0;
    bool multiScan = false;
    std::vector<unsigned char> rgb;  // width * height * 3 bytes, top row first
};

enum class JpegDepth {
    Rgb24,      // full colour
    Mapped236,  // for displays of 256 colours or fewer: at most 236 colours
};

// Reads only the header. Throws Failure on damaged data.
JpegHeader readJpegHeader(const std::vector<unsigned char>& fileBytes);

// Decodes the whole picture at full size. Throws Failure on damaged data.
DecodedJpeg decodeJpeg(const std::vector<unsigned char>& fileBytes, JpegDepth depth = JpegDepth::Rgb24);

// Decodes the whole picture, which must be `width` x `height`, into rows of
// `bytesPerLine` bytes at `pixels`, one 32-bit word a pixel, 0xffRRGGBB in
// the machine's byte order. Throws Failure on damaged data or another size.
void decodeJpegInto(const std::vector<unsigned char>& fileBytes, JpegDepth depth, unsigned char* pixels,
                    size_t bytesPerLine, int width, int height);
