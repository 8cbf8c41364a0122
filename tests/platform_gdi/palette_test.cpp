// Logical palettes on the emulated palette device: the static colours, explicit
// entries that name system slots, realisation, and palette-index colours.
#include <gtest/gtest.h>

#include <vector>

#include "memory_surface.h"
#include "platform/gdi.h"

namespace {

using namespace platform;
using gdi_test::MemorySurface;

ColorRef AsColour(const PaletteEntry& e) { return RGB(e.red, e.green, e.blue); }

// The program's default palette: 256 entries that name system slots 0 to 255.
std::vector<PaletteEntry> ExplicitEntries() {
    std::vector<PaletteEntry> entries(256);
    for (int i = 0; i < 256; ++i) entries[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i), 0, 0, PC_EXPLICIT};
    return entries;
}

// A 16-colour picture's palette laid over the explicit one: entries 0 to 15 from the
// picture, the rest copied from the explicit palette without its flags.
std::vector<PaletteEntry> PictureOverExplicit(const std::vector<PaletteEntry>& picture) {
    std::vector<PaletteEntry> entries = ExplicitEntries();
    for (auto& e : entries) e.flags = 0;
    std::copy(picture.begin(), picture.end(), entries.begin());
    return entries;
}

const std::vector<PaletteEntry> kPicture = {
    {0, 0, 0, 0},     {17, 34, 51, 0},   {200, 10, 10, 0}, {10, 200, 10, 0}, {10, 10, 200, 0}, {90, 90, 90, 0},
    {250, 250, 5, 0}, {5, 250, 250, 0},  {1, 2, 3, 0},     {4, 5, 6, 0},     {7, 8, 9, 0},     {33, 66, 99, 0},
    {99, 66, 33, 0},  {128, 0, 128, 0},  {77, 77, 77, 0},  {255, 255, 255, 0},
};

ColorRef Painted(Hdc dc, ColorRef colour) {
    const Hbrush brush = CreateSolidBrush(colour);
    FillRect(dc, Rect{0, 0, 1, 1}, brush);
    DeleteObject(brush);
    return GetPixel(dc, 0, 0);
}

TEST(PaletteTest, TheStaticColoursAreTheDefaultPalette) {
    const Hpalette defaults = GetStockObject(DEFAULT_PALETTE);
    ASSERT_EQ(GetPaletteSize(defaults), 20);
    PaletteEntry e[20];
    ASSERT_EQ(GetPaletteEntries(defaults, 0, 20, e), 20);
    struct { int entry, slot; ColorRef colour; } statics[] = {
        {0, 0, RGB(0, 0, 0)},          {7, 7, RGB(192, 192, 192)},  {9, 9, RGB(166, 202, 240)},
        {10, 246, RGB(255, 251, 240)}, {12, 248, RGB(128, 128, 128)}, {19, 255, RGB(255, 255, 255)},
    };
    for (const auto& s : statics) {
        SCOPED_TRACE(s.entry);
        EXPECT_EQ(AsColour(e[s.entry]), s.colour);
        EXPECT_EQ(AsColour(GetSystemPaletteEntry(s.slot)), s.colour);
    }
    EXPECT_EQ(GetPaletteEntries(defaults, 18, 10, e), 2) << "only what the palette holds";
    EXPECT_EQ(GetPaletteEntries(defaults, 0, 0, nullptr), 20);
}

TEST(PaletteTest, ExplicitEntriesShowTheSystemSlotTheyName) {
    MemorySurface surface(2, 2);
    const auto entries = ExplicitEntries();
    const Hpalette explicitPalette = CreatePalette(0x300, entries);
    ASSERT_NE(explicitPalette, 0);
    const Hpalette old = SelectPalette(surface.dc(), explicitPalette, false);
    EXPECT_EQ(old, GetStockObject(DEFAULT_PALETTE));
    EXPECT_EQ(RealizePalette(surface.dc()), 0) << "explicit entries change nothing";
    for (int i : {0, 7, 100, 246, 255}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Painted(surface.dc(), PALETTEINDEX(static_cast<std::uint16_t>(i))), AsColour(GetSystemPaletteEntry(i)));
    }
    // The entries themselves read back as stored: red = index, flag explicit.
    PaletteEntry e{};
    ASSERT_EQ(GetPaletteEntries(explicitPalette, 200, 1, &e), 1);
    EXPECT_EQ(e.red, 200);
    EXPECT_EQ(e.flags, PC_EXPLICIT);
    SelectPalette(surface.dc(), old, false);
    EXPECT_TRUE(DeleteObject(explicitPalette));
}

