// Discarding and replaying the StrokeList.
#include "annotation/strokes.h"

#include <algorithm>

#include "app/state.h"
#include "platform/gdi.h"
#include "platform/memory.h"
#include "platform/window.h"

namespace annotation {

// Records the freehand lines of a view and draws them again. AppendStroke adds entries to one
// global block in drawing order, and ReplayStrokes walks them in that order, so a start entry must
// come before its continuations. Both share strokeBlock and strokeCount in the application state,
// and both fall back on DiscardStrokes when the block fails them, which loses the whole list and
// not just the last entry.
void DiscardStrokes() {
    app::AppState& state = app::State();
    if (state.strokeBlock) platform::GlobalFree(state.strokeBlock);
    state.strokeBlock = 0;
    state.strokeCount = 1;
}

bool AppendStroke(platform::Hwnd window, std::uint16_t kind, int width, platform::ColorRef colour, int clientX,
                  int clientY) {
    app::AppState& state = app::State();
    std::size_t offset = 0;
    if (!state.strokeBlock) {
        state.strokeBlock = platform::GlobalAlloc(platform::GHND, sizeof(StrokeEntry));
        if (!state.strokeBlock) {
            DiscardStrokes();
            return false;
        }
        state.strokeCount = 1;
    } else {
        // The count is wider than 16 bits, so the size never wraps.
        const std::uint32_t count = state.strokeCount + 1;
        // The count is stored only after the block has grown. With 3 entries the block becomes 4 *
        // 12 = 48 bytes and the new entry goes to index 3.
        if (!platform::GlobalReAlloc(state.strokeBlock, std::size_t{count} * sizeof(StrokeEntry), platform::GHND)) {
            DiscardStrokes();
            return false;
        }
        state.strokeCount = count;
        offset = std::size_t{count - 1};
    }

    platform::GlobalLockGuard lock(state.strokeBlock);
    if (!lock) {
        DiscardStrokes();
        return false;
    }
    StrokeEntry& entry = lock.get<StrokeEntry>()[offset];
    entry.kind = kind;
    // Only the low 8 bits of the width survive: 3 is stored as 0x0300, and the replay shifts it
    // back to 3.
    entry.width = static_cast<std::uint16_t>((width & 0xFF) << 8);
    entry.colorHigh = static_cast<std::uint16_t>(colour >> 16);
    entry.colorLow = static_cast<std::uint16_t>(colour & 0xFFFF);
    entry.x = static_cast<std::int16_t>(clientX + platform::GetScrollPos(window, platform::SB_HORZ));
    entry.y = static_cast<std::int16_t>(clientY + platform::GetScrollPos(window, platform::SB_VERT));
    return true;
}

void ReplayStrokes(platform::Hwnd window) {
    app::AppState& state = app::State();
    if (!state.strokeBlock) return;

    const platform::Hdc hdc = platform::GetDC(window);
    platform::Hpalette previousPalette = 0;
    const bool paletteSelected = state.currentPalette != 0;
    if (paletteSelected) previousPalette = platform::SelectPalette(hdc, state.currentPalette, false);
    platform::RealizePalette(hdc);
    const int scrollX = platform::GetScrollPos(window, platform::SB_HORZ);
    const int scrollY = platform::GetScrollPos(window, platform::SB_VERT);

    auto giveBack = [&] {
        if (paletteSelected) platform::SelectPalette(hdc, previousPalette, false);
        platform::ReleaseDC(window, hdc);
    };

    const auto* entries = static_cast<const StrokeEntry*>(platform::GlobalLock(state.strokeBlock));
    if (!entries) {
        DiscardStrokes();
        giveBack();
        return;
    }
    // Never past the block, whatever the count says.
    const std::size_t count =
        std::min<std::size_t>(state.strokeCount, platform::GlobalSize(state.strokeBlock) / sizeof(StrokeEntry));

    // Undoes the scroll offset added when recording: client 100 at scroll 40 is stored as 140 and
    // drawn at 80 when the scroll is 60.
    auto point = [&](const StrokeEntry& e) { return std::pair{e.x - scrollX, e.y - scrollY}; };

    // i counts the entries taken so far; entry i - 1 starts each polyline, so a
    // start that is the last entry draws nothing (it would draw no line anyway).
    std::size_t i = 0;
    // With start, continue, continue, start, continue (count 5), i = 1 takes entry 0 as the start,
    // the inner loop draws to entries 1 and 2 and stops at i = 3, and the increment to 4 makes
    // entry 3 the next start.
    while (++i < count) {
        const StrokeEntry& start = entries[i - 1];
        const auto colour = static_cast<platform::ColorRef>(start.colorHigh) << 16 | start.colorLow;
        const platform::Hpen pen = platform::CreatePen(platform::PS_SOLID, start.width >> 8, colour);
        const platform::Hgdiobj previousPen = platform::SelectObject(hdc, pen);
        const auto [sx, sy] = point(start);
        platform::MoveTo(hdc, sx, sy);
        if ((start.kind >> 8) == 1) {
            while (i < count && (entries[i].kind & 1) == 0) {
                const auto [x, y] = point(entries[i]);
                platform::LineTo(hdc, x, y);
                ++i;
            }
        }
        // A pen must not be deleted while it is selected, so the old one goes back first.
        platform::SelectObject(hdc, previousPen);
        platform::DeleteObject(pen);
    }

    platform::GlobalUnlock(state.strokeBlock);
    giveBack();
}

}  // namespace annotation
