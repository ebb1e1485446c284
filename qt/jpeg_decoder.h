#pragma once

#include <vector>

// Decoding of the JPEG pictures through libjpeg.
struct JpegHeader {
    int width = 0;
    int height = 0;
    bool multiScan = false;  // progressive: several scans
};

// How the decoded pixels are laid out, top row first, rows without padding.
enum class JpegLayout {
    Rgb888,    // three bytes a pixel: red, green, blue
    Native32,  // one 32-bit word a pixel, 0xffRRGGBB in the machine's byte order
};

struct DecodedJpeg {
    int width = 0;
    int height = 0;
    bool multiScan = false;
    std::vector<unsigned char> rgb;  // the pixels, in the layout asked for
};

enum class JpegDepth {
    Rgb24,      // full colour
    Mapped236,  // for displays of 256 colours or fewer: at most 236 colours
};

// Reads only the header. Throws Failure on damaged data.
JpegHeader readJpegHeader(const std::vector<unsigned char>& fileBytes);

// Decodes the whole picture at full size. Throws Failure on damaged data.
DecodedJpeg decodeJpeg(const std::vector<unsigned char>& fileBytes, JpegDepth depth = JpegDepth::Rgb24,
                       JpegLayout layout = JpegLayout::Rgb888);
