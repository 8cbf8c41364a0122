// Discarding and replaying the StrokeList.
#include "annotation/strokes.h"

#include <algorithm>

#include "app/state.h"
#include "platform/gdi.h"
#include "platform/memory.h"
#include "platform/window.h"

namespace annotation {

void DiscardStrokes() {
    app::AppState& state = app::State();
    if (state.strokeBlock) platform::GlobalFree(state.strokeBlock);
    state.strokeBlock = 0;
    state.strokeCount = 1;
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

    auto point = [&](const StrokeEntry& e) { return std::pair{e.x - scrollX, e.y - scrollY}; };

    // i counts the entries taken so far; entry i - 1 starts each polyline, so a
    // start that is the last entry draws nothing (it would draw no line anyway).
    std::size_t i = 0;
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
        platform::SelectObject(hdc, previousPen);
        platform::DeleteObject(pen);
    }

    platform::GlobalUnlock(state.strokeBlock);
    giveBack();
}

}  // namespace annotation
