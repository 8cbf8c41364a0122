// WINKRVN's command line, beside what the platform takes for its display: a file to
// open once the program is up, and the per-user settings folder for the desktop.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace app {

struct StartOptions {
    bool perUserSettings = false;      // --user-settings: settings in the per-user folder
    std::optional<std::string> file;   // absolute path of the file to open after the start
};

struct ParsedCommandLine {
    std::optional<StartOptions> options;   // nothing when the line is wrong
    std::string error;                     // why it is wrong
};

// args without the program name; a relative file name is taken from currentDirectory
// (the per-user folder, entered before the file is opened, must not change its meaning).
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args, const std::string& currentDirectory);

// --help or -h before any "--": answered before the platform needs a display.
bool WantsHelp(const std::vector<std::string>& args);

// The usage text printed for --help and after a wrong command line.
extern const char* const kUsage;

}  // namespace app
