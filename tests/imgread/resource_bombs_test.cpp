// The picture readers refuse pictures whose announced size their bytes cannot hold
// before they allocate anything of that size: every allocation of this test program
// goes through the counting operator new below.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

#include "components/imgread/bmp_reader.h"
#include "components/imgread/pcx_reader.h"
#include "fixtures/resource_bombs.h"

namespace {

std::atomic<std::size_t> g_largestAllocation{0};

void* Allocate(std::size_t bytes) {
    std::size_t seen = g_largestAllocation.load();
    while (bytes > seen && !g_largestAllocation.compare_exchange_weak(seen, bytes)) {
    }
    if (void* p = std::malloc(bytes ? bytes : 1)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t bytes) { return Allocate(bytes); }
void* operator new[](std::size_t bytes) { return Allocate(bytes); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

TEST(ResourceBombTest, ReadersRefuseThemWithoutRoomForTheAnnouncedPicture) {
    struct Case {
        const char* name;
        bombs::Bytes file;
        bool bmp;
    };
    const Case cases[] = {
        {"the 1080-byte RLE8 BMP of 32767 x 2048", bombs::EndOfBitmapRle8Bmp(), true},
        {"the same within the pixel ceiling", bombs::EndOfBitmapRle8Bmp(4096, 4096), true},
        {"the 130-byte 24-bit PCX of 32767 x 2048", bombs::OneRunPcx24(), false},
        {"the same within the pixel ceiling", bombs::OneRunPcx24(4096, 4096), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_largestAllocation = 0;
        EXPECT_FALSE(c.bmp ? imgread::BmpFileToDib(c.file) : imgread::PcxFileToDib(c.file));
        EXPECT_LT(g_largestAllocation.load(), std::size_t{1} << 20);
    }
}

TEST(ResourceBombTest, APictureTheBytesHoldIsRead) {
    // 1024 x 1024 of 8-bit runs: one run and a line end per row.
    bombs::Bytes bmp = bombs::EndOfBitmapRle8Bmp(1024, 1024);
    bmp.resize(bmp.size() - 2);
    for (int row = 0; row < 1024; ++row) bmp.insert(bmp.end(), {0xFF, 0x07, 0x00, 0x00});
    bmp.insert(bmp.end(), {0x00, 0x01});
    const std::uint32_t runBytes = 1024 * 4 + 2;
    for (int i = 0; i < 4; ++i) bmp[34 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(runBytes >> (8 * i));
    EXPECT_TRUE(imgread::BmpFileToDib(bmp));
}

}  // namespace
