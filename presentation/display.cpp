// Slide rendering: the SlideView in window word 0, the image and default
// palettes, painting the visible part of the image, and scrolling it.
#include "presentation/display.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "annotation/strokes.h"
#include "app/errors.h"
#include "app/state.h"
#include "platform/gdi.h"
#include "platform/memory.h"
#include "platform/window.h"
#include "presentation/presentation_file.h"

namespace presentation {

namespace {

// Zero in this word means that no image is shown; otherwise it holds the handle of a block that
// ReleaseShownImage frees.
constexpr int kViewWord = 0;
constexpr std::uint16_t kPaletteVersion = 0x300;
constexpr std::uint16_t kOs2FormCode = 3;
constexpr int kPaletteSize = 256;

// Selects and realises a palette in the foreground for the life of a drawing.
class RealizedPalette {
public:
    // A palette of 0, as a 24-bit image has, leaves the surface as it is, and the destructor then
    // restores nothing.
    RealizedPalette(platform::Hdc hdc, platform::Hpalette palette) : hdc_(hdc) {
        if (!palette) return;
        previous_ = platform::SelectPalette(hdc, palette, false);
        platform::RealizePalette(hdc);
        selected_ = true;
    }
    // Puts the earlier palette back, so that the palette is no longer selected here when
    // BuildSlideView later deletes it. Declare this object after its WindowSurface: it is then
    // destroyed first, while the surface is still held.
    ~RealizedPalette() {
        if (selected_) platform::SelectPalette(hdc_, previous_, false);
    }
    RealizedPalette(const RealizedPalette&) = delete;
    RealizedPalette& operator=(const RealizedPalette&) = delete;

private:
    platform::Hdc hdc_;
    platform::Hpalette previous_ = 0;
    bool selected_ = false;
};

// The window's drawing surface for the life of a drawing.
class WindowSurface {
public:
    explicit WindowSurface(platform::Hwnd window) : window_(window), hdc_(platform::GetDC(window)) {}
    ~WindowSurface() {
        if (hdc_) platform::ReleaseDC(window_, hdc_);
    }
    // A copy would release the same surface a second time.
    WindowSurface(const WindowSurface&) = delete;
    WindowSurface& operator=(const WindowSurface&) = delete;
    platform::Hdc get() const { return hdc_; }

private:
    platform::Hwnd window_;
    platform::Hdc hdc_;
};

// Copies width x height of bitmap at (sx, sy) to (dx, dy) of hdc.
void CopyBitmap(platform::Hdc hdc, platform::Hbitmap bitmap, int dx, int dy, int width, int height, int sx, int sy) {
    const platform::Hdc memory = platform::CreateCompatibleDC(hdc);
    if (!memory) return;
    const platform::Hgdiobj previous = platform::SelectObject(memory, bitmap);
    platform::BitBlt(hdc, dx, dy, width, height, memory, sx, sy, platform::SRCCOPY);
    // The bitmap must leave the memory surface before that is deleted, since a bitmap still
    // selected into a surface cannot be deleted later.
    platform::SelectObject(memory, previous);
    platform::DeleteDC(memory);
}

// A copy of the window's SlideView; false when there is none.
bool ReadView(platform::Hwnd window, SlideView& view) {
    const platform::Hglobal block = platform::GetWindowWord(window, kViewWord);
    platform::GlobalLockGuard lock(block);
    if (!lock) return false;
    // The block is movable, so its address holds only under the lock. Callers get a copy and can
    // paint after the block is unlocked.
    std::memcpy(&view, lock.get(), sizeof view);
    return true;
}

// SetViewScrollRanges gives a bar that is not needed the range 0 to 0, which hides it, so a
// non-empty range stands for a visible bar.
bool BarShown(platform::Hwnd window, int bar) {
    int minPos = 0, maxPos = 0;
    platform::GetScrollRange(window, bar, minPos, maxPos);
    return maxPos > minPos;
}

// Paints the part of the image at scroll position (x, y) that falls in the client area.
void PaintVisiblePart(platform::Hwnd window, const SlideView& view, int x, int y) {
    platform::Rect r;
    platform::GetClientRect(window, r);
    // Never reads past the image's edge: with a client width of 400 and an image 640 wide scrolled
    // to x = 300, 340 columns are copied. A position beyond the image gives a width of zero or
    // less, and nothing is drawn.
    const int width = std::min(r.width(), view.width - x);
    const int height = std::min(r.height(), view.height - y);
    if (width <= 0 || height <= 0) return;
    WindowSurface surface(window);
    if (!surface.get()) return;
    RealizedPalette palette(surface.get(), app::State().currentPalette);
    CopyBitmap(surface.get(), view.bitmap, r.left, r.top, width, height, x, y);
}

// The span points into the locked block and owns nothing, so it must not outlive the lock.
std::span<const std::uint8_t> BlockBytes(const platform::GlobalLockGuard& lock, platform::Hglobal block) {
    return {lock.get(), platform::GlobalSize(block)};
}

}  // namespace

bool IsPaletteDevice() {
    const platform::Hdc hdc = platform::GetDC(0);
    if (!hdc) return false;
    const bool palette = (platform::GetDeviceCaps(hdc, platform::RASTERCAPS) & platform::RC_PALETTE) != 0;
    platform::ReleaseDC(0, hdc);
    return palette;
}

platform::Hpalette MakeDefaultPalette() {
    // The description lives in a movable block, as every variable-size record does.
    const platform::Hglobal block =
        platform::GlobalAlloc(platform::GHND, sizeof(platform::PaletteEntry) * kPaletteSize);
    if (!block) {
        app::ReportError(22);
        return 0;
    }
    platform::Hpalette palette = 0;
    {
        platform::GlobalLockGuard lock(block);
        if (!lock) {
            platform::GlobalFree(block);
            app::ReportError(23);
            return 0;
        }
        auto* entries = lock.get<platform::PaletteEntry>();
        for (int i = 0; i < kPaletteSize; ++i) {
            // With PC_EXPLICIT the low bytes are an index into the hardware palette, not a colour,
            // so entry i stands for hardware slot i.
            entries[i] = {static_cast<std::uint8_t>(i), 0, 0, platform::PC_EXPLICIT};
        }
        palette = platform::CreatePalette(kPaletteVersion, {entries, static_cast<std::size_t>(kPaletteSize)});
    }
    platform::GlobalFree(block);
    if (!palette) app::ReportError(24);
    return palette;
}

// Builds a palette of the device's size, at most 256 entries, with the image's colours first and
// the current palette's behind them. A 16-colour image on a 256-entry device thus sets entries 0
// to 15 and takes 16 to 255 from the current palette. Returns 0 for an unreadable DIB or one
// without a colour table.
platform::Hpalette MakeImagePalette(std::span<const std::uint8_t> dib) {
    platform::DibInfo info;
    if (!platform::MeasureDib(dib, info)) return 0;
    const std::size_t n = info.colors;
    int size = kPaletteSize;
    if (IsPaletteDevice()) {
        const platform::Hdc hdc = platform::GetDC(0);
        size = std::clamp(platform::GetDeviceCaps(hdc, platform::SIZEPALETTE), 1, kPaletteSize);
        platform::ReleaseDC(0, hdc);
    }
    if (n == 0) return 0;   // 24 bits: no colour table, no palette of its own

    std::vector<platform::PaletteEntry> entries(static_cast<std::size_t>(size));
    // Must run before BuildSlideView replaces currentPalette. Without a current palette the
    // entries past the image's colours stay black.
    if (n < entries.size() && app::State().currentPalette) {
        platform::GetPaletteEntries(app::State().currentPalette, 0, size, entries.data());
    }
    const std::size_t entryBytes = info.os2 ? 3 : 4;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i < n) {
            const std::size_t at = info.headerSize + i * entryBytes;
            // DIB colour tables store blue, green, red, hence the reversed offsets. After a
            // 40-byte header with 4-byte entries, colour 5 starts at byte 60; the OS/2 form packs
            // 3 bytes to an entry.
            entries[i] = {dib[at + 2], dib[at + 1], dib[at], 0};
        } else {
            entries[i].flags = 0;
        }
    }
    return platform::CreatePalette(kPaletteVersion, entries);
}

