// The Pointer and Draw tools in the main window: the user's own pointing and
// drawing with the mouse, the peer's pointer and lines, and the annotation
// commands (tool toggle, undo, board clear).
#pragma once

#include <cstdint>
#include <optional>

#include "platform/types.h"

namespace annotation {

inline constexpr std::uint16_t kPointerTool = 0;
inline constexpr std::uint16_t kDrawTool = 1;

// Phases of a pointer or line event.
inline constexpr std::int16_t kPhasePress = 0;
inline constexpr std::int16_t kPhaseMove = 1;
inline constexpr std::int16_t kPhaseRelease = 2;

// The peer's line widths are kept within what the Line Width dialog allows.
inline constexpr int kMinPeerWidth = 1;
inline constexpr int kMaxPeerWidth = 10;

// Commands of the main window handled here.
inline constexpr std::uint16_t kToggleToolCommand = 26;
inline constexpr std::uint16_t kUndoCommand = 28;
inline constexpr std::uint16_t kBoardClearCommand = 30;
inline constexpr std::uint16_t kPeerPointerCommand = 104;
inline constexpr std::uint16_t kPeerUndoCommand = 108;
inline constexpr std::uint16_t kPeerBoardClearCommand = 109;

// WM_LBUTTONDOWN, WM_MOUSEMOVE and WM_LBUTTONUP of the main window (long
// parameter: the client point). Nothing is done while a gesture of the peer is in
// progress. Returns 0 when a line could not be recorded (the message then skips
// the default handling), nothing when the default handling should follow.
std::optional<platform::LResult> OnMouse(platform::Hwnd window, platform::Message message, platform::LParam lParam);

// Command 104: a PointerEvent of the peer in the payload block (seven 16-bit
// values: x, y, tool, phase, width, colour bits 16..31, colour bits 0..15).
// Returns 1, or 0 when a line could not be recorded.
platform::LResult ApplyPeerPointerEvent(platform::Hwnd window, platform::Hglobal payload);

// Ends a gesture of the peer that can no longer end by itself (the link went down
// before its release came): the peer's line is given back, the capture released
// and this side's mouse is its own again.
void EndPeerGesture(platform::Hwnd window);

// Command 26: the other tool becomes current.
void ToggleTool(platform::Hwnd window);
// Commands 28 (tells the peer) and 108 (from the peer): all lines of the view go.
void Undo(platform::Hwnd window, bool tellPeer);
// Commands 30 (tells the peer) and 109 (from the peer): the image and all lines go,
// leaving an empty board with the default palette.
void ClearBoard(platform::Hwnd window, bool tellPeer);

}  // namespace annotation
