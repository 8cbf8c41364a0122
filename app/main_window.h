// The main window of WINKRVN (class "KRVNClass"), the hub every message of the
// program passes through, and the program's start.
#pragma once

#include <optional>
#include <string>

#include "platform/types.h"

namespace app {

inline constexpr platform::WParam kDefaultToolboxCommand = 1050;   // system menu "Default ToolBox"

// Window procedure of "KRVNClass".
platform::LResult MAINWNDPROC(platform::Hwnd window, platform::Message message, platform::WParam wParam,
                              platform::LParam lParam);

// Registers the program's window classes; false when a class start-up needs failed.
bool RegisterWindowClasses(platform::Hinstance instance);
// Finds KRVN.INI, creates the main window where the settings place it and shows it;
// 0 when it cannot be made.
platform::Hwnd CreateMainWindow(platform::Hinstance instance, int showCommand);
// Program entry after the platform is up: classes (first copy only), main window,
// the file named on the command line loaded as Load File would, message loop.
// Returns the quit value, or 0 when start-up fails.
int RunProgram(platform::Hinstance instance, platform::Hinstance previousInstance, int showCommand,
               const std::optional<std::string>& fileToOpen = std::nullopt);

}  // namespace app
