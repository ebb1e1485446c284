/*
 * Gives 32-bit images of 2 MiB or more their own kernel mapping, aligned so that huge pages can
 * back it. Smaller images, other formats and failed mappings fall back to QImage's own memory.
 */
#include "qt/pixel_memory.h"

#include <cstdint>

#include <sys/mman.h>

namespace {

constexpr size_t kHugePage = size_t{2} << 20;

struct Mapping {
    void* start;
    size_t length;
};

// Qt calls this once the last image sharing the pixels is gone; munmap() needs the length, so it
// travels with the address.
void unmap(void* mapping) {
    const auto* owned = static_cast<Mapping*>(mapping);
    munmap(owned->start, owned->length);
    delete owned;
}

}  // namespace

QImage newPictureImage(int width, int height, QImage::Format format) {
    const int bitsPerPixel = QImage::toPixelFormat(format).bitsPerPixel();
    if (width <= 0 || height <= 0 || bitsPerPixel != 32) return QImage(width, height, format);
    const size_t bytesPerLine = static_cast<size_t>(width) * 4;
    const size_t size = bytesPerLine * static_cast<size_t>(height);
    if (size < kHugePage) return QImage(width, height, format);
    // Aligned to a huge page, so that the kernel can back it with them; the
    // slack on either side goes straight back.
    const size_t length = (size + kHugePage - 1) & ~(kHugePage - 1);
    // One huge page extra guarantees an aligned start. A base 1 MiB past a boundary loses 1 MiB in
    // front and 1 MiB behind.
    const size_t reserved = length + kHugePage;
    void* mapped = mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return QImage(width, height, format);
    const auto base = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t aligned = (base + kHugePage - 1) & ~(kHugePage - 1);
    if (aligned > base) munmap(mapped, aligned - base);
    if (base + reserved > aligned + length)
        munmap(reinterpret_cast<void*>(aligned + length), base + reserved - aligned - length);
    auto* start = reinterpret_cast<void*>(aligned);
    // Merely advice: if the kernel declines, the memory works with ordinary pages, so the result
    // is ignored.
    madvise(start, length, MADV_HUGEPAGE);
    auto* owned = new Mapping{start, length};
    QImage image(static_cast<uchar*>(start), width, height, static_cast<qsizetype>(bytesPerLine), format, unmap, owned);
    if (image.isNull()) unmap(owned);
    return image;
}
