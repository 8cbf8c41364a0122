// Device bitmaps from packed DIBs and resources, and block and stretched copies.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "memory_surface.h"
#include "platform/gdi.h"
#include "platform/resources.h"

namespace {

using namespace platform;
using gdi_test::MemorySurface;

// Stores the low byte first, the byte order of DIB headers. The vector must already reach at + 1,
// since indexing neither grows nor checks it.
void Put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A 4-bit, 3 x 2 packed DIB, rows stored bottom first: the top row shows colours
// 1 2 3, the bottom row 4 5 6; colour i is (red 10 i, green 20 i, blue 30 i).
std::vector<std::uint8_t> SmallDib() {
    // Sized as a 40-byte header, 16 colour entries of 4 bytes and two rows: three 4-bit pixels
    // take 12 bits, padded to a 4-byte row, which makes 112 bytes in all. Header fields not
    // written below stay 0, so the data counts as uncompressed with a full colour table.
    std::vector<std::uint8_t> dib(40 + 16 * 4 + 2 * 4, 0);
    Put32(dib, 0, 40);
    Put32(dib, 4, 3);
    // A positive height is what marks the rows as stored bottom first; a negative one would mean
    // top-down.
    Put32(dib, 8, 2);
    Put16(dib, 12, 1);
    Put16(dib, 14, 4);
    for (int i = 0; i < 16; ++i) {
        const std::size_t at = 40 + static_cast<std::size_t>(i) * 4;
        // From index 9 on, blue no longer fits a byte and wraps (30 * 9 = 270 becomes 14). The
        // pixels use only indices 1 to 6, whose largest value is 180.
        dib[at] = static_cast<std::uint8_t>(30 * i);       // blue
        dib[at + 1] = static_cast<std::uint8_t>(20 * i);   // green
        dib[at + 2] = static_cast<std::uint8_t>(10 * i);   // red
    }
    const std::size_t pixels = 40 + 64;
    // The high half of a byte is the left pixel, so 0x45 gives 4 then 5, and 0x60 gives 6 with a
    // padding half that lies beyond the width.
    dib[pixels + 0] = 0x45;   // bottom row: 4 5 6
    dib[pixels + 1] = 0x60;
    dib[pixels + 4] = 0x12;   // top row: 1 2 3
    dib[pixels + 5] = 0x30;
    return dib;
}

// Must keep the same multipliers as the table in SmallDib, because the tests compare pixels read
// back with this value.
ColorRef Colour(int i) {
    return RGB(static_cast<std::uint8_t>(10 * i), static_cast<std::uint8_t>(20 * i), static_cast<std::uint8_t>(30 * i));
}

// Shows a bitmap through a memory surface of its own.
class BitmapView {
public:
    // The bitmap stays the caller's. While the view lives it is selected here, and so cannot be
    // deleted.
    explicit BitmapView(Hbitmap bitmap) : dc_(CreateCompatibleDC(0)), old_(SelectObject(dc_, bitmap)) {}
    ~BitmapView() {
        // Putting the old object back first lets go of the bitmap, so the caller's DeleteObject
        // can succeed once the view is gone.
        SelectObject(dc_, old_);
        DeleteDC(dc_);
    }
    Hdc dc() const { return dc_; }

private:
    // Must stay declared before old_: members are initialised in this order, and old_ comes from
    // selecting into dc_.
    Hdc dc_;
    Hgdiobj old_;
};

TEST(BitmapTest, ADibBecomesADeviceBitmapTopRowFirst) {
    const auto dib = SmallDib();
    const Hbitmap bitmap = CreateDIBitmap(0, dib);
    ASSERT_NE(bitmap, 0);
    int w = 0, h = 0;
    ASSERT_TRUE(GetBitmapSize(bitmap, w, h));
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    {
        // The inner block ends the view before DeleteObject below, which would return false for a
        // bitmap still selected.
        BitmapView view(bitmap);
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(GetPixel(view.dc(), x, 0), Colour(1 + x));
            EXPECT_EQ(GetPixel(view.dc(), x, 1), Colour(4 + x));
        }
    }
    EXPECT_TRUE(DeleteObject(bitmap));
}

