// Slide rendering in the real main window: the colours shown, the palettes made,
// the scroll ranges and steps, and releasing the view.
#include <gtest/gtest.h>

#include "app/shell.h"
#include "app/state.h"
#include "platform/gdi.h"
#include "platform/testing.h"
#include "platform/testing_wm.h"
#include "platform/window.h"
#include "presentation/display.h"
#include "presentation_env.h"

namespace {

using prestest::SixteenColourAt;
using prestest::SixteenColourSlide;

class DisplayTest : public prestest::PresentationEnv {
protected:
    void SetUp() override {
        PresentationEnv::SetUp();
        Start();
        SetClientSize(300, 200);
    }
    // Opens a presentation of the given slides through command 18.
    void OpenSlides(const std::vector<prs_fixture::Record>& slides) {
        LoadFile(WritePrs("show.prs", slides));
        ASSERT_TRUE(app::State().imageShown) << "the first slide did not show";
    }
    void Range(int bar, int& minPos, int& maxPos) { platform::GetScrollRange(window_, bar, minPos, maxPos); }
    int HorizontalMax() {
        int lo = 0, hi = 0;
        Range(platform::SB_HORZ, lo, hi);
        return hi;
    }
    int VerticalMax() {
        int lo = 0, hi = 0;
        Range(platform::SB_VERT, lo, hi);
        return hi;
    }
};

TEST_F(DisplayTest, ShowsTheSlideAtNaturalSizeWithGreyAroundIt) {
    OpenSlides({SixteenColourSlide(40, 24, "PICS\\ONE.BMP")});
    EXPECT_EQ(Title(), "PC Corvane 1.1   Image - PICS\\ONE.BMP  Slide 1 of 1");
    for (auto [x, y] : {std::pair{0, 0}, {39, 0}, {0, 23}, {39, 23}, {17, 9}}) {
        EXPECT_EQ(Shown(x, y), SixteenColourAt(x, y)) << x << "," << y;
    }
    // Outside the image the class background shows; there are no bars.
    EXPECT_EQ(Shown(40, 5), platform::RGB(192, 192, 192));
    EXPECT_EQ(Shown(5, 24), platform::RGB(192, 192, 192));
    EXPECT_EQ(HorizontalMax(), 0);
    EXPECT_EQ(VerticalMax(), 0);

    // Another repaint shows the same.
    app::RedrawMainWindow();
    EXPECT_EQ(Shown(17, 9), SixteenColourAt(17, 9));
}

TEST_F(DisplayTest, ASixteenColourSlideFillsThePaletteAfterTheDefaultOne) {
    OpenSlides({SixteenColourSlide(8, 8, "x")});
    std::vector<platform::PaletteEntry> entries(256);
    ASSERT_EQ(platform::GetPaletteEntries(app::State().currentPalette, 0, 256, entries.data()), 256);
    for (int i : {0, 7, 15}) {
        EXPECT_EQ(entries[i].red, 16 * i);
        EXPECT_EQ(entries[i].green, 255 - 16 * i);
        EXPECT_EQ(entries[i].blue, 8 * i);
    }
    for (int i : {16, 100, 255}) {
        EXPECT_EQ(entries[i].red, i) << i;
        EXPECT_EQ(entries[i].green, 0);
        EXPECT_EQ(entries[i].blue, 0);
        EXPECT_EQ(entries[i].flags, 0);
    }
}

TEST_F(DisplayTest, ATrueColourPictureHasNoPaletteOfItsOwn) {
    LoadFile(Picture("pil-rgb24.bmp"));
    ASSERT_TRUE(app::State().imageShown);
    EXPECT_EQ(app::State().currentPalette, 0);
    EXPECT_EQ(Title(), "Image - " + Picture("pil-rgb24.bmp"));
    // The source picture's top-left corner is red, its bottom-right white.
    EXPECT_EQ(Shown(0, 0), platform::RGB(255, 0, 0));
    EXPECT_EQ(Shown(36, 22), platform::RGB(255, 255, 255));
}

TEST_F(DisplayTest, AnImageTenPixelsWiderThanTheWindowGetsOnlyAHorizontalBar) {
    const platform::Rect client = Client();
    OpenSlides({SixteenColourSlide(static_cast<std::uint32_t>(client.width() + 10), 50, "wide")});
    const int vbar = platform::GetSystemMetrics(platform::SM_CXVSCROLL);
    EXPECT_EQ(HorizontalMax(), 10 - 1 + vbar);
    EXPECT_EQ(VerticalMax(), 0);
}

TEST_F(DisplayTest, ScrollsByAQuarterPerLineAndAClientSizePerPageOnlyOnThumbRelease) {
    SetClientSize(203, 150);
    OpenSlides({SixteenColourSlide(900, 700, "big")});
    const int page = Client().width();   // the client area without the bars
    const int line = page / 4;
    auto pos = [&] { return platform::GetScrollPos(window_, platform::SB_HORZ); };

    struct Step {
        int request;
        int position;
        int moved;
        int expectedPos;
    };
    const Step steps[] = {
        {platform::SB_LINELEFT, 0, 0, 0},               // at the start nothing moves
        {platform::SB_LINERIGHT, 0, 1, line},
        {platform::SB_PAGERIGHT, 0, 1, line + page},
        {platform::SB_THUMBTRACK, 400, 0, line + page},  // dragging does not move the view
        {platform::SB_THUMBPOSITION, 400, 1, 400},
        {platform::SB_PAGELEFT, 0, 1, 400 - page},
        {platform::SB_THUMBPOSITION, 5000, 1, HorizontalMax()},
        {platform::SB_ENDSCROLL, 0, 0, HorizontalMax()},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.request);
        EXPECT_EQ(presentation::ScrollView(window_, platform::SB_HORZ, s.position, s.request), s.moved);
        EXPECT_EQ(pos(), s.expectedPos);
    }
    // The window shows the image from the scroll position on.
    const int x = pos();
    EXPECT_EQ(Shown(0, 0), SixteenColourAt(x, 0));
    EXPECT_EQ(Shown(37, 20), SixteenColourAt(x + 37, 20));
}

