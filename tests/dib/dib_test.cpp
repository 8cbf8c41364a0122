// Measuring and decoding packed DIBs: every header form, bit depth and
// compression, and damaged data that must stop decoding without reading past it.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "platform/gdi.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds packed DIBs from a field-by-field description and compares what the platform makes of
// them with pixels worked out by hand. MakeDib turns a DibSpec into bytes without checking it, so
// the same builder serves good and damaged pictures. The decoding tests expect opaque ARGB values,
// top row first; the measuring tests look at sizes and offsets and at headers that must be
// refused. Missing pixel data still decodes, with black where nothing was drawn, while a bad
// header fails both measuring and decoding.
constexpr std::uint32_t kBlack = 0xFF000000u;
constexpr std::uint32_t kRed = 0xFFFF0000u;
constexpr std::uint32_t kGreen = 0xFF00FF00u;
constexpr std::uint32_t kBlue = 0xFF0000FFu;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

void Put16(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A packed DIB made field by field; palette entries are 0xRRGGBB.
struct DibSpec {
    bool os2 = false;
    std::int32_t width = 0;
    // Positive heights store the bottom row first; a negative one stores the top row first.
    std::int32_t height = 0;
    std::uint16_t bitCount = 8;
    std::uint32_t compression = platform::BI_RGB;
    // 0 means the full table for the bit depth, such as 256 at 8 bits, and none at 24. It is not
    // tied to the palette's size, so a spec can announce more colours than it holds.
    std::uint32_t colorsUsed = 0;
    std::vector<std::uint32_t> palette;
    // Copied as they are, so the row padding or the run-length codes must be written out by the
    // test.
    Bytes pixels;
    std::uint32_t headerSize = 0;   // 0: 12 or 40 by form
    std::uint16_t planes = 1;
};

// Joins header, palette and pixels without gaps, the order a packed DIB needs.
Bytes MakeDib(const DibSpec& s) {
    Bytes b;
    if (s.os2) {
        Put32(b, s.headerSize ? s.headerSize : 12);
        // The OS/2 header has 16-bit sizes, so a height of -2 keeps only its low 16 bits.
        Put16(b, static_cast<std::uint16_t>(s.width));
        Put16(b, static_cast<std::uint16_t>(s.height));
        Put16(b, s.planes);
        Put16(b, s.bitCount);
    } else {
        const std::uint32_t size = s.headerSize ? s.headerSize : 40;
        Put32(b, size);
        Put32(b, static_cast<std::uint32_t>(s.width));
        Put32(b, static_cast<std::uint32_t>(s.height));
        Put16(b, s.planes);
        Put16(b, s.bitCount);
        Put32(b, s.compression);
        // The image size always matches the bytes really present, so the damage in a case comes
        // from the pixels and not from a disagreement with this field.
        Put32(b, static_cast<std::uint32_t>(s.pixels.size()));
        Put32(b, 0);
        Put32(b, 0);
        Put32(b, s.colorsUsed);
        Put32(b, 0);
        // Brings the 40 bytes written above to the announced size: 124 adds 84 zeros, and 20 cuts
        // the header off after 20 bytes.
        b.resize(size, 0);
    }
    // Palette entries are stored blue, green, red, so 0xFF0000 becomes 00 00 FF. A Windows entry
    // has a fourth byte and an OS/2 entry does not.
    for (std::uint32_t c : s.palette) {
        b.push_back(static_cast<std::uint8_t>(c));
        b.push_back(static_cast<std::uint8_t>(c >> 8));
        b.push_back(static_cast<std::uint8_t>(c >> 16));
        if (!s.os2) b.push_back(0);
    }
    b.insert(b.end(), s.pixels.begin(), s.pixels.end());
    return b;
}

// Uses EXPECT because ASSERT works only in functions that return nothing. After a failure the
// caller therefore still gets whatever was decoded and goes on to compare it.
std::vector<std::uint32_t> Decode(const Bytes& dib, int expectWidth, int expectHeight) {
    int w = 0, h = 0;
    std::vector<std::uint32_t> argb;
    EXPECT_TRUE(platform::DecodeDib(dib, w, h, argb));
    EXPECT_EQ(w, expectWidth);
    EXPECT_EQ(h, expectHeight);
    return argb;
}

// Index 0 is red, 1 green, 2 blue and 3 white. None is black, so a black pixel in the results
// means that nothing was drawn there.
const std::vector<std::uint32_t> kRgbwPalette = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};

