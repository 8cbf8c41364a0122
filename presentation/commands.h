// The commands that change what the main window shows: previous, next, select and
// show slide, load file, close show, and their twins from the peer.
#pragma once

#include <string>

#include "platform/types.h"

namespace presentation {

// Handles command id (10, 12, 14, 16, 18, 20, 74, 75, 76, 77, 83) of the main window;
// false for any other id.
bool HandleCommand(platform::Hwnd mainWindow, platform::WParam id, platform::LParam lParam);

// Loads path as command 18 (Load File) does with the path its file dialog would
// give: a file named on the program's command line, opened once the program is up.
void LoadNamedFile(platform::Hwnd mainWindow, const std::string& path);

}  // namespace presentation