// Makes the device bitmap and its SlideView, then installs and paints them. Window word and
// current palette change only once everything has succeeded, so a failure returns 0 with both as
// they were. An earlier view's handle is overwritten, not freed: call ReleaseShownImage first. The
// DIB stays the caller's.
int BuildSlideView(platform::Hwnd window, platform::Hglobal dib, const std::string& name) {
    app::AppState& s = app::State();
    platform::GlobalLockGuard dibLock(dib);
    if (!dib || !dibLock) return 0;
    const std::span<const std::uint8_t> bytes = BlockBytes(dibLock, dib);
    platform::DibInfo info;
    if (!platform::MeasureDib(bytes, info)) return 0;

    const platform::Hglobal viewBlock = platform::GlobalAlloc(platform::GHND, sizeof(SlideView));
    if (!viewBlock) return 0;
    const platform::Hpalette palette = MakeImagePalette(bytes);

    platform::Hbitmap bitmap = 0;
    {
        WindowSurface surface(window);
        if (surface.get()) {
            // CreateDIBitmap maps the DIB's colours through the palette selected in the surface,
            // so the image's own palette has to be realised before it.
            RealizedPalette realized(surface.get(), palette);
            bitmap = platform::CreateDIBitmap(surface.get(), bytes);
        }
    }
    SlideView view;
    view.bitmap = bitmap;
    view.formCode = info.os2 ? kOs2FormCode : static_cast<std::uint16_t>(info.compression);
    view.bitCount = info.bitCount;
    view.width = static_cast<std::int16_t>(info.width);
    // A negative DIB height marks rows stored top-down; -480 is kept as 480.
    view.height = static_cast<std::int16_t>(info.height < 0 ? -info.height : info.height);
    std::snprintf(view.name, sizeof view.name, "%s", name.c_str());

    platform::GlobalLockGuard viewLock(viewBlock);
    if (!bitmap || !viewLock) {
        if (palette) platform::DeleteObject(palette);
        if (bitmap) platform::DeleteObject(bitmap);
        platform::GlobalFree(viewBlock);
        return 0;
    }
    std::memcpy(viewLock.get(), &view, sizeof view);

    // The old palette lives until here because MakeImagePalette fills spare entries from it. The
    // new one must be in place before PaintVisiblePart, which selects currentPalette.
    if (s.currentPalette) platform::DeleteObject(s.currentPalette);
    s.currentPalette = palette;
    platform::SetWindowWord(window, kViewWord, viewBlock);

    platform::SetScrollPos(window, platform::SB_HORZ, 0, false);
    platform::SetScrollPos(window, platform::SB_VERT, 0, false);
    // Set before painting, since bars that appear or vanish change the client area that
    // PaintVisiblePart measures.
    SetViewScrollRanges(window, view.width, view.height);
    PaintVisiblePart(window, view, 0, 0);
    return 1;
}

