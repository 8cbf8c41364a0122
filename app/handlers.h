// The message handlers of the main window, one file each, routed by MAINWNDPROC.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

namespace app {

// Creation, close and destruction of the main window.
platform::LResult OnCreate(platform::Hwnd window, platform::WParam wParam, platform::LParam lParam);
platform::LResult OnClose(platform::Hwnd window, platform::WParam wParam, platform::LParam lParam);
platform::LResult OnDestroy(platform::Hwnd window, platform::WParam wParam, platform::LParam lParam);

// The command table (menu, toolbox, keys, the peer's remote commands).
platform::LResult OnCommand(platform::Hwnd window, platform::WParam id, platform::LParam lParam);
// Function keys, acting on release.
void OnKeyUp(platform::Hwnd window, platform::WParam virtualKey);
// Desktop scrolling: arrow, page and Home/End keys and the wheel, as scroll-bar
// requests. OnScrollKey is false for a key that does not scroll.
bool OnScrollKey(platform::Hwnd window, platform::WParam virtualKey);
void OnWheel(platform::Hwnd window, bool sideways, platform::WParam keys, platform::LParam turnParam);
// Files dropped on the main window: one presentation or picture loads as Load File.
void OnDropFiles(platform::Hwnd window, const std::vector<std::string>& paths);

// The window's state and placement, and its scrolling, mirrored to and from the peer.
platform::LResult OnSysCommand(platform::Hwnd window, platform::WParam command, platform::LParam lParam);
platform::LResult OnWindowPosChanged(platform::Hwnd window, const platform::WindowPos& position);
void OnScroll(platform::Hwnd window, int bar, platform::WParam request, platform::LParam lParam);
void ApplyPeerScroll(platform::Hwnd window, int bar, platform::LParam payload);
void ApplyPeerPlacement(platform::Hwnd window, platform::LParam payload);
// False when the state value is none of 0, 1, 2 (the command is then ignored).
bool ApplyPeerDisplayState(platform::Hwnd window, platform::LParam stateByte);

// The main window takes the keyboard focus after a command, unless a modal dialog
// it owns has disabled it.
void TakeFocus(platform::Hwnd window);

}  // namespace app