TEST_F(DisplayTest, Line203PixelsWideScrollsFiftyPerLine) {
    OpenSlides({SixteenColourSlide(2000, 100, "long")});
    // Fit the client area to 203 pixels with the bar showing.
    const platform::Rect outer = WindowRect();
    platform::MoveWindow(window_, outer.left, outer.top, outer.width() + (203 - Client().width()), outer.height(),
                         true);
    platform::testing::ProcessPendingMessages();
    ASSERT_EQ(Client().width(), 203);
    EXPECT_EQ(presentation::ScrollView(window_, platform::SB_HORZ, 0, platform::SB_LINERIGHT), 1);
    EXPECT_EQ(platform::GetScrollPos(window_, platform::SB_HORZ), 50);
    EXPECT_EQ(presentation::ScrollView(window_, platform::SB_HORZ, 0, platform::SB_PAGERIGHT), 1);
    EXPECT_EQ(platform::GetScrollPos(window_, platform::SB_HORZ), 253);
}

TEST_F(DisplayTest, ReleasingRemovesTheViewAndTheBarsAndDropsTheSlidePixels) {
    OpenSlides({SixteenColourSlide(900, 700, "big")});
    ASSERT_NE(ViewBlock(), 0);
    presentation::ReleaseShownImage(window_, 0, 1);
    app::State().imageShown = false;
    EXPECT_EQ(ViewBlock(), 0);
    EXPECT_EQ(HorizontalMax(), 0);
    EXPECT_EQ(VerticalMax(), 0);
    presentation::SlideEntry entry;
    ASSERT_TRUE(presentation::GetSlideEntry(0, entry));
    EXPECT_EQ(platform::GlobalSize(entry.dib), 40u);
    app::RedrawMainWindow();
    EXPECT_EQ(Shown(5, 5), platform::RGB(192, 192, 192));

    // Releasing again, with no view, changes nothing.
    const std::size_t blocks = platform::GlobalBlockCount();
    presentation::ReleaseShownImage(window_, 0, 1);
    EXPECT_EQ(platform::GlobalBlockCount(), blocks);
}

// F4 with the main window's messages watched from the key press until the program is
// idle again, and what the client area shows then beside what a full repaint shows.
class SlideChangeTest : public DisplayTest {
protected:
    struct Seen {
        int erases = 0;
        int paints = 0;
        std::vector<std::pair<int, int>> sizes;   // WM_SIZE, in order
    };
    Seen PressF4() {
        Seen seen;
        platform::testing::WatchMessages([&](platform::Hwnd h, platform::Message m, platform::WParam, platform::LParam l) {
            if (h != window_) return;
            if (m == platform::WM_ERASEBKGND) ++seen.erases;
            if (m == platform::WM_PAINT) ++seen.paints;
            if (m == platform::WM_SIZE) seen.sizes.emplace_back(platform::LOWORD(l), platform::HIWORD(l));
        });
        platform::testing::KeyStroke(window_, platform::VK_F4);
        platform::testing::ProcessPendingMessages();
        platform::testing::WatchMessages(nullptr);
        return seen;
    }
    std::vector<platform::ColorRef> ClientPixels() {
        const platform::Rect r = Client();
        const platform::Hdc hdc = platform::GetDC(window_);
        std::vector<platform::ColorRef> pixels;
        for (int y = 0; y < r.height(); ++y)
            for (int x = 0; x < r.width(); ++x) pixels.push_back(platform::GetPixel(hdc, x, y));
        platform::ReleaseDC(window_, hdc);
        return pixels;
    }
    std::vector<platform::ColorRef> RepaintedPixels() {
        platform::InvalidateRect(window_, nullptr, true);
        platform::testing::ProcessPendingMessages();
        return ClientPixels();
    }
};

