/*
 * Writes finished pictures to disk as BMP, JPEG or PNG. The BMP is assembled byte by byte in
 * memory and saved in one write, JPEG rows are streamed through libjpeg, and PNG is left to Qt.
 * BMP and JPEG first convert the picture to three bytes per pixel, which drops any alpha. Each
 * writer replaces an existing file and throws std::runtime_error when it sees the write fail.
 */
#include "image_files.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace art {
namespace {

void put16(std::vector<unsigned char>& out, std::uint16_t v)
{
    out.push_back(v & 0xff);
    out.push_back(v >> 8);
}

void put32(std::vector<unsigned char>& out, std::uint32_t v)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back((v >> shift) & 0xff);
}

void writeAll(const QString& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream file(path.toStdString(), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Catches a failed open as well, because writing to a stream that did not open leaves it in
    // the failed state.
    if (!file)
        throw std::runtime_error("cannot write " + path.toStdString());
}

}  // namespace

void writeBmp(const QString& path, const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    const std::uint32_t width = rgb.width();
    const std::uint32_t height = rgb.height();
    // Each row is padded to a multiple of four bytes: a width of 85 needs 255 bytes of pixels, and
    // 255 + 3 with its two low bits cleared gives 256.
    const std::uint32_t rowBytes = (width * 3 + 3) & ~3u;
    const std::uint32_t pixelBytes = rowBytes * height;
    constexpr std::uint32_t headerBytes = 14 + 40;
    constexpr std::uint32_t pixelsPerMetre = 3780;  // 96 dots per inch

    std::vector<unsigned char> out;
    out.reserve(headerBytes + pixelBytes);
    out.push_back('B');
    out.push_back('M');
    put32(out, headerBytes + pixelBytes);
    put32(out, 0);
    put32(out, headerBytes);

    put32(out, 40);
    put32(out, width);
    put32(out, height);
    put16(out, 1);
    put16(out, 24);
    put32(out, 0);
    put32(out, pixelBytes);
    put32(out, pixelsPerMetre);
    put32(out, pixelsPerMetre);
    put32(out, 0);
    put32(out, 0);

    // A positive height in the header means that the bottom row comes first, so the two must
    // change together.
    for (int y = rgb.height() - 1; y >= 0; --y) {
        const uchar* line = rgb.constScanLine(y);
        for (std::uint32_t x = 0; x < width; ++x) {
            // Qt's RGB888 stores red first, while BMP wants blue first.
            out.push_back(line[x * 3 + 2]);
            out.push_back(line[x * 3 + 1]);
            out.push_back(line[x * 3]);
        }
        out.resize(out.size() + (rowBytes - width * 3), 0);
    }
    writeAll(path, out);
}

void writeJpeg(const QString& path, const QImage& image, int quality)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    FILE* file = std::fopen(path.toLocal8Bit().constData(), "wb");
    if (!file)
        throw std::runtime_error("cannot write " + path.toStdString());

    jpeg_compress_struct info {};
    jpeg_error_mgr errors {};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);

    info.image_width = rgb.width();
    info.image_height = rgb.height();
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    // jpeg_set_defaults halves the chroma in both directions, so these factors have to be set
    // after it.
    for (int c = 0; c < 3; ++c) {
        info.comp_info[c].h_samp_factor = 1;
        info.comp_info[c].v_samp_factor = 1;
    }
    info.optimize_coding = TRUE;

    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(static_cast<int>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // Buffered bytes may leave the process only here, so a full disk can show up as late as this
    // call.
    if (std::fclose(file) != 0)
        throw std::runtime_error("cannot write " + path.toStdString());
}

void writePng(const QString& path, const QImage& image)
{
    if (!image.save(path, "PNG"))
        throw std::runtime_error("cannot write " + path.toStdString());
}

}  // namespace art
