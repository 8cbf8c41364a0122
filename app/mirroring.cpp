// The main window's state, placement and scrolling, mirrored to the peer and
// applied from it; and the system menu's commands.
#include <array>

#include "app/handlers.h"
#include "app/main_window.h"
#include "app/shell.h"
#include "app/state.h"
#include "platform/memory.h"
#include "platform/window.h"
#include "presentation/display.h"
#include "protocol/peer_packets.h"
#include "toolbox/toolbox.h"

namespace app {
namespace {

constexpr std::uint16_t kStatePacket = 110;
constexpr std::uint16_t kPlacementPacket = 82;

bool Connected() { return State().linkConfig.connected != 0; }

// The DisplayState a system command leads to, or -1 for any other command.
int StateOfSystemCommand(platform::WParam command) {
    switch (command) {
    case platform::SC_MINIMIZE: return 0;
    case platform::SC_RESTORE: return 1;
    case platform::SC_MAXIMIZE: return 2;
    default: return -1;
    }
}

constexpr std::array<platform::WParam, 3> kSystemCommandOfState = {platform::SC_MINIMIZE, platform::SC_RESTORE,
                                                                   platform::SC_MAXIMIZE};

void MoveToLastPlacement() {
    const Placement& p = State().lastPlacement;
    platform::SetWindowPos(p.hwnd, p.insertAfter, p.x, p.y, p.width, p.height, p.flags);
}

void DefaultToolbox(platform::Hwnd window) {
    AppState& s = State();
    if (s.userToolboxList) platform::GlobalFree(s.userToolboxList);
    s.userToolboxList = 0;
    s.toolBoxConf = 0;
    s.menuConf = 0;
    if (s.toolboxWindow) {
        platform::SendMessage(s.toolboxWindow, platform::WM_CLOSE, 0, 0);
        s.toolboxWindow = 0;
    }
    s.toolboxWindow = toolbox::CreateToolbox(window, s.instance, 25, 15);
    platform::SetMenu(window, 0);
    if (s.toolboxWindow) platform::ShowWindow(s.toolboxWindow, platform::SW_SHOW);
}

}  // namespace

platform::LResult OnSysCommand(platform::Hwnd window, platform::WParam command, platform::LParam lParam) {
    if (command == kDefaultToolboxCommand) {
        DefaultToolbox(window);
        return platform::DefWindowProc(window, platform::WM_SYSCOMMAND, command, lParam);
    }
    const int newState = StateOfSystemCommand(command);
    if (newState < 0) return platform::DefWindowProc(window, platform::WM_SYSCOMMAND, command, lParam);

    // The packet goes out before the window changes, so the position change that
    // follows is judged with the old state.
    if (Connected()) protocol::SendPeerPacket(kStatePacket, {}, 0, static_cast<std::int16_t>(newState));
    platform::DefWindowProc(window, platform::WM_SYSCOMMAND, command, lParam);
    presentation::RepaintView(window);
    State().displayState = static_cast<std::uint16_t>(newState);
    return 0;
}

platform::LResult OnWindowPosChanged(platform::Hwnd window, const platform::WindowPos& position) {
    AppState& s = State();
    Placement& last = s.lastPlacement;
    // Until creation has recorded the first placement there is nothing to mirror.
    if (last.hwnd != window) return 0;
    if (position.x == last.x && position.y == last.y && position.cx == last.width && position.cy == last.height)
        return 0;
    last.x = position.x;
    last.y = position.y;
    last.width = position.cx;
    last.height = position.cy;
    if (Connected() && s.displayState == 1) {
        protocol::PacketData place;
        place.x = last.x;
        place.y = last.y;
        place.width = last.width;
        place.height = last.height;
        protocol::SendPeerPacket(kPlacementPacket, place);
    }
    MoveToLastPlacement();
    platform::UpdateWindow(window);
    return 0;
}

void OnScroll(platform::Hwnd window, int bar, platform::WParam request, platform::LParam lParam) {
    const auto position = static_cast<std::int16_t>(platform::LOWORD(lParam));
    const bool moved = presentation::ScrollView(window, bar, position, request) != 0;
    if (moved && Connected())
        protocol::SendPeerPacket(bar == platform::SB_HORZ ? 78 : 79, {}, position, static_cast<std::int16_t>(request));
    platform::UpdateWindow(window);
}

void ApplyPeerScroll(platform::Hwnd window, int bar, platform::LParam payload) {
    const auto block = static_cast<platform::Hglobal>(platform::LOWORD(payload));
    if (platform::GlobalSize(block) < 2 * sizeof(std::int16_t)) return;
    {
        platform::GlobalLockGuard lock(block);
        if (!lock) return;
        const auto* values = lock.get<std::int16_t>();
        // The request is applied to this window's own client size.
        presentation::ScrollView(window, bar, values[0], values[1]);
    }
    platform::UpdateWindow(window);
}

void ApplyPeerPlacement(platform::Hwnd, platform::LParam payload) {
    AppState& s = State();
    if (s.displayState != 1) return;
    const auto block = static_cast<platform::Hglobal>(platform::LOWORD(payload));
    if (platform::GlobalSize(block) < 4 * sizeof(std::int16_t)) return;
    platform::GlobalLockGuard lock(block);
    if (!lock) return;
    const auto* v = lock.get<std::int16_t>();
    Placement& last = s.lastPlacement;
    if (v[0] == last.x && v[1] == last.y && v[2] == last.width && v[3] == last.height) return;
    // Stored first, so the position change that follows sends nothing back.
    last.x = v[0];
    last.y = v[1];
    last.width = v[2];
    last.height = v[3];
    MoveToLastPlacement();
}

bool ApplyPeerDisplayState(platform::Hwnd window, platform::LParam stateByte) {
    if (stateByte == 0) return false;
    const std::uint8_t value = *reinterpret_cast<const std::uint8_t*>(stateByte);
    if (value > 2) return false;
    // Straight to the default handling, so no state goes back. Leaving the normal
    // state, the new state is taken first: judged with the old one, the position
    // change would send the minimised or maximised rectangle back to the peer.
    if (value != 1) State().displayState = value;
    platform::DefWindowProc(window, platform::WM_SYSCOMMAND, kSystemCommandOfState[value], 0);
    presentation::RepaintView(window);
    State().displayState = value;
    return true;
}

}  // namespace app
