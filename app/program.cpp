// Program start: the window classes, the main window where the settings place it,
// and the message loop.
#include "app/main_window.h"
#include "app/settings.h"
#include "app/settings_path.h"
#include "app/state.h"
#include "platform/gdi.h"
#include "platform/resources.h"
#include "platform/window.h"
#include "presentation/commands.h"
#include "presentation/slide_selection.h"
#include "resources/resources.h"
#include "toolbox/title.h"
#include "toolbox/toolbox.h"

namespace app {
namespace {

constexpr std::size_t kClassNameChars = 40;

// Registers one class whose name comes from the string table.
bool RegisterNamedClass(platform::Hinstance instance, int nameString, platform::WndProc proc, int windowBytes,
                        platform::Hicon icon, platform::Hcursor cursor, int backgroundBrush) {
    platform::WndClass wc;
    if (platform::LoadString(instance, nameString, wc.className, kClassNameChars) == 0) return false;
    wc.style = 0;
    wc.proc = proc;
    wc.clsExtra = 0;
    wc.wndExtra = windowBytes;
    wc.instance = instance;
    wc.icon = icon;
    wc.cursor = cursor;
    wc.background = platform::GetStockObject(backgroundBrush);
    return platform::RegisterClass(wc);
}

}  // namespace

bool RegisterWindowClasses(platform::Hinstance instance) {
    // The main window's cursor is set by the program itself (the tools), so its class has none.
    if (!RegisterNamedClass(instance, resources::kMainClassName, MAINWNDPROC, 2,
                            platform::LoadIcon(instance, resources::kProgramIcon), 0, platform::LTGRAY_BRUSH))
        return false;
    toolbox::RegisterToolboxClasses(instance);   // failures cost only the toolbox
    if (!toolbox::RegisterTitleClass(instance)) return false;
    // No window of this class is made: its procedure serves the slide selection dialog.
    return RegisterNamedClass(instance, resources::kImageClassName, presentation::SELWNDPROC, 0, 0,
                              platform::LoadCursor(0, platform::IDC_ARROW), platform::LTGRAY_BRUSH);
}

platform::Hwnd CreateMainWindow(platform::Hinstance instance, int showCommand) {
    AppState& s = State();
    std::string className, title, settingsName;
    if (platform::LoadString(instance, resources::kMainClassName, className, kClassNameChars) == 0) return 0;
    if (platform::LoadString(instance, resources::kMainTitle, title, kClassNameChars) == 0) return 0;
    platform::LoadString(instance, resources::kSettingsFileName, settingsName);

    // With the settings files off nothing is found, and the empty path takes no writes.
    const std::optional<std::string> found =
        s.settingsFilesOff ? std::nullopt : FindSettingsFile(settingsName);
    const MainPlacement placement = ReadMainPlacement(found);
    s.settingsPath = found                ? *found
                     : s.settingsFilesOff ? std::string()
                                          : SettingsPathInCurrentDirectory(settingsName);
    s.displayState = placement.displayState;
    s.instance = instance;

    const platform::Hwnd window =
        platform::CreateWindow(className, title, platform::WS_OVERLAPPEDWINDOW, placement.x, placement.y,
                               placement.width, placement.height, 0, 0, instance);
    if (!window || !platform::IsWindow(window)) return 0;

    switch (s.displayState) {
    case 0: platform::ShowWindow(window, platform::SW_SHOWMINIMIZED); break;
    case 2: platform::ShowWindow(window, platform::SW_SHOWMAXIMIZED); break;
    default: platform::ShowWindow(window, showCommand); break;
    }
    return window;
}

int RunProgram(platform::Hinstance instance, platform::Hinstance previousInstance, int showCommand,
               const std::optional<std::string>& fileToOpen) {
    if (previousInstance == 0 && !RegisterWindowClasses(instance)) return 0;
    const platform::Hwnd window = CreateMainWindow(instance, showCommand);
    if (!window) return 0;
    if (fileToOpen) presentation::LoadNamedFile(window, *fileToOpen);
    return platform::RunMessageLoop();
}

}  // namespace app
