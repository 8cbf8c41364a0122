// Test seams of the window manager beside testing.h: input as it would come from
// the user or the window manager (through the same Qt event paths), menu choices,
// and a reset of every window between tests. Nothing here is used by the program.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/types.h"

namespace platform::testing {

// Destroys every window, empties the message queue, kills all timers, forgets the
// queued modal answers and records, focus and capture, and stops a message watcher.
// Classes and registered resources stay.
void ResetWindowManager();

// Every window that exists now (top-level, owned and child windows, dialogs).
std::vector<Hwnd> ExistingWindows();

// A key pressed (down) or released on the window's widget (a control, a client area).
void PressKey(Hwnd target, WParam virtualKey, bool down, bool alt = false);
// Down and up.
void KeyStroke(Hwnd target, WParam virtualKey);
// A key typed at the keyboard, down and up: it goes where the toolkit sends it, to
// the focused widget of the active window, or to the active window itself.
void KeyStrokeAtKeyboard(WParam virtualKey);

// A mouse event at client coordinates of target: WM_LBUTTONDOWN, WM_LBUTTONUP,
// WM_LBUTTONDBLCLK (Qt's double-click event), WM_MOUSEMOVE, WM_RBUTTONDOWN, WM_RBUTTONUP.
void MouseInput(Hwnd target, Message kind, int x, int y);
// The mouse wheel turned over target's client area, in Qt's eighths of a degree
// (120 a notch; positive up, and for dx to the left, as Qt counts), Shift held or not.
void WheelInput(Hwnd target, int dx, int dy, bool shift = false);
// Files dragged from a file manager and dropped on a top-level window, as paths
// (or other addresses, such as "https://..."), through Qt's drag-and-drop events.
void DropFiles(Hwnd window, const std::vector<std::string>& addresses);
// Press and release at (x, y) of target.
void Click(Hwnd target, int x, int y);
// Press and release in the middle of a control.
void ClickControl(Hwnd control);

// The reading window of ShowDocumentWindow as it is now: shown or not, its file,
// its title and the text it shows.
struct ShownDocument {
    bool shown = false;
    std::string path;
    std::string title;
    std::string text;
};
ShownDocument DocumentWindowShown();

// What a window shows, its controls drawn in as the toolkit paints them: one colour
// per pixel, row by row.
std::vector<ColorRef> ShownPixels(Hwnd window, int& width, int& height);

// Chooses an item of the window's menu bar (or of its system menu) as the user would;
// false when there is no such enabled item.
bool ChooseMenuItem(Hwnd window, std::uint16_t id, bool systemMenu = false);
// The text the menu bar shows for an item, shortcut hint included ("&Next Slide\tF4").
std::string MenuBarItemText(Hwnd window, std::uint16_t id);

// A top-level window's status line: the height it was laid out at, and one line of
// its font within its margins as the line measures it now (nothing without one).
struct StatusLineHeights {
    int laidOut = 0;
    int oneLine = 0;
};
std::optional<StatusLineHeights> StatusLineHeightsOf(Hwnd window);
// Whether the session bus library could start a bus where none runs (it runs
// dbus-launch from ownFolders, or else from a folder of pathVariable).
bool SessionBusLauncherFound(const char* pathVariable, const std::vector<std::string>& ownFolders);
// Keeps a start-up reader just made off the processor the caller runs on, as the
// platform's own readers are kept; false when it keeps the processors it had.
bool StartupReaderKeptOffCaller(std::thread& reader);

// The user works a scroll bar: request is SB_LINEUP, SB_LINEDOWN, SB_PAGEUP,
// SB_PAGEDOWN, SB_TOP or SB_BOTTOM; bar is SB_HORZ, SB_VERT (the window's own) or
// SB_CTL (window is then the control).
void ScrollBarAction(Hwnd window, int bar, WParam request);
// The user drags the thumb to pos and lets go.
void DragScrollThumb(Hwnd window, int bar, int pos);

// The window manager (or the user through it) changes a top-level window:
// SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED or SW_RESTORE; a new outer rectangle; the close box.
void WindowManagerSetState(Hwnd window, int showCommand);
void WindowManagerMove(Hwnd window, int x, int y, int width, int height);
void WindowManagerClose(Hwnd window);

}  // namespace platform::testing