TEST(BitmapTest, DamagedOrHugeDibsMakeNoBitmap) {
    auto truncated = SmallDib();
    // 20 bytes end halfway through the 40-byte header, so not even the header can be read whole.
    truncated.resize(20);
    EXPECT_EQ(CreateDIBitmap(0, truncated), 0);
    auto huge = SmallDib();
    // At 4 bits a pixel these sizes ask for 50,000 bytes a row and 5,000,000,000 in all, while the
    // data holds only 8 pixel bytes.
    Put32(huge, 4, 100000);
    Put32(huge, 8, 100000);
    EXPECT_EQ(CreateDIBitmap(0, huge), 0);
    EXPECT_EQ(CreateCompatibleBitmap(0, 0, 10), 0);
    // 40000 x 40000 is 1,600,000,000, which still fits a signed 32-bit int, so a check for a
    // negative product alone would not catch it.
    EXPECT_EQ(CreateCompatibleBitmap(0, 40000, 40000), 0);
}

TEST(BitmapTest, BitmapResourcesLoadByNumber) {
    // Registrations are not tied to a test object, so each test here uses numbers of its own; 9999
    // is left unregistered for the failing load below.
    RegisterBitmap(9212, SmallDib());
    const Hbitmap bitmap = LoadBitmap(1, 9212);
    ASSERT_NE(bitmap, 0);
    {
        BitmapView view(bitmap);
        EXPECT_EQ(GetPixel(view.dc(), 2, 1), Colour(6));
    }
    DeleteObject(bitmap);
    EXPECT_EQ(LoadBitmap(1, 9999), 0);
}

TEST(BitmapTest, ABitmapResourceFromAMakerIsDrawnOnceWhenFirstAskedFor) {
    int made = 0;
    // The maker holds a reference to the local counter. Both makers that do so, here and for 9214,
    // are replaced before the test ends, so neither is left to be asked for afterwards.
    RegisterBitmapMaker(9213, [&made] {
        ++made;
        return SmallDib();
    });
    EXPECT_EQ(made, 0) << "not drawn when registered";
    const auto* first = FindBitmapResource(9213);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(*first, SmallDib());
    // The same address, not just equal bytes, shows that the first drawing is kept and handed out
    // again. After the number is registered anew below, the pointer is no longer used and the
    // resource is looked up afresh.
    EXPECT_EQ(FindBitmapResource(9213), first);
    const Hbitmap bitmap = LoadBitmap(1, 9213);
    EXPECT_NE(bitmap, 0);
    DeleteObject(bitmap);
    // Two lookups and one load have asked for the resource by now, yet the maker ran only for the
    // first.
    EXPECT_EQ(made, 1);

    // Registering again replaces what was there, drawn or not.
    RegisterBitmapMaker(9213, [] { return std::vector<std::uint8_t>{1, 2, 3}; });
    EXPECT_EQ(*FindBitmapResource(9213), (std::vector<std::uint8_t>{1, 2, 3}));
    RegisterBitmapMaker(9214, [&made] {
        ++made;
        return SmallDib();
    });
    RegisterBitmap(9214, {4, 5});
    EXPECT_EQ(*FindBitmapResource(9214), (std::vector<std::uint8_t>{4, 5}));
    EXPECT_EQ(made, 1) << "a maker replaced before it was asked for never draws";
}

TEST(BitmapTest, BitBltCopiesOnlyWhatTheSourceHas) {
    MemorySurface source(4, 4, RGB(255, 0, 0));
    MemorySurface target(8, 8);
    // Asking for 6 x 6 pixels from (2, 2) of a 4 x 4 source copies its 2 x 2 corner.
    ASSERT_TRUE(BitBlt(target.dc(), 1, 1, 6, 6, source.dc(), 2, 2, SRCCOPY));
    const std::map<ColorRef, char> legend = {{RGB(255, 255, 255), '.'}, {RGB(255, 0, 0), 'r'}};
    // The copied corner lands on columns and rows 1 and 2. The rest of the requested 6 x 6 area
    // stays white, and the call still reports success.
    EXPECT_EQ(target.picture(legend), (std::vector<std::string>{"........", ".rr.....", ".rr.....", "........",
                                                                "........", "........", "........", "........"}));
    // SRCCOPY needs a source, so a source handle of 0 makes the call fail.
    EXPECT_FALSE(BitBlt(target.dc(), 0, 0, 1, 1, 0, 0, 0, SRCCOPY));
}