// Whatever the kind and result, the loaded picture is freed and its handle cleared before the
// return. A slide's DIB belongs to the presentation and is not freed here.
int ShowImage(platform::Hwnd window, std::uint16_t index, std::uint16_t count, const std::string& name, int kind) {
    app::AppState& s = app::State();
    auto dropPicture = [&s] {
        if (s.loadedPicture) platform::GlobalFree(s.loadedPicture);
        s.loadedPicture = 0;
    };
    platform::Hglobal dib = 0;
    std::string viewName;
    if (kind == 1) {
        SlideEntry entry;
        if (GetSlideEntry(index, entry)) dib = entry.dib;
        char title[400];
        // The index counts from 0 and the title from 1: index 0 of 12 reads "Slide 1 of 12". The
        // title changes even when the slide entry cannot be had.
        std::snprintf(title, sizeof title, "PC Corvane 1.1   Image - %s  Slide %u of %u", name.c_str(),
                      static_cast<unsigned>(index) + 1, static_cast<unsigned>(count));
        platform::SetWindowText(window, title);
        viewName = name;
    } else if (kind == 2) {
        dib = s.loadedPicture;
    } else {
        dropPicture();
        return 0;
    }
    const int built = dib ? BuildSlideView(window, dib, viewName) : 0;
    // A picture's DIB is not kept once its device bitmap exists.
    dropPicture();
    return built;
}

void ReleaseShownImage(platform::Hwnd window, std::uint16_t index, int kind) {
    const platform::Hglobal viewBlock = platform::GetWindowWord(window, kViewWord);
    if (!viewBlock) return;
    // Cleared before the bitmap is deleted, so that no later paint finds a dead handle; a second
    // call then returns at once. The current palette is left for the next BuildSlideView to draw
    // on and replace.
    platform::SetWindowWord(window, kViewWord, 0);
    SlideView view;
    {
        platform::GlobalLockGuard lock(viewBlock);
        if (lock) {
            std::memcpy(&view, lock.get(), sizeof view);
            if (view.bitmap) platform::DeleteObject(view.bitmap);
        }
    }
    platform::GlobalFree(viewBlock);
    platform::SetScrollRange(window, platform::SB_VERT, 0, 0, true);
    platform::SetScrollRange(window, platform::SB_HORZ, 0, 0, true);
    if (kind == 1) DropSlideBits(index);
}