TEST(PaletteTest, APicturePaletteOverTheExplicitOneShowsThePicturesColours) {
    MemorySurface surface(2, 2);
    const auto entries = PictureOverExplicit(kPicture);
    const Hpalette palette = CreatePalette(0x300, entries);
    ASSERT_NE(palette, 0);

    // Entries 16 to 255 carry the explicit palette's red values, without flags.
    PaletteEntry e{};
    ASSERT_EQ(GetPaletteEntries(palette, 16, 1, &e), 1);
    EXPECT_EQ(AsColour(e), RGB(16, 0, 0));
    EXPECT_EQ(e.flags, 0);

    const Hpalette old = SelectPalette(surface.dc(), palette, false);
    EXPECT_GT(RealizePalette(surface.dc()), 0);
    EXPECT_EQ(RealizePalette(surface.dc()), 0) << "realising again changes nothing";
    for (std::uint16_t i = 0; i < kPicture.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Painted(surface.dc(), PALETTEINDEX(i)), AsColour(kPicture[i]));
    }
    // The statics are never given away.
    EXPECT_EQ(AsColour(GetSystemPaletteEntry(7)), RGB(192, 192, 192));
    EXPECT_EQ(AsColour(GetSystemPaletteEntry(249)), RGB(255, 0, 0));
    // 13 picture colours and 223 reds fill the 236 free slots; the reds from 240 on
    // find none and show the nearest colour there is, the static red.
    EXPECT_EQ(Painted(surface.dc(), PALETTEINDEX(239)), RGB(239, 0, 0));
    EXPECT_EQ(Painted(surface.dc(), PALETTEINDEX(250)), RGB(255, 0, 0));

    // The default palette's explicit entries now show what the picture put into the
    // system palette: slot 10 holds the first colour that was not a static one.
    const Hpalette explicitPalette = CreatePalette(0x300, ExplicitEntries());
    SelectPalette(surface.dc(), explicitPalette, false);
    EXPECT_EQ(RealizePalette(surface.dc()), 0);
    EXPECT_EQ(Painted(surface.dc(), PALETTEINDEX(10)), RGB(17, 34, 51));

    SelectPalette(surface.dc(), old, false);
    DeleteObject(explicitPalette);
    DeleteObject(palette);
}

TEST(PaletteTest, PlainColoursIgnoreThePaletteAndIndicesPastItNameEntryZero) {
    MemorySurface surface(2, 2);
    const std::vector<PaletteEntry> two = {{10, 20, 30, 0}, {40, 50, 60, 0}};
    const Hpalette palette = CreatePalette(0x300, two);
    const Hpalette old = SelectPalette(surface.dc(), palette, false);
    RealizePalette(surface.dc());
    EXPECT_EQ(Painted(surface.dc(), RGB(1, 2, 3)), RGB(1, 2, 3));
    EXPECT_EQ(Painted(surface.dc(), PALETTEINDEX(1)), RGB(40, 50, 60));
    EXPECT_EQ(Painted(surface.dc(), PALETTEINDEX(7)), RGB(10, 20, 30));
    SelectPalette(surface.dc(), old, false);
    DeleteObject(palette);
}