// The expected pixels run from the top row down, while most inputs start at the bottom. In the
// OS/2 row the bytes 01 2E hold the nibbles 0, 1 and 2, the bottom row, so red, green and blue
// come last in the list.
struct DecodeCase {
    const char* name;
    DibSpec spec;
    int width;
    int height;
    std::vector<std::uint32_t> expected;   // top row first
};

// GoogleTest finds this by the argument's type and prints the name in place of a dump of the whole
// case.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, GivesTheColoursOfEveryPixelTopRowFirst) {
    const DecodeCase& c = GetParam();
    // In the run-length rows a pair is a count and a value. At 4 bits the value holds two colours
    // that take turns: 05 01 gives indices 0 1 0 1 0, red and green alternating. A run longer than
    // the row is cut: 05 02 in a picture 2 wide draws two blue pixels and does not spill into the
    // next row.
    EXPECT_EQ(Decode(MakeDib(c.spec), c.width, c.height), c.expected);
}

// Rows are padded to 4 bytes; the padding bytes hold junk (0xEE) that must not show.
INSTANTIATE_TEST_SUITE_P(
    Forms, DecodeTest,
    ::testing::Values(
        DecodeCase{"OneBitBottomUp",
                   {.width = 10, .height = 2, .bitCount = 1, .palette = {0x000000, 0xFFFFFF},
                    .pixels = {0xC0, 0x40, 0xEE, 0xEE,     // bottom row: 11000000 01
                               0x00, 0x80, 0xEE, 0xEE}},   // top row:    00000000 10
                   10, 2,
                   {kBlack, kBlack, kBlack, kBlack, kBlack, kBlack, kBlack, kBlack, kWhite, kBlack,
                    kWhite, kWhite, kBlack, kBlack, kBlack, kBlack, kBlack, kBlack, kBlack, kWhite}},
        DecodeCase{"FourBitOs2WithThreeByteColours",
                   {.os2 = true, .width = 3, .height = 2, .bitCount = 4,
                    .palette = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                    .pixels = {0x01, 0x2E, 0xEE, 0xEE, 0x33, 0x0E, 0xEE, 0xEE}},
                   3, 2, {kWhite, kWhite, kRed, kRed, kGreen, kBlue}},
        DecodeCase{"EightBitTopDownWithShortColourTable",
                   {.width = 2, .height = -2, .bitCount = 8, .colorsUsed = 4, .palette = kRgbwPalette,
                    .pixels = {0, 1, 0xEE, 0xEE, 2, 3, 0xEE, 0xEE}},
                   2, 2, {kRed, kGreen, kBlue, kWhite}},
        DecodeCase{"EightBitIndexPastTheTableIsBlack",
                   {.width = 2, .height = 1, .bitCount = 8, .colorsUsed = 2, .palette = {0xFF0000, 0x00FF00},
                    .pixels = {1, 200, 0xEE, 0xEE}},
                   2, 1, {kGreen, kBlack}},
        DecodeCase{"TwentyFourBitBottomUpOddWidth",
                   {.width = 1, .height = 2, .bitCount = 24,
                    .pixels = {0xFF, 0x00, 0x00, 0xEE,     // bottom: blue
                               0x00, 0x00, 0xFF, 0xEE}},   // top: red
                   1, 2, {kRed, kBlue}},
        DecodeCase{"Rle8RunsAbsoluteRunDeltaAndEnd",
                   {.width = 4, .height = 3, .bitCount = 8, .compression = platform::BI_RLE8,
                    .colorsUsed = 4, .palette = kRgbwPalette,
                    .pixels = {0x00, 0x03, 0x02, 0x03, 0x00, 0x00,   // bottom row: absolute 3 (padded)
                               0x00, 0x02, 0x00, 0x01,         // delta: right 0, up 1
                               0x01, 0x01,                     // one green at x 3
                               0x00, 0x00,                     // end of line
                               0x02, 0x03,                     // two white in the top row
                               0x00, 0x01}},                   // end of bitmap
                   4, 3,
                   {kWhite, kWhite, kBlack, kBlack,
                    kBlack, kBlack, kBlack, kGreen,
                    kBlue, kWhite, kRed, kBlack}},
        DecodeCase{"Rle4AlternatingRunsAndOddAbsoluteRun",
                   {.width = 5, .height = 2, .bitCount = 4, .compression = platform::BI_RLE4,
                    .colorsUsed = 4, .palette = kRgbwPalette,
                    .pixels = {0x05, 0x01,                     // bottom: 0 1 0 1 0
                               0x00, 0x00,
                               0x00, 0x03, 0x23, 0x10, 0x00, 0x01}},   // absolute 3 nibbles: 2 3 1, padded
                   5, 2,
                   {kBlue, kWhite, kGreen, kBlack, kBlack,
                    kRed, kGreen, kRed, kGreen, kRed}},
        DecodeCase{"Rle8RunPastTheRightEdgeIsCut",
                   {.width = 2, .height = 2, .bitCount = 8, .compression = platform::BI_RLE8,
                    .colorsUsed = 4, .palette = kRgbwPalette,
                    .pixels = {0x05, 0x02, 0x00, 0x00, 0x01, 0x03, 0x00, 0x01}},
                   2, 2, {kWhite, kBlack, kBlue, kBlue}}),
    [](const auto& info) { return std::string(info.param.name); });

