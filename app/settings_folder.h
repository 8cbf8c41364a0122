// The per-user settings folder of a program started from the desktop: KRVN.INI,
// MODEMS.INI and the phone book's Dialdir.qz live there, and it is made the current
// directory, so the settings search of a program started by hand finds them first.
#pragma once

#include <optional>
#include <string>

#include "platform/types.h"

namespace app {

// $XDG_CONFIG_HOME/pc-corvane, or home/.config/pc-corvane when the variable is unset,
// empty or not an absolute path (the XDG base directory rules); empty without either.
std::string PerUserSettingsFolder(const char* xdgConfigHome, const std::string& home);
// The same from this process's environment (HOME, else the password database).
std::string PerUserSettingsFolder();

// Creates folder and its missing parents (mode 0700), checks that a file can be
// written in it and makes it the current directory. Nothing on success, else why not.
std::optional<std::string> EnterSettingsFolder(const std::string& folder);

// Enters the per-user folder and gives it a MODEMS.INI of comments on the first start, so
// that port and modem choices are kept. A folder that cannot be used is reported
// in a message box; the settings files are then switched off and the program runs
// on its defaults. False in that case.
bool UsePerUserSettings(platform::Hinstance instance);

}  // namespace app