TEST(PaletteTest, EqualColoursShareTheLowestSlotThatHoldsThemUnlessAnEntryAsksForItsOwn) {
    MemorySurface surface(2, 2);
    const PaletteEntry a{61, 62, 63, 0}, b{71, 72, 73, 0}, c{81, 82, 83, 0};
    const PaletteEntry ownA{a.red, a.green, a.blue, PC_NOCOLLAPSE};
    const PaletteEntry grey{192, 192, 192, 0};   // a static colour, slot 7
    const std::vector<PaletteEntry> front = {a, a, ownA, b, a, grey, ownA};
    const Hpalette frontPalette = CreatePalette(0x300, front);
    const Hpalette old = SelectPalette(surface.dc(), frontPalette, false);
    RealizePalette(surface.dc());
    // a takes slot 10 and is shared; each entry of its own takes the next free slot.
    EXPECT_EQ(AsColour(GetSystemPaletteEntry(10)), AsColour(a));
    EXPECT_EQ(AsColour(GetSystemPaletteEntry(11)), AsColour(a));
    EXPECT_EQ(AsColour(GetSystemPaletteEntry(12)), AsColour(b));
    EXPECT_EQ(AsColour(GetSystemPaletteEntry(13)), AsColour(a));
    for (std::uint16_t i = 0; i < front.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Painted(surface.dc(), PALETTEINDEX(i)), AsColour(front[i]));
    }
    {
        // Another palette realised in the foreground elsewhere takes the slots over; the
        // shared entries show what slot 10 holds now, the entries of their own theirs.
        MemorySurface other(2, 2);
        const std::vector<PaletteEntry> over = {{1, 1, 1, 0}, {2, 2, 2, 0}, {3, 3, 3, 0}, {4, 4, 4, 0}};
        const Hpalette overPalette = CreatePalette(0x300, over);
        const Hpalette otherOld = SelectPalette(other.dc(), overPalette, false);
        RealizePalette(other.dc());
        const ColorRef expected[] = {RGB(1, 1, 1), RGB(1, 1, 1), RGB(2, 2, 2), RGB(3, 3, 3), RGB(1, 1, 1), AsColour(grey), RGB(4, 4, 4)};
        for (std::uint16_t i = 0; i < front.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(Painted(surface.dc(), PALETTEINDEX(i)), expected[i]);
        }
        SelectPalette(other.dc(), otherOld, false);
        DeleteObject(overPalette);
    }
    SelectPalette(surface.dc(), frontPalette, false);
    RealizePalette(surface.dc());

    // In the background the colours already there are shared and only c takes a slot.
    const std::vector<PaletteEntry> back = {b, c, a, grey};
    const Hpalette backPalette = CreatePalette(0x300, back);
    SelectPalette(surface.dc(), backPalette, true);
    EXPECT_EQ(RealizePalette(surface.dc()), 1);
    EXPECT_EQ(AsColour(GetSystemPaletteEntry(14)), AsColour(c));
    for (std::uint16_t i = 0; i < back.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Painted(surface.dc(), PALETTEINDEX(i)), AsColour(back[i]));
    }
    // The explicit palette names the slots: a is in 10, 11 and 13, b in 12.
    const Hpalette explicitPalette = CreatePalette(0x300, ExplicitEntries());
    SelectPalette(surface.dc(), explicitPalette, false);
    RealizePalette(surface.dc());
    EXPECT_EQ(Painted(surface.dc(), PALETTEINDEX(13)), AsColour(a));
    EXPECT_EQ(Painted(surface.dc(), PALETTEINDEX(14)), AsColour(c));

    SelectPalette(surface.dc(), old, false);
    DeleteObject(explicitPalette);
    DeleteObject(frontPalette);
    DeleteObject(backPalette);
}

TEST(PaletteTest, ABackgroundPaletteDoesNotTakeSlotsFromTheForegroundOne) {
    MemorySurface surface(2, 2);
    std::vector<PaletteEntry> front;   // enough distinct colours to fill every free slot
    for (int i = 0; i < 236; ++i) front.push_back({static_cast<std::uint8_t>(i), 1, 2, 0});
    const std::vector<PaletteEntry> back = {{12, 23, 34, 0}, {250, 0, 0, 0}};
    const Hpalette frontPalette = CreatePalette(0x300, front);
    const Hpalette backPalette = CreatePalette(0x300, back);

    const Hpalette old = SelectPalette(surface.dc(), frontPalette, false);
    RealizePalette(surface.dc());
    std::vector<ColorRef> before;
    for (int i = 0; i < 256; ++i) before.push_back(AsColour(GetSystemPaletteEntry(i)));

    SelectPalette(surface.dc(), backPalette, true);
    RealizePalette(surface.dc());
    for (int i = 0; i < 256; ++i) EXPECT_EQ(AsColour(GetSystemPaletteEntry(i)), before[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(Painted(surface.dc(), PALETTEINDEX(0)), RGB(12, 1, 2)) << "the nearest colour shown";
    EXPECT_EQ(Painted(surface.dc(), PALETTEINDEX(1)), RGB(255, 0, 0)) << "the nearest static colour";

    SelectPalette(surface.dc(), old, false);
    DeleteObject(frontPalette);
    DeleteObject(backPalette);
}

TEST(PaletteTest, BadPalettesAreRefused) {
    const std::vector<PaletteEntry> one(1);
    EXPECT_EQ(CreatePalette(0x200, one), 0);
    EXPECT_EQ(CreatePalette(0x300, {}), 0);
    EXPECT_EQ(SelectPalette(0, GetStockObject(DEFAULT_PALETTE), false), 0);
    EXPECT_EQ(RealizePalette(0), 0);
    EXPECT_EQ(GetPaletteSize(GetStockObject(WHITE_BRUSH)), 0);
}

}  // namespace