// Damaged pixel data: decoding stops where the data does, never past the span.
TEST(DecodeDamagedTest, StopsAtTheEndOfTheDataAndLeavesTheRestBlack) {
    struct Case {
        const char* name;
        DibSpec spec;
        std::vector<std::uint32_t> expected;
    };
    // An incomplete unit draws nothing at all. Of the uncompressed picture's second row one byte
    // of four is there, and the row stays black. The absolute run promises 255 pixels and has one,
    // which is not drawn either. After the delta of 9 right and 9 up the position is outside the
    // image, so the run that follows has no effect.
    const Case cases[] = {
        {"uncompressed rows missing",
         {.width = 2, .height = 3, .bitCount = 8, .colorsUsed = 4, .palette = kRgbwPalette,
          .pixels = {3, 3, 0, 0, 1}},
         {kBlack, kBlack, kBlack, kBlack, kWhite, kWhite}},
        {"rle8 cut inside a pair",
         {.width = 2, .height = 2, .bitCount = 8, .compression = platform::BI_RLE8,
          .colorsUsed = 4, .palette = kRgbwPalette,
          .pixels = {0x02, 0x01, 0x00}},
         {kBlack, kBlack, kGreen, kGreen}},
        {"rle8 absolute run longer than the data",
         {.width = 4, .height = 1, .bitCount = 8, .compression = platform::BI_RLE8,
          .colorsUsed = 4, .palette = kRgbwPalette,
          .pixels = {0x01, 0x02, 0x00, 0xFF, 0x01}},
         {kBlue, kBlack, kBlack, kBlack}},
        {"rle4 delta past the image",
         {.width = 2, .height = 2, .bitCount = 4, .compression = platform::BI_RLE4,
          .colorsUsed = 4, .palette = kRgbwPalette,
          .pixels = {0x01, 0x30, 0x00, 0x02, 0x09, 0x09, 0x02, 0x11}},
         {kBlack, kBlack, kWhite, kBlack}},
        {"rle8 delta cut short",
         {.width = 2, .height = 1, .bitCount = 8, .compression = platform::BI_RLE8,
          .colorsUsed = 4, .palette = kRgbwPalette,
          .pixels = {0x01, 0x01, 0x00, 0x02, 0x01}},
         {kGreen, kBlack}},
        {"rle8 without any end code and more lines than the image",
         {.width = 1, .height = 1, .bitCount = 8, .compression = platform::BI_RLE8,
          .colorsUsed = 4, .palette = kRgbwPalette,
          .pixels = {0x01, 0x01, 0x00, 0x00, 0x01, 0x02, 0x00, 0x00}},
         {kGreen}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The span ends exactly at the data: a read past it would be caught by the sanitizers.
        const Bytes dib = MakeDib(c.spec);
        const std::vector<std::uint8_t> exact(dib.begin(), dib.end());
        int w = 0, h = 0;
        std::vector<std::uint32_t> argb;
        // Missing pixels are no failure: the header is sound, so decoding must succeed and return
        // a full-size picture.
        ASSERT_TRUE(platform::DecodeDib(exact, w, h, argb));
        EXPECT_EQ(argb, c.expected);
    }
}

// Runs that never end their line push the position past the right edge, 255 pixels a
// pair; a slide of some 17 MB of them must not carry it round into the image again.
TEST(DecodeDamagedTest, RunsPastTheRightEdgeWithoutEndOfLineNeverComeBackIntoTheImage) {
    DibSpec s{.width = 2, .height = 2, .bitCount = 8, .compression = platform::BI_RLE8, .colorsUsed = 4,
              .palette = kRgbwPalette};
    s.pixels = {0x02, 0x01};   // two green in the bottom row
    // 255 * 8,500,000 is 2,167,500,000, above the 2,147,483,647 a 32-bit int can hold, so a
    // position that merely kept adding would overflow.
    constexpr std::size_t kPairs = 8'500'000;   // 255 * kPairs is past the largest int
    // Two bytes a pair and four for the tail, so the vector does not have to regrow and copy its
    // 17 MB on the way.
    s.pixels.reserve(s.pixels.size() + 2 * kPairs + 4);
    for (std::size_t i = 0; i < kPairs; ++i) {
        // Each pair is a run of 255 blue pixels. The green run has already filled the row, so none
        // of them may show.
        s.pixels.push_back(0xFF);
        s.pixels.push_back(0x02);
    }
    // Two white pixels and the end of the bitmap. With no end of line before them they still
    // belong to the overfull bottom row; white or blue in the result would mean that the position
    // came back into the image.
    s.pixels.insert(s.pixels.end(), {0x02, 0x03, 0x00, 0x01});
    EXPECT_EQ(Decode(MakeDib(s), 2, 2), (std::vector<std::uint32_t>{kBlack, kBlack, kGreen, kGreen}));
}

TEST(MeasureDibTest, GivesSizesAndWhereThePixelsStart) {
    struct Case {
        const char* name;
        DibSpec spec;
        bool os2;
        // The entries the table really has, after a colorsUsed of 0 has been worked out from the
        // bit depth.
        std::uint32_t colors;
        std::size_t pixelOffset;
    };
    // The offset is the header plus the table, at 4 bytes an entry for Windows and 3 for OS/2:
    // five colours give 40 + 20 = 60, and 256 OS/2 colours give 12 + 768. A 24-bit picture does
    // not use its table for its pixels, but one that is present still pushes them back: 40 + 3 * 4
    // = 52.
    const Case cases[] = {
        {"windows 8 bit all colours", {.width = 640, .height = 480, .bitCount = 8}, false, 256, 40 + 1024},
        {"windows 4 bit some colours", {.width = 3, .height = 3, .bitCount = 4, .colorsUsed = 5}, false, 5, 60},
        {"windows 24 bit", {.width = 1920, .height = -1080, .bitCount = 24}, false, 0, 40},
        {"windows 24 bit with a colour table", {.width = 2, .height = 2, .bitCount = 24, .colorsUsed = 3}, false,
         3, 52},
        {"os2 1 bit", {.os2 = true, .width = 640, .height = 2, .bitCount = 1}, true, 2, 12 + 6},
        {"os2 8 bit", {.os2 = true, .width = 2, .height = 2, .bitCount = 8}, true, 256, 12 + 768},
        {"v5 header", {.width = 2, .height = 2, .bitCount = 8, .colorsUsed = 2, .headerSize = 124}, false, 2,
         124 + 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DibSpec spec = c.spec;
        // Fills the table to its full length, since a table that runs past the data is refused. No
        // pixels are added, so measuring must not ask for them.
        spec.palette.assign(c.colors, 0);
        platform::DibInfo info;
        ASSERT_TRUE(platform::MeasureDib(MakeDib(spec), info));
        EXPECT_EQ(info.os2, c.os2);
        EXPECT_EQ(info.width, spec.width);
        // The sign is kept, so a height of -1080 is reported as it stands and a caller can still
        // tell a top-down picture.
        EXPECT_EQ(info.height, spec.height);
        EXPECT_EQ(info.bitCount, spec.bitCount);
        EXPECT_EQ(info.colors, c.colors);
        EXPECT_EQ(info.pixelOffset, c.pixelOffset);
        // Ties the two results together: nothing lies between the header, the table and the
        // pixels.
        EXPECT_EQ(info.colorTableSize, c.pixelOffset - info.headerSize);
    }
}

TEST(MeasureDibTest, RefusesDamagedHeaders) {
    // The base of most cases below: 4 x 4 at 8 bits with a whole table of two colours.
    const DibSpec good{.width = 4, .height = 4, .bitCount = 8, .colorsUsed = 2, .palette = {0, 0}};
    // Changes a copy, so a case differs from the good header only in what its name says and leaves
    // the base intact for the next.
    auto with = [&](auto change) {
        DibSpec s = good;
        change(s);
        return MakeDib(s);
    };
    struct Case {
        const char* name;
        Bytes dib;
    };
    const Bytes whole = MakeDib(good);
    // The sizes are chosen to miss clearly. 30 bytes cannot hold the 40-byte header. 200 colours
    // need 800 bytes where the palette has 8. 30000 x 30000 is 900 million pixels, though each
    // side alone fits in 16 bits. Each run-length form is paired with the other one's bit depth.
    const Case cases[] = {
        {"empty", {}},
        {"shorter than its header", Bytes(whole.begin(), whole.begin() + 30)},
        {"unknown header size", with([](DibSpec& s) { s.headerSize = 20; })},
        {"16 bits", with([](DibSpec& s) { s.bitCount = 16; })},
        {"2 bits", with([](DibSpec& s) { s.bitCount = 2; })},
        {"rle8 with 4 bits", with([](DibSpec& s) { s.bitCount = 4; s.compression = platform::BI_RLE8; })},
        {"rle4 with 8 bits", with([](DibSpec& s) { s.compression = platform::BI_RLE4; })},
        {"bit fields", with([](DibSpec& s) { s.compression = 3; })},
        {"top-down run-length", with([](DibSpec& s) { s.height = -4; s.compression = platform::BI_RLE8; })},
        {"zero width", with([](DibSpec& s) { s.width = 0; })},
        {"negative width", with([](DibSpec& s) { s.width = -4; })},
        {"zero height", with([](DibSpec& s) { s.height = 0; })},
        {"huge", with([](DibSpec& s) { s.width = 30000; s.height = 30000; })},
        {"two planes", with([](DibSpec& s) { s.planes = 2; })},
        {"colour table past the end", with([](DibSpec& s) { s.colorsUsed = 200; })},
        {"more colours than any table", with([](DibSpec& s) { s.colorsUsed = 70000; })},
        {"os2 negative height", MakeDib({.os2 = true, .width = 2, .height = -2, .bitCount = 24})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::DibInfo info;
        EXPECT_FALSE(platform::MeasureDib(c.dib, info));
        int w = 0, h = 0;
        std::vector<std::uint32_t> argb;
        // Decoding must refuse the same headers by itself, as a caller may decode without
        // measuring first.
        EXPECT_FALSE(platform::DecodeDib(c.dib, w, h, argb));
    }
}

}  // namespace
