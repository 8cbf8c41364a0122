// The About box (dialog 51): product name, version and an OK button.
#pragma once

#include "platform/types.h"

namespace toolbox {

inline constexpr int kAboutDialog = 51;

// Registers template 51 (called once by the program's resource set-up).
void RegisterAboutDialog();
// The About box's dialog procedure: light grey, ends with 1 on OK and on cancel.
platform::LResult ABOUTPROC(platform::Hwnd dialog, platform::Message msg, platform::WParam wParam,
                            platform::LParam lParam);
// Command 24: the toolbox is hidden while the About box is up; the main window
// has the focus afterwards. Returns the dialog's result.
platform::LResult RunAboutBox(platform::Hwnd mainWindow);

}  // namespace toolbox
