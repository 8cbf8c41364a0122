// WINKRVN: PC Corvane, one presentation held by two people over a serial line.
#include "app/main_window.h"
#include "platform/window.h"
#include "resources/resources.h"

int main(int argc, char** argv) {
    // The program takes no arguments of its own; the platform sees them for its display.
    const platform::Hinstance instance = platform::InitPlatform(argc, argv);
    resources::RegisterAll();
    const int exitCode = app::RunProgram(instance, 0, platform::SW_SHOWNORMAL);
    platform::ShutdownPlatform();
    return exitCode;
}
