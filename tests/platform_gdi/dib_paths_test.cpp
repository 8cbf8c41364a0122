// The fast ways from a DIB to a device bitmap give the pixels of the plain ways:
// a device bitmap decoded straight into its rows (in the DIB's own pixel form, indices
// or 24-bit triplets, where the data allows) shows what DecodeDib gives, and a
// thumbnail sampled from the DIB shows what a full-size bitmap stretched gives, for
// every depth, compression, row order and header form, and for damaged data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/gdi.h"
#include "platform/testing.h"

namespace {

using namespace platform;
using Bytes = std::vector<std::uint8_t>;

void Put16(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

struct Shape {
    const char* name;
    int width;
    int height;              // negative: top-down rows
    std::uint16_t bitCount;
    std::uint32_t compression;
    bool os2 = false;
    std::uint32_t colorsUsed = 0;
    int cutBytes = 0;        // pixel bytes taken off the end (damaged data)
    bool everyPixel = false; // run-length data that reaches every pixel (no deltas, full rows)
    bool shortRuns = false;  // run-length data of short runs: rows end early and deltas land inside rows
};

// Run-length rows that cover every pixel: runs and absolute runs adding up to the width.
Bytes CompleteRunLengthData(std::mt19937& random, const Shape& s) {
    Bytes d;
    const bool four = s.compression == BI_RLE4;
    for (int row = 0; row < std::abs(s.height); ++row) {
        int x = 0;
        while (x < s.width) {
            const int n = std::min(s.width - x, 1 + static_cast<int>(random() % 20));
            if (n >= 3 && random() % 2) {
                d.insert(d.end(), {0, static_cast<std::uint8_t>(n)});
                const int bytes = four ? (n + 1) / 2 : n;
                for (int k = 0; k < bytes; ++k) d.push_back(static_cast<std::uint8_t>(random()));
                if (bytes & 1) d.push_back(0);
            } else {
                d.insert(d.end(), {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(random())});
            }
            x += n;
        }
        d.insert(d.end(), {0, 0});
    }
    d.insert(d.end(), {0, 1});
    return d;
}

// Random run-length data: runs, absolute runs, ends of line, deltas, runs past the
// edge, and (without an end code) more lines than the image has.
Bytes RunLengthData(std::mt19937& random, const Shape& s) {
    Bytes d;
    const bool four = s.compression == BI_RLE4;
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const int commands = s.width * std::abs(s.height) / 3 + 8;
    for (int i = 0; i < commands; ++i) {
        switch (below(10)) {
            case 0: d.insert(d.end(), {0, 0}); break;                       // end of line
            case 1: {                                                        // delta
                d.insert(d.end(), {0, 2, static_cast<std::uint8_t>(below(6)), static_cast<std::uint8_t>(below(2))});
                break;
            }
            case 2: case 3: {                                                // absolute run
                const int n = 3 + below(12);
                d.insert(d.end(), {0, static_cast<std::uint8_t>(n)});
                const int bytes = four ? (n + 1) / 2 : n;
                for (int k = 0; k < bytes; ++k) d.push_back(static_cast<std::uint8_t>(random()));
                if (bytes & 1) d.push_back(0);
                break;
            }
            default: {                                                       // run
                const int n = 1 + below(s.shortRuns ? 6 : s.width + 4);
                d.insert(d.end(), {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(random())});
                break;
            }
        }
    }
    if (below(2)) d.insert(d.end(), {0, 1});
    return d;
}

Bytes MakeDib(const Shape& s, std::uint32_t seed) {
    std::mt19937 random(seed);
    const std::uint32_t colours = s.colorsUsed ? s.colorsUsed : (s.bitCount == 24 ? 0 : 1u << s.bitCount);
    Bytes pixels;
    if (s.compression == BI_RGB) {
        const std::size_t stride = ((static_cast<std::size_t>(s.width) * s.bitCount + 31) / 32) * 4;
        pixels.resize(stride * static_cast<std::size_t>(std::abs(s.height)));
        for (auto& b : pixels) b = static_cast<std::uint8_t>(random());
    } else {
        pixels = s.everyPixel ? CompleteRunLengthData(random, s) : RunLengthData(random, s);
    }
    pixels.resize(pixels.size() - std::min<std::size_t>(pixels.size(), static_cast<std::size_t>(s.cutBytes)));

    Bytes b;
    if (s.os2) {
        Put32(b, 12);
        Put16(b, static_cast<std::uint16_t>(s.width));
        Put16(b, static_cast<std::uint16_t>(s.height));
        Put16(b, 1);
        Put16(b, s.bitCount);
    } else {
        Put32(b, 40);
        Put32(b, static_cast<std::uint32_t>(s.width));
        Put32(b, static_cast<std::uint32_t>(s.height));
        Put16(b, 1);
        Put16(b, s.bitCount);
        Put32(b, s.compression);
        Put32(b, static_cast<std::uint32_t>(pixels.size()));
        Put32(b, 0);
        Put32(b, 0);
        Put32(b, s.colorsUsed);
        Put32(b, 0);
    }
    for (std::uint32_t i = 0; i < colours; ++i) {
        for (int k = 0; k < (s.os2 ? 3 : 4); ++k) b.push_back(static_cast<std::uint8_t>(random()));
    }
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

const Shape kShapes[] = {
    {"1 bit", 37, 29, 1, BI_RGB},
    {"1 bit top-down", 9, -4, 1, BI_RGB},
    {"4 bits odd width", 141, 103, 4, BI_RGB},
    {"4 bits OS/2", 13, 7, 4, BI_RGB, true},
    {"8 bits", 200, 150, 8, BI_RGB},
    {"8 bits short colour table", 31, 17, 8, BI_RGB, false, 5},
    {"8 bits top-down", 133, -100, 8, BI_RGB},
    {"8 bits OS/2", 64, 48, 8, BI_RGB, true},
    {"24 bits", 150, 101, 24, BI_RGB},
    {"24 bits top-down one column", 1, -120, 24, BI_RGB},
    {"24 bits rows missing", 77, 60, 24, BI_RGB, false, 0, 2000},
    {"8 bits last row cut", 40, 30, 8, BI_RGB, false, 0, 1},
    {"RLE8", 160, 120, 8, BI_RLE8},
    // Widths that pick out the ways a row is unpacked: 1-bit rows sixteen bytes at a
    // time and then a byte at a time, 4-bit rows sixteen and four bytes at a time, and
    // the pixels of a last part byte.
    {"1 bit wide, odd width", 301, 21, 1, BI_RGB},
    {"1 bit wide top-down, whole blocks", 256, -9, 1, BI_RGB},
    {"1 bit one block and a pixel", 129, 5, 1, BI_RGB},
    {"4 bits top-down", 200, -31, 4, BI_RGB},
    {"4 bits narrow odd width", 7, 6, 4, BI_RGB},
    {"RLE8 reaching every pixel", 160, 120, 8, BI_RLE8, false, 0, 0, true},
    {"RLE4 reaching every pixel", 61, 40, 4, BI_RLE4, false, 0, 0, true},
    {"RLE8 wide and low", 500, 3, 8, BI_RLE8},
    {"RLE8 short colour table", 45, 33, 8, BI_RLE8, false, 7},
    {"RLE8 cut short", 60, 40, 8, BI_RLE8, false, 0, 333},
    {"RLE4", 133, 99, 4, BI_RLE4},
    {"RLE4 odd width", 77, 50, 4, BI_RLE4},
    {"RLE4 one pixel", 1, 1, 4, BI_RLE4},
    {"RLE4 cut short", 90, 70, 4, BI_RLE4, false, 0, 101},
    {"RLE8 short runs", 120, 90, 8, BI_RLE8, false, 0, 0, false, true},
    {"RLE8 short runs short colour table", 97, 64, 8, BI_RLE8, false, 200, 0, false, true},
    {"RLE4 short runs", 101, 77, 4, BI_RLE4, false, 0, 0, false, true},
};

// A device bitmap's pixels as 0x00BBGGRR, top row first, as a block copy shows them
// on a blank bitmap (the way a slide reaches the screen).
std::vector<ColorRef> PixelsOf(Hbitmap bitmap) {
    int w = 0, h = 0;
    EXPECT_TRUE(GetBitmapSize(bitmap, w, h));
    const Hbitmap shown = CreateCompatibleBitmap(0, w, h);
    const Hdc from = CreateCompatibleDC(0), to = CreateCompatibleDC(0);
    const Hgdiobj oldFrom = SelectObject(from, bitmap), oldTo = SelectObject(to, shown);
    EXPECT_TRUE(BitBlt(to, 0, 0, w, h, from, 0, 0, SRCCOPY));
    std::vector<ColorRef> out;
    out.reserve(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out.push_back(GetPixel(to, x, y));
    SelectObject(from, oldFrom);
    SelectObject(to, oldTo);
    DeleteDC(from);
    DeleteDC(to);
    DeleteObject(shown);
    return out;
}

ColorRef FromArgb(std::uint32_t argb) {
    return RGB(static_cast<std::uint8_t>(argb >> 16), static_cast<std::uint8_t>(argb >> 8),
               static_cast<std::uint8_t>(argb));
}

// The plain way to a thumbnail: a full-size bitmap, stretched into a blank one.
Hbitmap StretchedThroughFullSize(const Bytes& dib, int width, int height) {
    DibInfo info;
    EXPECT_TRUE(MeasureDib(dib, info));
    const Hbitmap full = CreateDIBitmap(0, dib);
    const Hbitmap small = CreateCompatibleBitmap(0, width, height);
    const Hdc from = CreateCompatibleDC(0), to = CreateCompatibleDC(0);
    const Hgdiobj oldFrom = SelectObject(from, full), oldTo = SelectObject(to, small);
    EXPECT_TRUE(StretchBlt(to, 0, 0, width, height, from, 0, 0, info.width, std::abs(info.height), SRCCOPY));
    SelectObject(from, oldFrom);
    SelectObject(to, oldTo);
    DeleteDC(from);
    DeleteDC(to);
    DeleteObject(full);
    return small;
}

// A device bitmap made from dib shows what decoding it gives; with mayBeRefused,
// data that cannot hold every row is refused before a bitmap is made.
void ExpectBitmapShowsDecoding(const Bytes& dib, bool mayBeRefused) {
    int w = 0, h = 0;
    std::vector<std::uint32_t> argb;
    ASSERT_TRUE(DecodeDib(dib, w, h, argb));
    std::vector<ColorRef> expected;
    for (std::uint32_t p : argb) expected.push_back(FromArgb(p));
    const Hbitmap bitmap = CreateDIBitmap(0, dib);
    if (mayBeRefused && !DibWithinCeilings(dib, dib.size())) {
        EXPECT_EQ(bitmap, 0);
        return;
    }
    ASSERT_NE(bitmap, 0);
    EXPECT_EQ(PixelsOf(bitmap), expected);
    DeleteObject(bitmap);
}

TEST(DibPathsTest, ADeviceBitmapShowsWhatDecodingGives) {
    for (const Shape& s : kShapes) {
        for (std::uint32_t seed : {1u, 2u, 3u}) {
            SCOPED_TRACE(std::string(s.name) + " seed " + std::to_string(seed));
            ExpectBitmapShowsDecoding(MakeDib(s, seed), true);
        }
    }
}

// The same on a processor without AVX2: rows are then unpacked another way.
TEST(DibPathsTest, WithoutWideVectorInstructionsADeviceBitmapShowsWhatDecodingGives) {
    struct Restore {
        ~Restore() { platform::testing::UseWideVectorInstructions(true); }
    } restore;
    platform::testing::UseWideVectorInstructions(false);
    for (const Shape& s : kShapes) {
        if (s.compression != BI_RGB || s.bitCount > 4) continue;
        SCOPED_TRACE(s.name);
        ExpectBitmapShowsDecoding(MakeDib(s, 4), false);
    }
}

// A part of a device bitmap copied anywhere shows the decoded pixels of that part,
// whatever the form the bitmap keeps: source and destination columns that are not
// multiples of anything, and parts cut by either edge.
TEST(DibPathsTest, APartOfADeviceBitmapCopiesTheDecodedPixelsOfThatPart) {
    struct Part { int sx, sy, w, h, dx, dy; };
    const Part parts[] = {{3, 5, 250, 17, 2, 1}, {0, 0, 9, 3, 7, 4}, {-4, 2, 300, 50, 0, 0}, {11, 1, 1, 1, 5, 5}};
    for (const char* name : {"1 bit wide, odd width", "4 bits odd width", "8 bits", "24 bits", "RLE8", "RLE4"}) {
        const Shape& s = *std::find_if(std::begin(kShapes), std::end(kShapes),
                                       [&](const Shape& k) { return std::string(k.name) == name; });
        const Bytes dib = MakeDib(s, 11);
        int w = 0, h = 0;
        std::vector<std::uint32_t> argb;
        ASSERT_TRUE(DecodeDib(dib, w, h, argb));
        const Hbitmap bitmap = CreateDIBitmap(0, dib);
        ASSERT_NE(bitmap, 0) << name;
        for (const Part& p : parts) {
            SCOPED_TRACE(std::string(name) + " from " + std::to_string(p.sx) + "," + std::to_string(p.sy));
            constexpr int kTargetW = 320, kTargetH = 64;
            const Hbitmap target = CreateCompatibleBitmap(0, kTargetW, kTargetH);
            const Hdc from = CreateCompatibleDC(0), to = CreateCompatibleDC(0);
            const Hgdiobj oldFrom = SelectObject(from, bitmap), oldTo = SelectObject(to, target);
            const Hbrush white = CreateSolidBrush(RGB(255, 255, 255));
            FillRect(to, Rect{0, 0, kTargetW, kTargetH}, white);
            DeleteObject(white);
            EXPECT_TRUE(BitBlt(to, p.dx, p.dy, p.w, p.h, from, p.sx, p.sy, SRCCOPY));
            for (int y = 0; y < kTargetH; ++y) {
                for (int x = 0; x < kTargetW; ++x) {
                    const int u = x - p.dx + p.sx, v = y - p.dy + p.sy;
                    const bool copied = x >= p.dx && x < p.dx + p.w && y >= p.dy && y < p.dy + p.h && u >= 0 && u < w &&
                                        v >= 0 && v < h;
                    const ColorRef expected =
                        copied ? FromArgb(argb[static_cast<std::size_t>(v) * static_cast<std::size_t>(w) + static_cast<std::size_t>(u)])
                               : RGB(255, 255, 255);
                    ASSERT_EQ(GetPixel(to, x, y), expected) << x << "," << y;
                }
            }
            SelectObject(from, oldFrom);
            SelectObject(to, oldTo);
            DeleteDC(from);
            DeleteDC(to);
            DeleteObject(target);
        }
        DeleteObject(bitmap);
    }
}

TEST(DibPathsTest, AThumbnailSampledFromTheDibShowsWhatStretchingAFullBitmapGives) {
    // Shrunk, grown, and kept in one direction.
    const std::pair<int, int> sizes[] = {{132, 99}, {5, 3}, {300, 2}};
    for (const Shape& s : kShapes) {
        for (const auto& [w, h] : sizes) {
            SCOPED_TRACE(std::string(s.name) + " to " + std::to_string(w) + " x " + std::to_string(h));
            const Bytes dib = MakeDib(s, 7);
            if (!DibWithinCeilings(dib, dib.size())) {
                EXPECT_EQ(CreateStretchedDIBitmap(0, dib, w, h), 0) << "refused as the full bitmap is";
                continue;
            }
            const Hbitmap expected = StretchedThroughFullSize(dib, w, h);
            const Hbitmap sampled = CreateStretchedDIBitmap(0, dib, w, h);
            ASSERT_NE(sampled, 0);
            EXPECT_EQ(PixelsOf(sampled), PixelsOf(expected));
            DeleteObject(sampled);
            DeleteObject(expected);
        }
    }
}

// A bitmap made from an 8-bit or 24-bit DIB can be drawn into like any other.
TEST(DibPathsTest, DrawingIntoABitmapMadeFromADibChangesOnlyWhatIsDrawn) {
    for (const Shape& s : {kShapes[4], kShapes[8], kShapes[12]}) {
        SCOPED_TRACE(s.name);
        const Bytes dib = MakeDib(s, 5);
        const Hbitmap bitmap = CreateDIBitmap(0, dib);
        const std::vector<ColorRef> before = PixelsOf(bitmap);
        const Hdc dc = CreateCompatibleDC(0);
        const Hgdiobj old = SelectObject(dc, bitmap);
        const Hbrush brush = CreateSolidBrush(RGB(1, 2, 3));
        FillRect(dc, Rect{2, 3, 6, 5}, brush);
        SetPixel(dc, 0, 0, RGB(9, 8, 7));
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(brush);
        const std::vector<ColorRef> after = PixelsOf(bitmap);
        for (int y = 0; y < std::abs(s.height); ++y) {
            for (int x = 0; x < s.width; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(s.width) + static_cast<std::size_t>(x);
                const ColorRef expected = (x == 0 && y == 0)                     ? RGB(9, 8, 7)
                                          : (x >= 2 && x < 6 && y >= 3 && y < 5) ? RGB(1, 2, 3)
                                                                                 : before[i];
                ASSERT_EQ(after[i], expected) << x << "," << y;
            }
        }
        DeleteObject(bitmap);
    }
}

TEST(DibPathsTest, ADamagedHeaderOrSizeMakesNoThumbnail) {
    Bytes dib = MakeDib(kShapes[0], 1);
    EXPECT_EQ(CreateStretchedDIBitmap(0, dib, 0, 99), 0);
    EXPECT_EQ(CreateStretchedDIBitmap(0, dib, 132, -1), 0);
    dib[0] = 41;   // no header size of either form
    EXPECT_EQ(CreateStretchedDIBitmap(0, dib, 132, 99), 0);
}

}  // namespace
