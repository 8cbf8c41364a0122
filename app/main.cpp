// WINKRVN: PC Corvane, one presentation held by two people over a serial line.
#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/main_window.h"
#include "app/settings_folder.h"
#include "platform/files.h"
#include "platform/window.h"
#include "resources/resources.h"

int main(int argc, char** argv) {
    if (app::WantsHelp(std::vector<std::string>(argv + 1, argv + argc))) {
        std::fputs(app::kUsage, stdout);
        return 0;
    }
    // The platform takes the arguments meant for the display out of argv.
    const platform::Hinstance instance = platform::InitPlatform(argc, argv);
    const app::ParsedCommandLine line =
        app::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), platform::GetCurrentDirectory());
    if (!line.options) {
        std::fprintf(stderr, "WINKRVN: %s\n%s", line.error.c_str(), app::kUsage);
        platform::ShutdownPlatform();
        return 2;
    }
    resources::RegisterAll();
    if (line.options->perUserSettings) app::UsePerUserSettings(instance);
    const int exitCode = app::RunProgram(instance, 0, platform::SW_SHOWNORMAL, line.options->file);
    platform::ShutdownPlatform();
    return exitCode;
}
