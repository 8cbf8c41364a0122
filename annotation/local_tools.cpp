// The user's own pointing and drawing with the left mouse button in the main
// window, told to the peer as PointerEvents while the link is up.
#include <optional>

#include "annotation/line.h"
#include "annotation/tools.h"
#include "app/state.h"
#include "platform/window.h"
#include "protocol/peer_packets.h"

namespace annotation {
namespace {

constexpr std::uint16_t kPointerEventPacket = 104;

struct ClientPoint {
    int x = 0;
    int y = 0;
};

// Mouse messages carry the client point as two signed 16-bit halves (negative
// while the mouse is captured outside the client area).
ClientPoint PointOf(platform::LParam lParam) {
    return {static_cast<std::int16_t>(platform::LOWORD(lParam)), static_cast<std::int16_t>(platform::HIWORD(lParam))};
}

void Tell(int x, int y, std::uint16_t tool, std::int16_t phase) {
    if (!app::State().linkConfig.connected) return;
    protocol::PacketData point;
    point.x = static_cast<std::int16_t>(x);
    point.y = static_cast<std::int16_t>(y);
    protocol::SendPeerPacket(kPointerEventPacket, point, static_cast<std::int16_t>(tool), phase);
}

void ShowStandardArrow() { platform::SetCursor(platform::LoadCursor(0, platform::IDC_ARROW)); }

// The Pointer tool: the peer sees the pointer (in screen coordinates) while the button is held.
void Point(platform::Hwnd window, platform::Message message, ClientPoint at) {
    app::AppState& s = app::State();
    platform::Point screen{static_cast<std::int16_t>(at.x), static_cast<std::int16_t>(at.y)};
    platform::ClientToScreen(window, screen);
    switch (message) {
    case platform::WM_LBUTTONDOWN:
        TakeFocus(window);
        platform::SetCapture(window);
        s.localButtonDown = true;
        platform::SetCursor(s.pointCursor);
        Tell(screen.x, screen.y, kPointerTool, kPhasePress);
        break;
    case platform::WM_MOUSEMOVE:
        if (!s.localButtonDown) break;   // moves with the button up are not shown to the peer
        platform::SetCursor(s.pointCursor);
        Tell(screen.x, screen.y, kPointerTool, kPhaseMove);
        break;
    case platform::WM_LBUTTONUP:
        if (s.localButtonDown) {
            ShowStandardArrow();
            s.localButtonDown = false;
            Tell(screen.x, screen.y, kPointerTool, kPhaseRelease);
        }
        platform::ReleaseCapture();
        break;
    default:
        break;
    }
}

// A line that could not be recorded ends here; a peer that saw its start hears its end.
platform::LResult AbandonLine(ClientPoint at, bool peerSawStart) {
    app::State().localButtonDown = false;
    if (peerSawStart) Tell(at.x, at.y, kDrawTool, kPhaseRelease);
    return 0;
}

// The Draw tool: a freehand line in the Draw row's width and colour, on both sides.
std::optional<platform::LResult> Draw(platform::Hwnd window, platform::Message message, ClientPoint at) {
    app::AppState& s = app::State();
    switch (message) {
    case platform::WM_LBUTTONDOWN: {
        TakeFocus(window);
        platform::SetCapture(window);
        s.localButtonDown = true;
        platform::SetCursor(s.drawCursor);
        const app::ToolSettings& pen = s.toolTable[kDrawTool];
        if (!BeginLine(window, s.localLine, at.x, at.y, pen.width, pen.color, true)) return AbandonLine(at, false);
        Tell(at.x, at.y, kDrawTool, kPhasePress);
        break;
    }
    case platform::WM_MOUSEMOVE:
        if (s.localButtonDown) {
            if (!ExtendLine(window, s.localLine, at.x, at.y)) return AbandonLine(at, true);
            Tell(at.x, at.y, kDrawTool, kPhaseMove);
        }
        platform::SetCursor(s.drawCursor);
        break;
    case platform::WM_LBUTTONUP:
        if (s.localButtonDown) {
            const bool recorded = ExtendLine(window, s.localLine, at.x, at.y);
            s.localButtonDown = false;
            EndLine(window, s.localLine);
            Tell(at.x, at.y, kDrawTool, kPhaseRelease);
            if (!recorded) {
                platform::ReleaseCapture();
                return 0;
            }
        }
        platform::ReleaseCapture();
        break;
    default:
        break;
    }
    return std::nullopt;
}

}  // namespace

std::optional<platform::LResult> OnMouse(platform::Hwnd window, platform::Message message, platform::LParam lParam) {
    const app::AppState& s = app::State();
    // The peer's gesture owns the mouse until it ends; without a link its end
    // never comes, and this side's mouse would be ignored for good.
    if (s.remoteBusy != 0) {
        if (s.linkConfig.connected) return std::nullopt;
        EndPeerGesture(window);
    }
    const ClientPoint at = PointOf(lParam);
    // A line keeps going until its button comes up, even if the tool changed meanwhile.
    if (s.currentTool == kDrawTool || s.localLine.active) return Draw(window, message, at);
    Point(window, message, at);
    return std::nullopt;
}

}  // namespace annotation