// Both slides are larger than the client area: the bars go with the old slide and come
// back with the new one, and the client area ends as it began. Every step is announced
// as before, but the area is erased once, by the change itself, and not again by the
// loop; what it shows is what a full repaint shows.
TEST_F(SlideChangeTest, NextSlideOfTheSameAreaIsErasedOnceAndShowsWhatARepaintShows) {
    OpenSlides({SixteenColourSlide(900, 700, "ONE.BMP"), SixteenColourSlide(700, 500, "TWO.BMP")});
    platform::testing::ProcessPendingMessages();
    const platform::Rect before = Client();
    ASSERT_EQ(before, (platform::Rect{0, 0, 300 - 17, 200 - 17}));
    const Seen seen = PressF4();
    EXPECT_EQ(Title(), "PC Corvane 1.1   Image - TWO.BMP  Slide 2 of 2");
    EXPECT_EQ(Client(), before);
    EXPECT_EQ(seen.sizes, (std::vector<std::pair<int, int>>{{300, 183}, {300, 200}, {300, 183}, {283, 183}}));
    EXPECT_EQ(seen.erases, 1);
    EXPECT_EQ(seen.paints, 0);
    EXPECT_EQ(Shown(37, 20), SixteenColourAt(37, 20));
    const std::vector<platform::ColorRef> shown = ClientPixels();
    EXPECT_TRUE(shown == RepaintedPixels());
}

// A slide that needs no bars after one that had both: the client area really grows, and
// the loop repaints it as for any change of size.
TEST_F(SlideChangeTest, NextSlideThatChangesTheAreaIsRepaintedByTheLoop) {
    OpenSlides({SixteenColourSlide(900, 700, "ONE.BMP"), SixteenColourSlide(40, 24, "TWO.BMP")});
    platform::testing::ProcessPendingMessages();
    const Seen seen = PressF4();
    EXPECT_EQ(Client(), (platform::Rect{0, 0, 300, 200}));
    EXPECT_EQ(seen.sizes, (std::vector<std::pair<int, int>>{{300, 183}, {300, 200}}));
    EXPECT_EQ(seen.paints, 1);
    EXPECT_EQ(seen.erases, 2);
    EXPECT_EQ(Shown(39, 23), SixteenColourAt(39, 23));
    EXPECT_EQ(Shown(299, 199), platform::RGB(192, 192, 192)) << "where the bars were";
    const std::vector<platform::ColorRef> shown = ClientPixels();
    EXPECT_TRUE(shown == RepaintedPixels());
}

TEST_F(DisplayTest, ADamagedDibBuildsNoViewAndKeepsThePalette) {
    const platform::Hpalette before = app::State().currentPalette;
    const platform::Hglobal dib = platform::GlobalAlloc(platform::GHND, 40);
    {
        platform::GlobalLockGuard lock(dib);
        lock.get()[0] = 40;   // width 0: unusable
    }
    EXPECT_EQ(presentation::BuildSlideView(window_, dib, "bad"), 0);
    EXPECT_EQ(ViewBlock(), 0);
    EXPECT_EQ(app::State().currentPalette, before);
    platform::GlobalFree(dib);
}

TEST_F(DisplayTest, TheDefaultPaletteNamesTheHardwareEntries) {
    const platform::Hpalette palette = presentation::MakeDefaultPalette();
    ASSERT_NE(palette, 0);
    std::vector<platform::PaletteEntry> entries(256);
    ASSERT_EQ(platform::GetPaletteEntries(palette, 0, 256, entries.data()), 256);
    for (int i : {0, 1, 128, 255}) {
        EXPECT_EQ(entries[i].red, i);
        EXPECT_EQ(entries[i].green, 0);
        EXPECT_EQ(entries[i].flags, platform::PC_EXPLICIT);
    }
    platform::DeleteObject(palette);

    Messages();
    platform::testing::FailNextAllocations(1);
    EXPECT_EQ(presentation::MakeDefaultPalette(), 0);
    platform::testing::FailNextLocks(1);
    EXPECT_EQ(presentation::MakeDefaultPalette(), 0);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Not Enough Memory To Create Palette",
                                                    "Unable To Access Created Palette"}));
    EXPECT_TRUE(presentation::IsPaletteDevice());
}

}  // namespace
