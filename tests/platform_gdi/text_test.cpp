// Text: the system font's metrics, opaque and transparent output, fonts by size.
#include <gtest/gtest.h>

#include "memory_surface.h"
#include "platform/gdi.h"
#include "platform/window.h"

namespace {

using namespace platform;
using gdi_test::MemorySurface;

// Text needs the platform's application object.
class PlatformEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // Static storage keeps argc and argv valid after SetUp returns.
        static int argc = 1;
        static char name[] = "test_platform_gdi";
        static char* argv[] = {name, nullptr};
        InitPlatform(argc, argv);
    }
    void TearDown() override { ShutdownPlatform(); }
};
// The initialiser registers the environment before main runs the tests. Googletest takes ownership
// of the object, so nothing here deletes it.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new PlatformEnvironment);

struct Box {
    int left, top, right, bottom;   // right and bottom exclusive
    // Half open on both axes: Box{5, 6, 45, 22} holds x from 5 to 44 and y from 6 to 21, which is
    // 40 by 16 pixels.
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// Counts the pixels of each colour inside and outside a box.
struct Census {
    int insideText = 0, insideBackground = 0, insideOther = 0, outsideChanged = 0;
};
// Puts each pixel of the w by h surface in one class. Outside the box a pixel counts as changed
// when it is not white, so this works for surfaces that start white. The text colour is compared
// first, so if both colours were equal the pixels would count as text.
Census Count(const MemorySurface& s, int w, int h, const Box& box, ColorRef text, ColorRef background) {
    Census c;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const ColorRef p = s.at(x, y);
            if (!box.contains(x, y)) {
                // The comparison gives 0 or 1, so this counts the pixels that differ.
                c.outsideChanged += p != RGB(255, 255, 255);
            } else if (p == text) {
                ++c.insideText;
            } else if (p == background) {
                ++c.insideBackground;
            } else {
                ++c.insideOther;
            }
        }
    }
    return c;
}

TEST(TextTest, TheSystemFontIsASansFaceAbout16PixelsHigh) {
    MemorySurface surface(4, 4);
    TextMetric tm;
    ASSERT_TRUE(GetTextMetrics(surface.dc(), tm));
    EXPECT_GE(tm.height, 14);
    EXPECT_LE(tm.height, 18);
    EXPECT_EQ(tm.height, tm.ascent + tm.descent);
    EXPECT_GT(tm.aveCharWidth, 4);
    EXPECT_GE(tm.maxCharWidth, tm.aveCharWidth);
    EXPECT_EQ(GetTextExtent(surface.dc(), ""), 0);
    // Both strings have four letters, so a difference in extent shows that the face is
    // proportional.
    EXPECT_GT(GetTextExtent(surface.dc(), "WWWW"), GetTextExtent(surface.dc(), "iiii"));
}

TEST(TextTest, OpaqueTextFillsItsCellWithTheBackgroundColour) {
    constexpr int kW = 120, kH = 30;
    MemorySurface surface(kW, kH);
    const Hdc dc = surface.dc();
    SetTextColor(dc, RGB(0, 0, 128));
    SetBkColor(dc, RGB(192, 192, 192));
    ASSERT_TRUE(TextOut(dc, 5, 6, "Slide 1"));
    TextMetric tm;
    GetTextMetrics(dc, tm);
    // The cell starts at the output point and takes its size from the font: with a height of 16
    // the rows would run from 6 to 21, and bottom would be 22.
    const Box cell{5, 6, 5 + GetTextExtent(dc, "Slide 1"), 6 + tm.height};
    const Census c = Count(surface, kW, kH, cell, RGB(0, 0, 128), RGB(192, 192, 192));
    EXPECT_GT(c.insideText, 20);
    EXPECT_GT(c.insideBackground, c.insideText);
    EXPECT_EQ(c.insideOther, 0) << "no antialiased pixels";
    EXPECT_EQ(c.outsideChanged, 0);
}

TEST(TextTest, TransparentTextLeavesTheBackgroundAlone) {
    constexpr int kW = 120, kH = 30;
    MemorySurface surface(kW, kH);
    const Hdc dc = surface.dc();
    // SetBkMode returns the mode it replaces, which shows the starting state here.
    EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE) << "surfaces start opaque";
    // Grey is set on purpose although the mode is transparent: if it were painted, its pixels
    // would land in insideOther, because Count is given white as the background below.
    SetBkColor(dc, RGB(192, 192, 192));
    ASSERT_TRUE(TextOut(dc, 2, 2, "Pointer"));
    TextMetric tm;
    GetTextMetrics(dc, tm);
    const Box cell{2, 2, 2 + GetTextExtent(dc, "Pointer"), 2 + tm.height};
    // No text colour was set, so the glyphs are expected in the default black.
    const Census c = Count(surface, kW, kH, cell, RGB(0, 0, 0), RGB(255, 255, 255));
    EXPECT_GT(c.insideText, 20);
    EXPECT_EQ(c.insideOther, 0);
    EXPECT_EQ(c.outsideChanged, 0);
}

TEST(TextTest, FontsAreSizedInPointsAndSelectedLikeOtherObjects) {
    MemorySurface surface(4, 4);
    const Hfont small = CreateFont("Times New Roman", 10, false);
    const Hfont large = CreateFont("Times New Roman", 20, true);
    TextMetric smallMetrics, largeMetrics;
    // SelectObject returns the object it displaces. It is kept so that it can be selected again at
    // the end.
    const Hgdiobj old = SelectObject(surface.dc(), small);
    EXPECT_EQ(old, GetStockObject(SYSTEM_FONT));
    GetTextMetrics(surface.dc(), smallMetrics);
    SelectObject(surface.dc(), large);
    GetTextMetrics(surface.dc(), largeMetrics);
    // Putting the old font back leaves neither new font selected when both are deleted below.
    SelectObject(surface.dc(), old);
    // Twice the point size should give about twice the height; asking for more than one and a half
    // times leaves room for rounding. A small height of 15 needs a large one above 22.
    EXPECT_GT(largeMetrics.height, smallMetrics.height * 3 / 2);
    EXPECT_TRUE(DeleteObject(small));
    EXPECT_TRUE(DeleteObject(large));
}

}  // namespace
