#include "qt/jpeg_decoder.h"

#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <string>

#include <jpeglib.h>

#include "base/failure.h"

namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf escape;
    char message[JMSG_LENGTH_MAX];
};

void escapeOnError(j_common_ptr info) {
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->escape, 1);
}

void ignoreWarning(j_common_ptr, int) {}

// Owns libjpeg's state, so that it is destroyed on every way out: the end of
// the work, libjpeg's error exit and an exception such as running out of
// memory for the pixels.
class Decompressor {
public:
    Decompressor() {
        info.err = jpeg_std_error(&errors.base);
        errors.base.error_exit = escapeOnError;
        errors.base.emit_message = ignoreWarning;
        errors.message[0] = '\0';
    }
    // Safe also when creating failed half-way: libjpeg then has no memory
    // of its own to free.
    ~Decompressor() { jpeg_destroy_decompress(&info); }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;

    ErrorManager errors;
    jpeg_decompress_struct info{};
};

// Where the rows go: into the result's own bytes, three a pixel, or into the
// caller's memory, a 32-bit word a pixel.
struct RowTarget {
    unsigned char* pixels = nullptr;
    size_t bytesPerLine = 0;
    int width = 0;
    int height = 0;
};

// libjpeg reports errors by jumping back here; nothing with a destructor may
// live in this frame between the setjmp and the jump, so the work is done in
// plain C style on the state the caller owns, and false means libjpeg failed.
bool decode(Decompressor& decompressor, const std::vector<unsigned char>& bytes, bool headerOnly, JpegDepth depth,
            const RowTarget& into, DecodedJpeg& out) {
    jpeg_decompress_struct& info = decompressor.info;
    if (setjmp(decompressor.errors.escape)) return false;
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    out.multiScan = jpeg_has_multiple_scans(&info);
    // libjpeg-turbo writes 32-bit pixels itself, padding byte 0xff included,
    // so the picture needs no second pass to reach the screen's format.
    const bool words = into.pixels != nullptr;
    const J_COLOR_SPACE native32 = std::endian::native == std::endian::little ? JCS_EXT_BGRX : JCS_EXT_XRGB;
    info.out_color_space = words && depth != JpegDepth::Mapped236 ? native32 : JCS_RGB;
    if (depth == JpegDepth::Mapped236) {
        info.quantize_colors = TRUE;
        info.desired_number_of_colors = 236;
    }
    jpeg_calc_output_dimensions(&info);
    out.width = static_cast<int>(info.output_width);
    out.height = static_cast<int>(info.output_height);
    if (headerOnly) return true;
    if (words && (out.width != into.width || out.height != into.height)) {
        std::snprintf(decompressor.errors.message, sizeof decompressor.errors.message,
                      "JPEG image is %d x %d pixels, not %d x %d", out.width, out.height, into.width, into.height);
        return false;
    }
    jpeg_start_decompress(&info);
    const size_t rowBytes = words ? into.bytesPerLine : static_cast<size_t>(out.width) * 3;
    if (!words) out.rgb.resize(rowBytes * static_cast<size_t>(out.height));
    unsigned char* const firstRow = words ? into.pixels : out.rgb.data();
    JSAMPARRAY indexRow = nullptr;
    if (depth == JpegDepth::Mapped236)
        indexRow = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, info.output_width, 1);
    while (info.output_scanline < info.output_height) {
        unsigned char* target = firstRow + rowBytes * info.output_scanline;
        if (!indexRow) {
            JSAMPROW row = target;
            jpeg_read_scanlines(&info, &row, 1);
            continue;
        }
        jpeg_read_scanlines(&info, indexRow, 1);
        for (JDIMENSION x = 0; x < info.output_width; ++x) {
            const int colour = indexRow[0][x];
            if (words) {
                const uint32_t word = 0xff000000u | uint32_t(info.colormap[0][colour]) << 16 |
                                      uint32_t(info.colormap[1][colour]) << 8 | info.colormap[2][colour];
                std::memcpy(target + x * 4, &word, 4);
                continue;
            }
            for (int c = 0; c < 3; ++c) target[x * 3 + c] = info.colormap[c][colour];
        }
    }
    jpeg_finish_decompress(&info);
    return true;
}

DecodedJpeg run(const std::vector<unsigned char>& bytes, bool headerOnly, JpegDepth depth, const RowTarget& into) {
    DecodedJpeg out;
    Decompressor decompressor;
    if (!decode(decompressor, bytes, headerOnly, depth, into, out))
        throw Failure("EInvalidGraphic", std::string(decompressor.errors.message));
    return out;
}

}  // namespace

JpegHeader readJpegHeader(const std::vector<unsigned char>& fileBytes) {
    const DecodedJpeg header = run(fileBytes, true, JpegDepth::Rgb24, {});
    return {header.width, header.height, header.multiScan};
}

DecodedJpeg decodeJpeg(const std::vector<unsigned char>& fileBytes, JpegDepth depth) {
    return run(fileBytes, false, depth, {});
}

void decodeJpegInto(const std::vector<unsigned char>& fileBytes, JpegDepth depth, unsigned char* pixels,
                    size_t bytesPerLine, int width, int height) {
    run(fileBytes, false, depth, {pixels, bytesPerLine, width, height});
}
