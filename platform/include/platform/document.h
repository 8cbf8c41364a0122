// A document in a window of its own (the program's user guide, an HTML file), and a
// key that works in every window of the program, dialogs and message boxes included.
#pragma once

#include <functional>
#include <string>

#include "platform/types.h"

namespace platform {

// Shows the HTML file at path in a simple reading window with the title given, not
// modal: it stays usable while a modal dialog or message box is open, and the
// program's windows go on working beside it. Asked again, the one window shows
// path and comes to the front. Esc closes it. False, with nothing shown, when the
// file cannot be read.
bool ShowDocumentWindow(const std::string& path, const std::string& title);
// Closes the reading window if it is open (ShutdownPlatform does as well).
void CloseDocumentWindow();

// The key virtualKey, released in any window of the program (the main window, a
// dialog, a message box, a file dialog, the reading window), runs action from the
// message loop soon after; the key itself goes on to its window as before. An empty
// action removes the key.
void SetApplicationKey(WParam virtualKey, std::function<void()> action);

}  // namespace platform
