// Drawing and recording one line in the main window.
#include "annotation/line.h"

#include "annotation/strokes.h"
#include "app/errors.h"
#include "platform/gdi.h"
#include "platform/window.h"

namespace annotation {
namespace {

constexpr app::ErrorCode kNoMemory = 7;

// The line that recorded the list's last entry. A line whose entries would follow
// another line's continues there with a start entry of its own, so that replay
// never joins the two.
const app::LineSlot* g_lastRecorded = nullptr;

// A failed append: the list is already discarded; the line ends, the user hears of it.
bool Failed(platform::Hwnd window, app::LineSlot& slot) {
    EndLine(window, slot);
    app::ReportError(kNoMemory);
    return false;
}

}  // namespace

void TakeFocus(platform::Hwnd window) {
    if (platform::IsWindowEnabled(window)) platform::SetFocus(window);
}

bool BeginLine(platform::Hwnd window, app::LineSlot& slot, int x, int y, int width, platform::ColorRef colour,
               bool withPalette) {
    if (slot.active) EndLine(window, slot);
    const app::AppState& state = app::State();
    slot.dc = platform::GetDC(window);
    slot.paletteSelected = withPalette && state.currentPalette != 0;
    if (slot.paletteSelected) {
        slot.previousPalette = platform::SelectPalette(slot.dc, state.currentPalette, false);
        platform::RealizePalette(slot.dc);
    }
    platform::MoveTo(slot.dc, x, y);
    slot.pen = platform::CreatePen(platform::PS_SOLID, width, colour);
    slot.previousPen = platform::SelectObject(slot.dc, slot.pen);
    slot.width = width;
    slot.colour = colour;
    slot.x = static_cast<std::int16_t>(x);
    slot.y = static_cast<std::int16_t>(y);
    slot.active = true;
    if (!AppendStroke(window, kStrokeStart, width, colour, x, y)) return Failed(window, slot);
    g_lastRecorded = &slot;
    return true;
}

bool ExtendLine(platform::Hwnd window, app::LineSlot& slot, int x, int y) {
    if (!slot.active) return true;
    platform::LineTo(slot.dc, x, y);
    const bool restart = app::State().strokeBlock == 0 || g_lastRecorded != &slot;
    if (restart && !AppendStroke(window, kStrokeStart, slot.width, slot.colour, slot.x, slot.y))
        return Failed(window, slot);
    slot.x = static_cast<std::int16_t>(x);
    slot.y = static_cast<std::int16_t>(y);
    if (!AppendStroke(window, kStrokeContinue, slot.width, slot.colour, x, y)) return Failed(window, slot);
    g_lastRecorded = &slot;
    return true;
}

void EndLine(platform::Hwnd window, app::LineSlot& slot) {
    if (!slot.active) return;
    platform::SelectObject(slot.dc, slot.previousPen);
    platform::DeleteObject(slot.pen);
    if (slot.paletteSelected) platform::SelectPalette(slot.dc, slot.previousPalette, false);
    platform::ReleaseDC(window, slot.dc);
    slot = app::LineSlot{};
}

}  // namespace annotation
