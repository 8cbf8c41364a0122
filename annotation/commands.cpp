// The annotation commands: tool toggle (26), undo (28, 108) and board clear (30, 109).
#include "annotation/line.h"
#include "annotation/strokes.h"
#include "annotation/tools.h"
#include "app/shell.h"
#include "app/state.h"
#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/resources.h"
#include "platform/window.h"
#include "presentation/display.h"
#include "protocol/peer_packets.h"
#include "resources/resources.h"

namespace annotation {
namespace {

// Carries out the tool toggle, undo and board clear, each of which gives the main window the
// focus. Undo and ClearBoard do the local work first and then, with tellPeer set and the link up,
// send the matching packet; tellPeer false keeps a command that came from the peer from being sent
// back.
constexpr std::uint16_t kUndoPacket = 108;
constexpr std::uint16_t kBoardClearPacket = 109;

bool Connected() { return app::State().linkConfig.connected != 0; }

}  // namespace

void ToggleTool(platform::Hwnd window) {
    app::AppState& s = app::State();
    // Flips between the two tools: 0 gives 1 (Draw), and 1 gives 2 % 2 = 0 (Pointer).
    s.currentTool = static_cast<std::uint16_t>((s.currentTool + 1) % 2);
    // The tool button shows the tool now current (it already does after its own click).
    if (s.toolboxWindow)
        if (const platform::Hwnd button = platform::GetDlgItem(s.toolboxWindow, kToggleToolCommand))
            platform::InvalidateRect(button, nullptr, false);
    TakeFocus(window);
}

void Undo(platform::Hwnd window, bool tellPeer) {
    // Undo drops the whole stroke list, not just the last line. With nothing recorded the redraw
    // is skipped, but the peer is still told.
    if (app::State().strokeBlock) {
        DiscardStrokes();
        app::RedrawMainWindow();
        presentation::RepaintView(window);
    }
    TakeFocus(window);
    if (tellPeer && Connected()) protocol::SendPeerPacket(kUndoPacket);
}

void ClearBoard(platform::Hwnd window, bool tellPeer) {
    app::AppState& s = app::State();
    if (s.imageShown) {
        s.imageShown = false;
        presentation::ReleaseShownImage(window, s.presentation.currentSlide, static_cast<int>(s.mediaKind));
    }
    DiscardStrokes();

    std::string title;
    platform::LoadString(s.instance, resources::kMainTitle, title);
    platform::SetWindowText(window, title);

    if (s.currentPalette) platform::DeleteObject(s.currentPalette);
    s.currentPalette = presentation::MakeDefaultPalette();

    const platform::Hdc hdc = platform::GetDC(window);
    // With no default palette nothing is selected, and the check below skips the restore to match.
    const platform::Hpalette previous = s.currentPalette ? platform::SelectPalette(hdc, s.currentPalette, false) : 0;
    platform::RealizePalette(hdc);
    // Erases the window at once through this context, with the new palette in place, instead of
    // waiting for a paint message.
    platform::DefWindowProc(window, platform::WM_ERASEBKGND, hdc, 0);
    if (s.currentPalette) platform::SelectPalette(hdc, previous, false);
    platform::ReleaseDC(window, hdc);

    TakeFocus(window);
    if (tellPeer && Connected()) protocol::SendPeerPacket(kBoardClearPacket);
}

}  // namespace annotation
