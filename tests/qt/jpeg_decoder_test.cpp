// libjpeg's state is freed on every way out of a decode, including its own
// error exit and running out of memory for the pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <functional>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "base/failure.h"
#include "qt/jpeg_decoder.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#else
#include <malloc.h>
#endif

namespace {

// An allocation of exactly this many bytes fails, as the picture's pixels
// would on a machine out of memory; 0 lets every allocation through.
size_t failingAllocationSize = 0;

// Every form of operator new and delete that the test, googletest or the
// runtime may call is replaced, plain, array, aligned, sized and no-throw
// alike: a form left out would pair the runtime's own allocation with a free
// here, or the other way round.
void* allocate(size_t size, size_t alignment) {
    if (failingAllocationSize != 0 && size == failingAllocationSize) throw std::bad_alloc();
    const size_t rounded = (std::max<size_t>(size, 1) + alignment - 1) / alignment * alignment;
    if (void* memory = alignment <= alignof(std::max_align_t) ? std::malloc(rounded)
                                                              : std::aligned_alloc(alignment, rounded))
        return memory;
    throw std::bad_alloc();
}

void* allocateOrNull(size_t size, size_t alignment) noexcept {
    try {
        return allocate(size, alignment);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

constexpr size_t kPlain = alignof(std::max_align_t);

}  // namespace

void* operator new(size_t size) { return allocate(size, kPlain); }
void* operator new[](size_t size) { return allocate(size, kPlain); }
void* operator new(size_t size, std::align_val_t alignment) { return allocate(size, size_t(alignment)); }
void* operator new[](size_t size, std::align_val_t alignment) { return allocate(size, size_t(alignment)); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return allocateOrNull(size, kPlain); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return allocateOrNull(size, kPlain); }
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocateOrNull(size, size_t(alignment));
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocateOrNull(size, size_t(alignment));
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, size_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept { std::free(memory); }

namespace {

std::vector<unsigned char> townPicture() {
    std::ifstream in(std::string(FLURRYBASH_ASSET_DIR) + "/A2.jpg", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The scan asks for Huffman tables the file never defines, which libjpeg
// finds only once decompression has started and most of its state exists.
std::vector<unsigned char> withUndefinedHuffmanTables(std::vector<unsigned char> bytes) {
    for (size_t at = 0; at + 6 < bytes.size(); ++at) {
        if (bytes[at] == 0xFF && bytes[at + 1] == 0xDA) {
            bytes[at + 6] = 0x33;  // first component: DC and AC table 3
            break;
        }
    }
    return bytes;
}

// Whether memory given out during `action` is still held once it is over.
bool keepsMemory(const std::function<void()>& action) {
#if defined(__SANITIZE_ADDRESS__)
    action();
    return __lsan_do_recoverable_leak_check() != 0;
#else
    const size_t before = mallinfo2().uordblks;
    action();
    // Freed memory may stay in the allocator's caches, but far less than ten
    // decompressors with their tables.
    return mallinfo2().uordblks > before + 4096;
#endif
}

struct DecodeExitCase {
    const char* what;
    std::function<std::vector<unsigned char>()> bytes;
    bool pixelsOutOfMemory;
    std::string failureKind;
};

TEST(JpegDecoder, freesLibjpegStateOnEveryWayOut) {
    const std::vector<unsigned char> town = townPicture();
    ASSERT_FALSE(town.empty());
    const JpegHeader header = readJpegHeader(town);
    for (const DecodeExitCase& c : std::vector<DecodeExitCase>{
             {"decoded to the end", [&] { return town; }, false, ""},
             {"libjpeg's error exit when the scan starts", [&] { return withUndefinedHuffmanTables(town); }, false,
              "EInvalidGraphic"},
             {"libjpeg's error exit in the header",
              [&] { return std::vector<unsigned char>(town.begin(), town.begin() + 40); }, false, "EInvalidGraphic"},
             {"no memory for the pixels", [&] { return town; }, true, "EOutOfMemory"}}) {
        const std::vector<unsigned char> bytes = c.bytes();
        std::string kind;
        const auto decodeTenTimes = [&] {
            for (int i = 0; i < 10; ++i) {
                failingAllocationSize = c.pixelsOutOfMemory ? size_t(header.width) * header.height * 3 : 0;
                try {
                    decodeJpeg(bytes);
                } catch (const std::exception&) {
                    failingAllocationSize = 0;
                    reportCurrentException([&](const Failure& failure) { kind = failure.kindName(); });
                }
                failingAllocationSize = 0;
            }
        };
        decodeTenTimes();  // the first decodes fill the allocator's caches
        EXPECT_FALSE(keepsMemory(decodeTenTimes)) << c.what;
        EXPECT_EQ(kind, c.failureKind) << c.what;
    }
}

}  // namespace
