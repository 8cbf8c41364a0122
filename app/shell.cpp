// The busy cursor, the full repaint of the main window, and the toolbox's
// hiding and showing around dialogs.
#include "app/shell.h"

#include "app/state.h"
#include "platform/gdi.h"
#include "platform/window.h"

namespace app {

// Keeps the main window's shared display chores: a counted wait cursor, a forced repaint, toolbox
// visibility and dialog colours. Window handles, the cursor count and the saved cursor live in
// AppState. Each switch-on of the wait cursor needs its own switch-off.
void SetBusyCursor(bool on) {
    AppState& s = State();
    if (on) {
        // Only the outermost call saves the cursor; a nested one would save the wait cursor itself
        // and lose the original.
        if (s.busyNesting == 0) {
            s.busySavedCursor = platform::SetCursor(platform::LoadCursor(0, platform::IDC_WAIT));
            platform::ShowCursor(true);
        }
        ++s.busyNesting;
        return;
    }
    // The count is unsigned, so an extra switch-off would wrap it to 65535 without this test.
    if (s.busyNesting == 0) return;
    if (--s.busyNesting == 0) {
        platform::SetCursor(s.busySavedCursor);
        s.busySavedCursor = 0;
        platform::ShowCursor(false);
    }
}

void RedrawMainWindow() {
    const platform::Hwnd window = State().mainWindow;
    if (!window) return;
    const platform::Hdc hdc = platform::GetDC(window);
    // SendMessage returns after the message is handled, so the device context is still held while
    // the background is drawn.
    platform::SendMessage(window, platform::WM_ERASEBKGND, hdc, 0);
    platform::ReleaseDC(window, hdc);
}

void HideToolbox() {
    if (const platform::Hwnd toolbox = State().toolboxWindow) platform::ShowWindow(toolbox, platform::SW_HIDE);
}

void ShowToolboxIfWanted() {
    const AppState& s = State();
    if (s.toolboxVisible && s.toolboxWindow) platform::ShowWindow(s.toolboxWindow, platform::SW_SHOW);
}

platform::LResult LightGreyColours(platform::WParam hdc, platform::LParam lParam,
                                   std::initializer_list<std::uint16_t> types) {
    // The high word of lParam carries the control type in this message.
    const std::uint16_t type = platform::HIWORD(lParam);
    for (const std::uint16_t wanted : types) {
        if (type != wanted) continue;
        platform::SetBkColor(hdc, platform::RGB(192, 192, 192));
        return platform::GetStockObject(platform::LTGRAY_BRUSH);
    }
    return 0;
}

}  // namespace app
