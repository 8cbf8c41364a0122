// Reading WINKRVN's command line.
#include "app/command_line.h"

#include <filesystem>

namespace app {

// Turns the program's arguments into start options or an error text. WantsHelp has to be asked
// first, because ParseCommandLine knows no help option and reports --help as unknown. Both stop
// looking for options at "--".
const char* const kUsage =
    "Usage: WINKRVN [--user-settings] [FILE]\n"
    "PC Corvane: one presentation held by two people over a serial line.\n"
    "  FILE             a presentation (.PRS) or picture (.BMP, .PCX) opened at start\n"
    "  --user-settings  KRVN.INI, MODEMS.INI and Dialdir.qz live in $XDG_CONFIG_HOME/pc-corvane\n"
    "                   (~/.config/pc-corvane), which becomes the current folder; without it\n"
    "                   the settings are looked for in the current folder, then along PATH\n"
    "  --help           this text\n";

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args, const std::string& currentDirectory) {
    StartOptions options;
    bool optionsEnded = false;
    for (const std::string& arg : args) {
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && arg == "--user-settings") {
            options.perUserSettings = true;
        } else if (!optionsEnded && arg.size() > 1 && arg.front() == '-') {
            // A lone "-" is too short to count as an option and is taken as a file name.
            return {std::nullopt, "unknown option " + arg};
        } else if (options.file) {
            return {std::nullopt, "only one file can be opened (" + *options.file + " and " + arg + ")"};
        } else if (arg.empty()) {
            return {std::nullopt, "an empty file name"};
        } else {
            // An absolute argument replaces currentDirectory in the join; a relative one is
            // resolved against it, so "../b.PRS" in /home/a gives /home/b.PRS.
            options.file = (std::filesystem::path(currentDirectory) / arg).lexically_normal().string();
        }
    }
    return {options, {}};
}

bool WantsHelp(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        if (arg == "--") return false;
        if (arg == "--help" || arg == "-h") return true;
    }
    return false;
}

}  // namespace app
