// The About box (dialog 51).
#include "toolbox/about.h"

#include "app/shell.h"
#include "app/state.h"
#include "platform/dialog.h"
#include "platform/window.h"

namespace toolbox {

// Fills a local template and registers it under kAboutDialog, the number RunAboutBox opens, so
// this has to run before the first RunAboutBox.
void RegisterAboutDialog() {
    constexpr std::uint32_t kChild = platform::WS_CHILD | platform::WS_VISIBLE;
    platform::DialogTemplate t;
    t.style = platform::WS_POPUP | platform::WS_CAPTION | platform::WS_SYSMENU | platform::DS_MODALFRAME;
    t.x = 22, t.y = 17, t.cx = 143, t.cy = 143;
    t.caption = "About PC Corvane";
    t.fontName = "Times New Roman";
    t.fontSize = 10;
    t.controls = {
        {"static", "PC Corvane", 0xFFFF, 0, 5, 144, 8, kChild | platform::SS_CENTER},
        {"static", "Version 1.1", 0xFFFF, 0, 101, 144, 8, kChild | platform::SS_CENTER},
        {"button", "OK", platform::IDOK, 52, 127, 32, 14, kChild | platform::WS_TABSTOP | platform::BS_DEFPUSHBUTTON},
    };
    platform::RegisterDialogTemplate(kAboutDialog, t);
}

// A result of 0 leaves the message to the dialog manager's default handling.
platform::LResult ABOUTPROC(platform::Hwnd dialog, platform::Message msg, platform::WParam wParam,
                            platform::LParam lParam) {
    switch (msg) {
        case platform::WM_INITDIALOG:
            return 1;
        case platform::WM_CTLCOLOR:
            // The colour helper's own result is passed back, since the answer to this message is
            // the background brush, not a plain 1.
            return app::LightGreyColours(wParam, lParam);
        case platform::WM_COMMAND:
            // No control here has IDCANCEL: it comes from Esc or the system menu's Close.
            if (wParam == platform::IDOK || wParam == platform::IDCANCEL) {
                platform::EndDialog(dialog, 1);
                return 1;
            }
            return 0;
        default:
            return 0;
    }
}

platform::LResult RunAboutBox(platform::Hwnd mainWindow) {
    app::HideToolbox();
    // Modal: returns only once ABOUTPROC has called EndDialog, so the toolbox stays hidden until
    // then.
    const platform::LResult result =
        platform::DialogBoxParam(app::State().instance, kAboutDialog, mainWindow, ABOUTPROC, 0);
    app::ShowToolboxIfWanted();
    // Comes last, so that the main window ends up with the focus even if showing the toolbox moved
    // it.
    platform::SetFocus(mainWindow);
    return result;
}

}  // namespace toolbox