void RepaintView(platform::Hwnd window) {
    SlideView view;
    if (ReadView(window, view)) {
        const int x = platform::GetScrollPos(window, platform::SB_HORZ);
        const int y = platform::GetScrollPos(window, platform::SB_VERT);
        if (!view.bitmap) return;
        SetViewScrollRanges(window, view.width, view.height);
        PaintVisiblePart(window, view, x, y);
    }
    // Strokes go on last because the image would cover them. They are replayed even when the
    // window has no view.
    annotation::ReplayStrokes(window);
}

// Works from the client size without bars, so the result does not depend on which bars show now.
// With bars 16 thick, a 400 x 300 area and a 640 x 480 image, the ranges end at 640 - 400 - 1 + 16
// = 255 and 480 - 300 - 1 + 16 = 195. An image 390 wide fits 400 alone, but not beside the
// vertical bar, and gets a horizontal range up to 5.
void SetViewScrollRanges(platform::Hwnd window, int width, int height) {
    // Sizes compare as unsigned 16-bit values.
    const auto w = static_cast<std::uint16_t>(width);
    const auto h = static_cast<std::uint16_t>(height);
    const int vbar = platform::GetSystemMetrics(platform::SM_CXVSCROLL);
    const int hbar = platform::GetSystemMetrics(platform::SM_CYHSCROLL);

    // The client area as it would be without scroll bars.
    platform::Rect r;
    platform::GetClientRect(window, r);
    int cw = r.width();
    int ch = r.height();
    if (BarShown(window, platform::SB_HORZ)) ch += hbar;
    if (BarShown(window, platform::SB_VERT)) cw += vbar;

    int hmax = cw < w ? w - cw - 1 + vbar : 0;
    int vmax = 0;
    if (ch < h) {
        vmax = h - ch - 1 + hbar;
        // The vertical bar takes room the image needs.
        if (hmax == 0 && cw < w + vbar) hmax = w - cw - 1 + vbar;
    }
    platform::SetScrollRange(window, platform::SB_HORZ, 0, std::max(hmax, 0), true);
    platform::SetScrollRange(window, platform::SB_VERT, 0, std::max(vmax, 0), true);
}

int ScrollView(platform::Hwnd window, int bar, int position, int request) {
    platform::Rect r;
    platform::GetClientRect(window, r);
    const int page = bar == platform::SB_HORZ ? r.width() : r.height();
    // A line is a quarter of the page, but at least 1, so that a very small window can still
    // scroll.
    const int line = std::max(page / 4, 1);
    const int current = platform::GetScrollPos(window, bar);
    int minPos = 0, maxPos = 0;
    platform::GetScrollRange(window, bar, minPos, maxPos);

    int delta = 0;
    switch (request) {
        case platform::SB_LINEUP: delta = -line; break;
        case platform::SB_LINEDOWN: delta = line; break;
        case platform::SB_PAGEUP: delta = -page; break;
        case platform::SB_PAGEDOWN: delta = page; break;
        case platform::SB_THUMBPOSITION: delta = position - current; break;
        default: delta = 0; break;   // the view follows the thumb only when it is released
    }
    if (delta == 0) return 0;
    int next = current + delta;
    if (next < minPos) {
        delta = minPos - current;
        next = minPos;
    }
    if (next > maxPos) {
        // Cuts the step to what is left: from 200 in a range up to 255, a page of 400 overshoots
        // by 345 and shrinks to 55.
        delta -= next - maxPos;
        next = maxPos;
    }
    if (delta == 0) return 0;

    // The new position must be stored before UpdateWindow, because RepaintView reads it back from
    // the bar.
    platform::SetScrollPos(window, bar, next, true);
    if (bar == platform::SB_HORZ) {
        // The contents move against the view: scrolling right shifts the pixels left. ScrollWindow
        // leaves the uncovered strip to be painted, and UpdateWindow has that done at once.
        platform::ScrollWindow(window, -delta, 0, nullptr, nullptr);
    } else {
        platform::ScrollWindow(window, 0, -delta, nullptr, nullptr);
    }
    platform::UpdateWindow(window);
    return 1;
}

}  // namespace presentation
