// The peer's pointer and lines (command 104): its pointer moves this side's mouse
// cursor, its lines are drawn and recorded here, and this side's own mouse input
// waits until the peer's gesture ends.
#include <algorithm>
#include <cstring>

#include "annotation/line.h"
#include "annotation/tools.h"
#include "app/state.h"
#include "platform/memory.h"
#include "platform/window.h"

namespace annotation {
namespace {

struct PointerEvent {
    std::int16_t x, y, tool, phase, width, colorHigh, colorLow;
};
static_assert(sizeof(PointerEvent) == 14);

void ShowCursorAfterGesture() {
    const app::AppState& s = app::State();
    platform::SetCursor(s.currentTool == kDrawTool ? s.drawCursor : platform::LoadCursor(0, platform::IDC_ARROW));
}

// The gesture is over: this side's mouse is its own again.
void EndGesture() {
    ShowCursorAfterGesture();
    platform::ReleaseCapture();
    app::State().remoteBusy = 0;
}

void PeerPointer(platform::Hwnd window, const PointerEvent& e) {
    app::AppState& s = app::State();
    switch (e.phase) {
    case kPhasePress:
        ++s.remoteBusy;
        platform::SetCursorPos(e.x, e.y);
        TakeFocus(window);
        platform::SetCapture(window);
        platform::SetCursor(s.pointCursor);
        break;
    case kPhaseMove:
        platform::SetCursorPos(e.x, e.y);
        platform::SetCursor(s.pointCursor);
        break;
    case kPhaseRelease:
        platform::SetCursorPos(e.x, e.y);
        EndGesture();
        break;
    default:
        break;
    }
}

platform::LResult PeerLine(platform::Hwnd window, const PointerEvent& e) {
    app::AppState& s = app::State();
    app::LineSlot& line = s.remoteLine;
    switch (e.phase) {
    case kPhasePress: {
        ++s.remoteBusy;
        platform::Point screen{e.x, e.y};
        platform::ClientToScreen(window, screen);
        platform::SetCursorPos(screen.x, screen.y);
        TakeFocus(window);
        platform::SetCapture(window);
        platform::SetCursor(s.drawCursor);
        const int width = std::clamp<int>(e.width, kMinPeerWidth, kMaxPeerWidth);
        const platform::ColorRef colour = static_cast<platform::ColorRef>(static_cast<std::uint16_t>(e.colorHigh)) << 16 |
                                          static_cast<std::uint16_t>(e.colorLow);
        // Received lines are drawn without selecting the palette.
        if (!BeginLine(window, line, e.x, e.y, width, colour, false)) return 0;
        return 1;
    }
    case kPhaseMove:
        return ExtendLine(window, line, e.x, e.y) ? 1 : 0;
    case kPhaseRelease: {
        // A line that failed to record still ends its gesture here.
        const bool recorded = ExtendLine(window, line, e.x, e.y);
        EndLine(window, line);
        EndGesture();
        return recorded ? 1 : 0;
    }
    default:
        return 1;
    }
}

}  // namespace

void EndPeerGesture(platform::Hwnd window) {
    EndLine(window, app::State().remoteLine);
    EndGesture();
}

platform::LResult ApplyPeerPointerEvent(platform::Hwnd window, platform::Hglobal payload) {
    if (platform::GlobalSize(payload) < sizeof(PointerEvent)) return 1;
    PointerEvent event{};
    {
        platform::GlobalLockGuard lock(payload);
        if (!lock) return 1;
        std::memcpy(&event, lock.get(), sizeof event);
    }
    if (event.tool == kPointerTool) {
        PeerPointer(window, event);
        return 1;
    }
    if (event.tool == kDrawTool) return PeerLine(window, event);
    return 1;
}

}  // namespace annotation
