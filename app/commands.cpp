// The command table of the main window and the function keys: which command id
// goes to which handler, and the handlers that only guard a link-dependent
// action or open a dialog of another subsystem.
#include "annotation/attributes.h"
#include "annotation/tools.h"
#include "app/errors.h"
#include "app/handlers.h"
#include "app/shell.h"
#include "app/state.h"
#include "link/link.h"
#include "platform/memory.h"
#include "platform/window.h"
#include "presentation/commands.h"
#include "protocol/peer_packets.h"
#include "protocol/receive.h"
#include "toolbox/about.h"
#include "toolbox/configuration.h"
#include "transfer/transfer.h"

namespace app {
namespace {

// Error codes of the guards.
constexpr ErrorCode kCannotHangUp = 31;
constexpr ErrorCode kCannotTransfer = 32;
constexpr ErrorCode kAlreadyConnected = 34;

bool Connected() { return State().linkConfig.connected != 0; }

platform::LResult Finish(platform::Hwnd window, platform::WParam id, platform::LParam lParam) {
    TakeFocus(window);
    return platform::DefWindowProc(window, platform::WM_COMMAND, id, lParam);
}

void Exit(platform::Hwnd window) {
    HideToolbox();
    const int answer = platform::MessageBox(platform::GetFocus(), "Are You Sure You Want To Exit?",
                                            "Exit Confirmation",
                                            platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION);
    if (answer == platform::IDYES) {
        platform::SendMessage(window, platform::WM_CLOSE, 0, 0);
        return;
    }
    ShowToolboxIfWanted();
}

void PortSetup(platform::Hwnd window) {
    if (Connected()) {
        ReportError(kAlreadyConnected);
        return;
    }
    HideToolbox();
    line::RunCommSetupDialog(window);
    ShowToolboxIfWanted();
}

void Dial(platform::Hwnd window) {
    if (Connected()) {
        ReportError(kAlreadyConnected);
        return;
    }
    HideToolbox();
    line::Dial(window);
    ShowToolboxIfWanted();
    if (!Connected()) return;
    // The dialling side tells the peer how its window stands; the answering side sends nothing.
    const AppState& s = State();
    protocol::SendPeerPacket(110, {}, 0, static_cast<std::int16_t>(s.displayState));
    if (s.displayState == 1) {
        protocol::PacketData place;
        place.x = s.lastPlacement.x;
        place.y = s.lastPlacement.y;
        place.width = s.lastPlacement.width;
        place.height = s.lastPlacement.height;
        protocol::SendPeerPacket(82, place);
    }
}

void HangUp(platform::Hwnd window) {
    if (Connected())
        line::HangUpCall(window);
    else
        ReportError(kCannotHangUp);
}

void FileTransfer(platform::Hwnd window) {
    if (!Connected()) {
        ReportError(kCannotTransfer);
        return;
    }
    HideToolbox();
    transfer::TransmitFile(window);
    ShowToolboxIfWanted();
}

void FileOffered(platform::Hwnd window, platform::LParam lParam) {
    if (!Connected()) return;   // an offer without a link is ignored
    HideToolbox();
    if (const auto name = transfer::OfferedName(lParam)) transfer::ReceiveFile(window, *name);
    ShowToolboxIfWanted();
}

}  // namespace

platform::LResult OnCommand(platform::Hwnd window, platform::WParam id, platform::LParam lParam) {
    switch (id) {
    case 10: case 12: case 14: case 16: case 18: case 20:
    case 74: case 75: case 76: case 77: case 83:
        presentation::HandleCommand(window, id, lParam);
        break;
    case 22:
        Exit(window);
        break;
    case 23:
        PortSetup(window);
        break;
    case 24:
        toolbox::RunAboutBox(window);
        break;
    case 44:
        toolbox::RunGeneralConfiguration(window);
        break;
    case 78:
        ApplyPeerScroll(window, platform::SB_HORZ, lParam);
        break;
    case 79:
        ApplyPeerScroll(window, platform::SB_VERT, lParam);
        break;
    case 82:
        ApplyPeerPlacement(window, lParam);
        return 0;
    case 84:
        Dial(window);
        break;
    case 85:
        HangUp(window);
        break;
    case 86:
        FileTransfer(window);
        break;
    case 103:
        FileOffered(window, lParam);
        break;
    case 110:
        if (ApplyPeerDisplayState(window, lParam)) return 0;
        break;
    case protocol::kDispatchCommand:
        protocol::DispatchPeerPacket(window);
        break;
    case annotation::kToggleToolCommand:
        annotation::ToggleTool(window);
        break;
    case annotation::kUndoCommand:
        annotation::Undo(window, true);
        break;
    case annotation::kPeerUndoCommand:
        annotation::Undo(window, false);
        break;
    case annotation::kBoardClearCommand:
        annotation::ClearBoard(window, true);
        break;
    case annotation::kPeerBoardClearCommand:
        annotation::ClearBoard(window, false);
        break;
    case annotation::kToolAttributesCommand:
        annotation::RunToolAttributes(window);
        break;
    case annotation::kPeerPointerCommand:
        // Applied as it comes: no focus change, no default handling.
        return annotation::ApplyPeerPointerEvent(window, static_cast<platform::Hglobal>(platform::LOWORD(lParam)));
    default:
        // Every id outside the table.
        break;
    }
    return Finish(window, id, lParam);
}

void OnKeyUp(platform::Hwnd window, platform::WParam virtualKey) {
    AppState& s = State();
    switch (virtualKey) {
    case platform::VK_F1:
        // The window manager can take the toolbox off the screen (close or iconify it)
        // while the user still wants it: F1 then brings it back rather than hiding it.
        if (!s.toolboxVisible || (s.toolboxWindow && !platform::IsWindowVisible(s.toolboxWindow))) {
            s.toolboxVisible = true;
            ShowToolboxIfWanted();
        } else {
            HideToolbox();
            s.toolboxVisible = false;
        }
        TakeFocus(window);
        break;
    case platform::VK_F2:
        platform::SendMessage(window, platform::WM_COMMAND, 32, 0);
        break;
    case platform::VK_F3:
        platform::SendMessage(window, platform::WM_COMMAND, 10, 0);
        break;
    case platform::VK_F4:
        platform::SendMessage(window, platform::WM_COMMAND, 12, 0);
        break;
    case platform::VK_F6:
        if (s.presentation.isOpen()) {
            // The board is cleared while the index still names the shown slide, so
            // that slide's pixels are the ones dropped.
            platform::SendMessage(window, platform::WM_COMMAND, 30, 0);
            s.presentation.currentSlide = 0;
            platform::SendMessage(window, platform::WM_COMMAND, 16, 0);
        }
        break;
    default:
        break;   // F5 and every other key: nothing here
    }
}

}  // namespace app
