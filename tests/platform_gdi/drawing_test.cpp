// Lines, rectangles and fills on a memory surface, checked pixel by pixel, and the
// rules for selecting and deleting drawing objects.
#include <gtest/gtest.h>

#include <functional>

#include "memory_surface.h"
#include "platform/gdi.h"
#include "platform/testing.h"

namespace {

using namespace platform;
using gdi_test::MemorySurface;

// One letter for each colour the pictured cases leave on a surface; the 192 grey is what
// LTGRAY_BRUSH fills with.
const std::map<ColorRef, char> kLegend = {
    {RGB(255, 255, 255), '.'}, {RGB(0, 0, 0), '#'}, {RGB(192, 192, 192), 'g'}, {RGB(255, 0, 0), 'r'}};

// Draws with a pen of the given style and width and restores the surface's own pen.
void WithPen(Hdc dc, int style, int width, ColorRef colour, const std::function<void()>& draw) {
    const Hpen pen = CreatePen(style, width, colour);
    // The previous pen is kept because the new one can only be deleted after another has taken its
    // place.
    const Hgdiobj old = SelectObject(dc, pen);
    draw();
    SelectObject(dc, old);
    // Succeeds only because the pen was let go on the line before; a pen still selected makes
    // DeleteObject return false.
    EXPECT_TRUE(DeleteObject(pen));
}

// One row of the table: draw gets the context of a fresh white surface, and expected lists its
// eight rows from the top, ten characters each.
struct ShapeCase {
    const char* name;
    std::function<void(Hdc)> draw;
    std::vector<std::string> expected;   // 10 x 8 pixels
};

TEST(DrawingTest, ShapesFollowTheRasterRules) {
    // Thin and wide pens treat the end point differently. The thin line from x = 1 to 6 sets
    // columns 1 to 5, while the width-3 line from 3 to 6 covers columns 2 to 7, since its round
    // ends reach one pixel past both points.
    const ShapeCase cases[] = {
        {"a thin line leaves out its end point",
         [](Hdc dc) { MoveTo(dc, 1, 1); LineTo(dc, 6, 1); },
         {"..........", ".#####....", "..........", "..........", "..........", "..........", "..........",
          ".........."}},
        {"width 0 draws like width 1, also diagonally",
         [](Hdc dc) { WithPen(dc, PS_SOLID, 0, RGB(0, 0, 0), [&] { MoveTo(dc, 0, 0); LineTo(dc, 4, 4); }); },
         {"#.........", ".#........", "..#.......", "...#......", "..........", "..........", "..........",
          ".........."}},
        {"a width-3 pen is 3 pixels across with round ends",
         [](Hdc dc) { WithPen(dc, PS_SOLID, 3, RGB(255, 0, 0), [&] { MoveTo(dc, 3, 3); LineTo(dc, 6, 3); }); },
         {"..........", "..........", "..rrrrrr..", "..rrrrrr..", "..rrrrrr..", "..........", "..........",
          ".........."}},
        {"a width-2 pen is 2 pixels across",
         [](Hdc dc) { WithPen(dc, PS_SOLID, 2, RGB(255, 0, 0), [&] { MoveTo(dc, 2, 4); LineTo(dc, 7, 4); }); },
         {"..........", "..........", "..........", ".rrrrrrr..", ".rrrrrrr..", "..........", "..........",
          ".........."}},
        {"a null pen draws nothing",
         [](Hdc dc) { WithPen(dc, PS_NULL, 1, RGB(0, 0, 0), [&] { MoveTo(dc, 0, 0); LineTo(dc, 9, 7); }); },
         {"..........", "..........", "..........", "..........", "..........", "..........", "..........",
          ".........."}},
        {"a rectangle excludes its right and bottom edges",
         [](Hdc dc) {
             // Stock objects are selected without being restored or deleted: they are not the
             // test's to delete, and the surface is used for this case only.
             SelectObject(dc, GetStockObject(LTGRAY_BRUSH));
             // The black outline runs along columns 1 to 6 and rows 1 to 4, inside the given 7 and
             // 5, which leaves a grey inside of 4 x 2 pixels.
             Rectangle(dc, 1, 1, 7, 5);
         },
         {"..........", ".######...", ".#gggg#...", ".#gggg#...", ".######...", "..........", "..........",
          ".........."}},
        {"without an outline the fill stops a pixel short",
         [](Hdc dc) {
             SelectObject(dc, GetStockObject(NULL_PEN));
             SelectObject(dc, GetStockObject(BLACK_BRUSH));
             // Same corners as the grey case, but column 6 and row 4, where the outline would have
             // run, now stay white, so the fill is 5 x 3 pixels.
             Rectangle(dc, 1, 1, 7, 5);
         },
         {"..........", ".#####....", ".#####....", ".#####....", "..........", "..........", "..........",
          ".........."}},
        {"a hollow brush leaves the inside alone; corners given backwards are put right",
         [](Hdc dc) {
             SelectObject(dc, GetStockObject(NULL_BRUSH));
             // Gives the same result as corners (1, 2) and (5, 6): an outline on columns 1 to 4
             // and rows 2 to 5, drawn with the black pen a new surface starts with.
             Rectangle(dc, 5, 6, 1, 2);
         },
         {"..........", "..........", ".####.....", ".#..#.....", ".#..#.....", ".####.....", "..........",
          ".........."}},
        {"FillRect covers left to right - 1 and top to bottom - 1",
         [](Hdc dc) { FillRect(dc, Rect{2, 1, 5, 3}, GetStockObject(BLACK_BRUSH)); },
         {"..........", "..###.....", "..###.....", "..........", "..........", "..........", "..........",
          ".........."}},
        {"a pixel set outside the surface is refused",
         [](Hdc dc) {
             // Column 10 is the first one past a width of 10. The next call sets the last valid
             // pixel, (9, 7), and returns the colour it set, so the two together pin down the
             // edge.
             EXPECT_EQ(SetPixel(dc, 10, 0, RGB(0, 0, 0)), CLR_INVALID);
             EXPECT_EQ(SetPixel(dc, 9, 7, RGB(0, 0, 0)), RGB(0, 0, 0));
         },
         {"..........", "..........", "..........", "..........", "..........", "..........", "..........",
          ".........#"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new surface for each case keeps the pens, brushes and pixels one case leaves behind
        // from reaching the next.
        MemorySurface surface(10, 8);
        c.draw(surface.dc());
        EXPECT_EQ(surface.picture(kLegend), c.expected);
    }
}

TEST(DrawingTest, LinesContinueFromTheCurrentPosition) {
    MemorySurface surface(10, 8);
    const Hdc dc = surface.dc();
    MoveTo(dc, 1, 1);
    LineTo(dc, 4, 1);
    LineTo(dc, 4, 4);
    // The position moves to the end of each line even though that pixel is not drawn. The first
    // line stops at column 3, the second fills the corner (4, 1) as its start, and (4, 4) stays
    // white.
    EXPECT_EQ(GetCurrentPosition(dc), (Point{4, 4}));
    EXPECT_EQ(surface.picture(kLegend),
              (std::vector<std::string>{"..........", ".####.....", "....#.....", "....#.....", "..........",
                                        "..........", "..........", ".........."}));
}

TEST(DrawingTest, AHugePenWidthIsDrawnWithinTheSurface) {
    MemorySurface surface(10, 8);
    // The pen reaches about 15,000 pixels to each side of a 10 x 8 surface, so drawing has to be
    // cut to the surface. Two opposite corners turning black show that it covers everything.
    WithPen(surface.dc(), PS_SOLID, 30000, RGB(0, 0, 0), [&] {
        MoveTo(surface.dc(), 5, 4);
        LineTo(surface.dc(), 6, 4);
    });
    EXPECT_EQ(surface.at(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(surface.at(9, 7), RGB(0, 0, 0));
}

TEST(DrawingTest, ObjectsSelectedSomewhereAreDeletedOnlyWhenLetGo) {
    MemorySurface surface(4, 4);
    const Hdc dc = surface.dc();
    const Hpen pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    const Hgdiobj old = SelectObject(dc, pen);
    EXPECT_EQ(old, GetStockObject(BLACK_PEN)) << "a new surface starts with the black pen";
    // The refusal is not the end of it: the request is remembered, and the pen is deleted when it
    // is next let go.
    EXPECT_FALSE(DeleteObject(pen));
    MoveTo(dc, 0, 0);
    LineTo(dc, 3, 0);
    EXPECT_EQ(surface.at(1, 0), RGB(255, 0, 0)) << "the pen still works while selected";
    // Still returns the pen's handle, although this same call deselects it and so carries out the
    // deletion asked for above.
    EXPECT_EQ(SelectObject(dc, old), pen);
    EXPECT_EQ(SelectObject(dc, pen), 0) << "the pen went once it was no longer selected";

    // Stock objects cannot be deleted at all, selected or not; the next check shows the brush can
    // still be had afterwards.
    EXPECT_FALSE(DeleteObject(GetStockObject(WHITE_BRUSH)));
    EXPECT_NE(GetStockObject(WHITE_BRUSH), 0);
    EXPECT_EQ(GetStockObject(999), 0);
}

TEST(DrawingTest, ABitmapLivesInOneMemorySurfaceAtATime) {
    MemorySurface first(4, 4);
    const Hdc second = CreateCompatibleDC(0);
    // Selecting the bitmap a second time fails with 0 and does not take it away from the first
    // surface, as the refused deletion then confirms.
    EXPECT_EQ(SelectObject(second, first.bitmap()), 0);
    EXPECT_FALSE(DeleteObject(first.bitmap())) << "still selected into the first surface";
    DeleteDC(second);
}

TEST(DrawingTest, TheDeviceIsAPaletteDeviceUnlessATestMakesItA16ColourDisplay) {
    // The values GetDeviceCaps must report in each mode; 4 bits a pixel gives the 16 colours, and
    // such a display has no palette entries to count.
    struct Case {
        bool palette;
        int sizePalette, reserved, bitsPerPixel;
    };
    // The palette case is repeated at the end on purpose: the setting belongs to no single
    // context, so it must be put back for later tests, and this also checks switching in both
    // directions. The checks are EXPECT rather than ASSERT so that a failure does not leave the
    // loop before that last step.
    for (const Case c : {Case{true, 256, 20, 8}, Case{false, 0, 0, 4}, Case{true, 256, 20, 8}}) {
        platform::testing::SetPaletteDevice(c.palette);
        // RASTERCAPS returns a set of flags, so the palette bit is masked out and turned into a
        // bool before the comparison.
        EXPECT_EQ((GetDeviceCaps(0, RASTERCAPS) & RC_PALETTE) != 0, c.palette);
        EXPECT_EQ(GetDeviceCaps(0, SIZEPALETTE), c.sizePalette) << c.palette;
        EXPECT_EQ(GetDeviceCaps(0, NUMRESERVED), c.reserved) << c.palette;
        EXPECT_EQ(GetDeviceCaps(0, BITSPIXEL), c.bitsPerPixel) << c.palette;
    }
}

}  // namespace
