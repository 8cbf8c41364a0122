// The commands that change what the main window shows: previous, next, select and
// show slide, load file, close show, and their twins from the peer.
#pragma once

#include "platform/types.h"

namespace presentation {

// Handles command id (10, 12, 14, 16, 18, 20, 74, 75, 76, 77, 83) of the main window;
// false for any other id.
bool HandleCommand(platform::Hwnd mainWindow, platform::WParam id, platform::LParam lParam);

}  // namespace presentation