TEST(BitmapTest, BitBltWithinOneSurfaceReadsTheOldPixels) {
    MemorySurface surface(6, 1);
    SetPixel(surface.dc(), 0, 0, RGB(0, 0, 0));
    SetPixel(surface.dc(), 1, 0, RGB(255, 0, 0));
    // Source columns 0 to 4 overlap target columns 1 to 5. Copying left to right in place would
    // read column 1 after it had turned black and smear black along the row; column 2 must get the
    // old red instead.
    ASSERT_TRUE(BitBlt(surface.dc(), 1, 0, 5, 1, surface.dc(), 0, 0, SRCCOPY));
    EXPECT_EQ(surface.at(1, 0), RGB(0, 0, 0));
    EXPECT_EQ(surface.at(2, 0), RGB(255, 0, 0));
    EXPECT_EQ(surface.at(3, 0), RGB(255, 255, 255));
}

TEST(BitmapTest, StretchingToAThumbnailDropsPixelsAndBlendsNone) {
    // A 640 x 480 picture of four coloured quarters, shrunk to 132 x 99.
    const ColorRef quarters[2][2] = {{RGB(255, 0, 0), RGB(0, 255, 0)}, {RGB(0, 0, 255), RGB(255, 255, 0)}};
    MemorySurface picture(640, 480);
    for (int qy = 0; qy < 2; ++qy) {
        for (int qx = 0; qx < 2; ++qx) {
            const Hbrush brush = CreateSolidBrush(quarters[qy][qx]);
            FillRect(picture.dc(), Rect{static_cast<std::int16_t>(320 * qx), static_cast<std::int16_t>(240 * qy),
                                        static_cast<std::int16_t>(320 * qx + 320), static_cast<std::int16_t>(240 * qy + 240)},
                     brush);
            DeleteObject(brush);
        }
    }
    // The near-black background matches none of the quarters, so a pixel that was never written,
    // or written outside the thumbnail, shows up.
    MemorySurface thumb(140, 100, RGB(1, 1, 1));
    // The expected split fits sampling at pixel centres: row 49 reads 49.5 * 480 / 99 = 240, the
    // first row of the lower half, whereas its top edge would give 237.6, still in the upper half.
    // Column 65 reads 317.6, left of the seam at 320, and column 66 reads 322.4, right of it.
    ASSERT_TRUE(StretchBlt(thumb.dc(), 0, 0, 132, 99, picture.dc(), 0, 0, 640, 480, SRCCOPY));
    for (int y = 0; y < 99; ++y) {
        for (int x = 0; x < 132; ++x) {
            // Exactly half of each axis goes to each quarter (49.5 rows: the middle row
            // falls to the lower half), with no mixed colours at the seams.
            const ColorRef expected = quarters[y >= 49 ? 1 : 0][x >= 66 ? 1 : 0];
            // ASSERT stops at the first wrong pixel; otherwise a shifted seam could report
            // failures for many of the 13,068 pixels.
            ASSERT_EQ(thumb.at(x, y), expected) << x << "," << y;
        }
    }
    EXPECT_EQ(thumb.at(132, 0), RGB(1, 1, 1)) << "nothing beyond the thumbnail";
    EXPECT_EQ(thumb.at(0, 99), RGB(1, 1, 1));
}

TEST(BitmapTest, StretchingUpRepeatsPixelsAndIgnoresTheAspectRatio) {
    MemorySurface source(2, 1);
    SetPixel(source.dc(), 0, 0, RGB(255, 0, 0));
    SetPixel(source.dc(), 1, 0, RGB(0, 0, 255));
    MemorySurface target(6, 3);
    // The scale is 3 both ways here, so each source pixel fills three columns, and the single
    // source row fills all three target rows.
    ASSERT_TRUE(StretchBlt(target.dc(), 0, 0, 6, 3, source.dc(), 0, 0, 2, 1, SRCCOPY));
    const std::map<ColorRef, char> legend = {{RGB(255, 0, 0), 'r'}, {RGB(0, 0, 255), 'b'}};
    EXPECT_EQ(target.picture(legend), (std::vector<std::string>{"rrrbbb", "rrrbbb", "rrrbbb"}));
    // A negative width on one side mirrors.
    ASSERT_TRUE(StretchBlt(target.dc(), 5, 0, -6, 1, source.dc(), 0, 0, 2, 1, SRCCOPY));
    // Starting at column 5 and running 6 pixels leftwards covers columns 5 to 0, so the source's
    // left, red pixel ends up in columns 5 to 3. Only row 0 is redrawn, as the height is 1.
    EXPECT_EQ(target.picture(legend)[0], "bbbrrr");
}

}  // namespace
