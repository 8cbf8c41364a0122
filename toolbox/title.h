// The title window: the picture file "WINKRVN" shown for six seconds while the
// main window is being created.
#pragma once

#include <string>

#include "platform/types.h"

namespace toolbox {

// TITLE: the title window's procedure. All its work happens while it handles its
// creation message, so creating the window returns after the six seconds.
platform::LResult TITLE(platform::Hwnd window, platform::Message msg, platform::WParam wParam,
                        platform::LParam lParam);
// Registers "TitleClass" (string 8): two window bytes for the shown picture's
// SlideView, the white stock brush as background. false when it fails.
bool RegisterTitleClass(platform::Hinstance instance);
// Creates the title window (pop-up with a dialog frame at 150, 130, 330 x 210),
// which shows its picture during its creation, and destroys it again.
void ShowTitleWindow(platform::Hinstance instance);
// A Windows bitmap file found by the file search, as one block of the file's
// length less its 14-byte file header; 0 when it is missing, unreadable, shorter
// than 14 bytes or not a bitmap ("BM").
platform::Hglobal ReadBitmapFile(const std::string& name);

}  // namespace toolbox
