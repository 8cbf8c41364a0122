// Drawing on a window's surface: the pixels stay in the window, and realising a
// palette that changes the system palette tells the top-level windows.
#include <gtest/gtest.h>

#include <vector>

#include "platform/gdi.h"
#include "platform/testing.h"
#include "platform/window.h"

namespace {

using namespace platform;

// Opens a top-level window for each test, draws through its device context and reads the pixels
// back. RecordingProc notes each WM_PALETTECHANGED here as the receiving window with its wParam,
// then hands the message on to DefWindowProc. SetUp empties the list after the window has been
// shown and its messages handled, so a test starts without notices from the window's creation.
std::vector<std::pair<Hwnd, WParam>> g_paletteChanges;

LResult RecordingProc(Hwnd hwnd, Message msg, WParam wp, LParam lp) {
    if (msg == WM_PALETTECHANGED) g_paletteChanges.emplace_back(hwnd, wp);
    return DefWindowProc(hwnd, msg, wp, lp);
}

class WindowSurfaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        WndClass wc;
        wc.proc = RecordingProc;
        wc.instance = 1;
        wc.background = GetStockObject(WHITE_BRUSH);
        wc.className = "GdiTestClass";
        RegisterClass(wc);   // the class may be left from an earlier test
        hwnd = CreateWindow("GdiTestClass", "surface", WS_OVERLAPPEDWINDOW, 10, 10, 240, 180, 0, 0, 1);
        ASSERT_NE(hwnd, 0);
        ShowWindow(hwnd, SW_SHOWNORMAL);
        // Painting now and then draining the queue finishes the first paint before a test draws,
        // so that it cannot cover the test's pixels later.
        UpdateWindow(hwnd);
        platform::testing::ProcessPendingMessages();
        g_paletteChanges.clear();
    }
    void TearDown() override {
        // A test may have destroyed the window itself.
        if (IsWindow(hwnd)) DestroyWindow(hwnd);
        // Messages left in the queue would otherwise be handled during the next test.
        platform::testing::ProcessPendingMessages();
    }
    Hwnd hwnd = 0;
};

TEST_F(WindowSurfaceTest, WhatIsDrawnStaysInTheWindow) {
    Hdc dc = GetDC(hwnd);
    ASSERT_NE(dc, 0);
    EXPECT_EQ(GetPixel(dc, 15, 15), RGB(255, 255, 255)) << "the class brush painted the window";
    const Hbrush red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, Rect{10, 10, 20, 20}, red);
    // The brush was passed to FillRect and not selected into dc, so it can go as soon as the fill
    // is done.
    DeleteObject(red);
    ReleaseDC(hwnd, dc);
    platform::testing::ProcessPendingMessages();

    // A newly fetched context shows that the pixels belong to the window and not to the context
    // that drew them.
    dc = GetDC(hwnd);
    EXPECT_EQ(GetPixel(dc, 15, 15), RGB(255, 0, 0));
    // The right and bottom edges are exclusive: the fill from 10 to 20 covers 10 to 19, so (20,
    // 20) is the first pixel beyond its corner.
    EXPECT_EQ(GetPixel(dc, 20, 20), RGB(255, 255, 255));
    ReleaseDC(hwnd, dc);
}

TEST_F(WindowSurfaceTest, RealisingANewPaletteTellsTheWindowsOnce) {
    std::vector<PaletteEntry> entries;
    // Red runs from 3 to 220 in steps of 31, which gives eight different colours that fit in a
    // byte.
    for (int i = 0; i < 8; ++i) entries.push_back({static_cast<std::uint8_t>(31 * i + 3), 77, 201, 0});
    const Hpalette palette = CreatePalette(0x300, entries);
    const Hdc dc = GetDC(hwnd);
    const Hpalette old = SelectPalette(dc, palette, false);
    EXPECT_GT(RealizePalette(dc), 0);
    ASSERT_FALSE(g_paletteChanges.empty());
    // wParam names the window that realised the palette. Here that is also the window receiving
    // the message, so both halves of the pair are hwnd.
    EXPECT_EQ(g_paletteChanges.front(), std::make_pair(hwnd, static_cast<WParam>(hwnd)));
    g_paletteChanges.clear();
    EXPECT_EQ(RealizePalette(dc), 0);
    EXPECT_TRUE(g_paletteChanges.empty()) << "nothing changed, nobody is told";
    // The old palette is selected again before the context is released, so the new one is no
    // longer in use when it is deleted.
    SelectPalette(dc, old, false);
    ReleaseDC(hwnd, dc);
    DeleteObject(palette);
}

}  // namespace
