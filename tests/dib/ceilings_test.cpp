// The picture ceilings: a DIB whose header announces more than the ceilings, or an
// image its bytes cannot hold, is refused from its header alone, and no device
// bitmap of its announced size is ever asked for.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/gdi.h"
#include "platform/testing.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds bare DIB headers byte by byte, low byte first, and checks the platform's size limits
// against them. The first test gives DibWithinCeilings a header and a claimed total length, so
// large pictures are judged without making their pixels. The second passes short packed DIBs to
// CreateDIBitmap and reads the record of the largest request, which must be reset just before the
// calls it is to measure.
void Put(Bytes& b, std::size_t at, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Filled by position in the case table, so the order of the fields matters: {4096, 4096, 24} is
// width, height and bits. What is left out gives an uncompressed 1-bit picture.
struct Header {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t bitCount = 1;
    std::uint32_t compression = platform::BI_RGB;
    std::uint32_t imageSize = 0;
    std::uint16_t bitCountOverride = 0;
};

// A 40-byte Windows header alone.
Bytes InfoHeader(const Header& h) {
    Bytes b(40, 0);
    Put(b, 0, 40, 4);
    Put(b, 4, static_cast<std::uint32_t>(h.width), 4);
    Put(b, 8, static_cast<std::uint32_t>(h.height), 4);
    Put(b, 12, 1, 2);
    Put(b, 14, h.bitCount, 2);
    Put(b, 16, h.compression, 4);
    Put(b, 20, h.imageSize, 4);
    return b;
}

// A 12-byte OS/2 core header alone.
Bytes CoreHeader(std::int16_t width, std::int16_t height, std::uint16_t bitCount) {
    Bytes b(12, 0);
    Put(b, 0, 12, 4);
    Put(b, 4, static_cast<std::uint16_t>(width), 2);
    Put(b, 6, static_cast<std::uint16_t>(height), 2);
    Put(b, 8, 1, 2);
    Put(b, 10, bitCount, 2);
    return b;
}

// Where the pixels of a 1-bit Windows picture begin: the 40-byte header and two palette entries of
// 4 bytes, 48 in all.
constexpr std::uint64_t kTwoColours = 40 + 8;

TEST(CeilingsTest, AreKeptFromTheHeaderAndTheBytesThatFollowIt) {
    struct Case {
        const char* name;
        Bytes header;
        std::uint64_t totalBytes;
        bool within;
    };
    // Rows are padded to 4 bytes: 1000 pixels at 1 bit fill 125 bytes and take 128, and only the
    // last row may lack its padding, hence 128 * 999 + 125. The pixel ceiling is met by 4096 x
    // 4096 and passed by one row more. Run-length data needs a byte for each 2048 pixels,
    // 16,777,216 / 2048 = 8192 at that size, and a smaller non-zero image size in the header
    // counts instead.
    const Case cases[] = {
        {"the 174-byte slide: 32767 x 2048 at 1 bit in 8 bytes", InfoHeader({32767, 2048}), kTwoColours + 8, false},
        {"4096 x 4096 at 1 bit with every row", InfoHeader({4096, 4096}), kTwoColours + 512 * 4096, true},
        {"one pixel row more than the pixel ceiling", InfoHeader({4096, 4097}), kTwoColours + 512 * 4097, false},
        {"wider than 16-bit coordinates", InfoHeader({32768, 1}), kTwoColours + 4096, false},
        {"top-down rows count as rows", InfoHeader({4096, -4097}), kTwoColours + 512 * 4097, false},
        {"a 1000-row picture without its last row", InfoHeader({1000, 1000}), kTwoColours + 128 * 999, false},
        {"the last row without its padding", InfoHeader({1000, 1000}), kTwoColours + 128 * 999 + 125, true},
        {"24 bits at the pixel ceiling", InfoHeader({4096, 4096, 24}), 40 + 4096ull * 3 * 4096, true},
        {"more data than the byte ceiling", InfoHeader({4096, 4096, 24}), platform::kMaxPictureBytes + 1, false},
        {"run-length data that ends the bitmap at once",
         InfoHeader({4096, 4096, 8, platform::BI_RLE8, 2}), 40 + 1024 + 2, false},
        {"run-length data of one byte per 2048 pixels",
         InfoHeader({4096, 4096, 8, platform::BI_RLE8}), 40 + 1024 + 8192, true},
        {"run-length data its image size cuts short",
         InfoHeader({4096, 4096, 8, platform::BI_RLE8, 100}), 40 + 1024 + 8192, false},
        {"4-bit runs of one byte per 2048 pixels", InfoHeader({2048, 2048, 4, platform::BI_RLE4}), 40 + 64 + 2048,
         true},
        {"an OS/2 slide that holds its rows", CoreHeader(640, 480, 8), 12 + 768 + 640 * 480, true},
        {"an OS/2 slide without them", CoreHeader(640, 480, 8), 12 + 768 + 640, false},
        // Left to MeasureDib: nothing of a damaged header's size is made.
        {"16 bits, a form that is not drawn", InfoHeader({32, 32, 16}), 40 + 8, true},
        {"a colour table cut short", InfoHeader({4, 4, 8}), 40 + 16, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The length is passed as a number beside the header, so even the byte-ceiling row needs
        // only 40 bytes of memory.
        EXPECT_EQ(platform::DibWithinCeilings(c.header, c.totalBytes), c.within);
    }
}

TEST(CeilingsTest, NoDeviceBitmapOfTheAnnouncedSizeIsAskedFor) {
    // Breaks the pixel ceiling by itself, with 67,106,816 pixels.
    Bytes bomb = InfoHeader({32767, 2048});
    bomb.resize(kTwoColours + 8, 0xAA);
    // Lies exactly on the pixel ceiling, so only its missing rows can refuse it: it has 8 bytes
    // where 512 * 4096 are needed.
    Bytes unbacked = InfoHeader({4096, 4096});
    unbacked.resize(kTwoColours + 8, 0xAA);
    Bytes small = InfoHeader({64, 32});
    // 64 pixels at 1 bit are 8 bytes, already a multiple of 4, so 32 rows are complete without
    // padding.
    small.resize(kTwoColours + 8 * 32, 0xAA);

    platform::testing::ResetLargestRequests();
    EXPECT_EQ(platform::CreateDIBitmap(0, bomb), 0);
    EXPECT_EQ(platform::CreateDIBitmap(0, unbacked), 0);
    EXPECT_EQ(platform::testing::LargestRequestsSinceReset().bitmapBytes, 0u);

    // The control: a whole picture must still be made, which also shows that the record does count
    // requests.
    const platform::Hbitmap shown = platform::CreateDIBitmap(0, small);
    EXPECT_NE(shown, 0);
    // A 1-bit picture keeps its colour indices, a byte a pixel.
    EXPECT_EQ(platform::testing::LargestRequestsSinceReset().bitmapBytes, 64u * 32);
    platform::DeleteObject(shown);
}

}  // namespace
