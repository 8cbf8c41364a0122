// What happens when the main window is created, closed and destroyed, step by
// step in the program's fixed order.
#include <cstring>

#include "annotation/strokes.h"
#include "app/errors.h"
#include "app/handlers.h"
#include "app/main_window.h"
#include "app/settings.h"
#include "app/settings_path.h"
#include "app/shell.h"
#include "app/state.h"
#include "app/user_guide.h"
#include "link/link.h"
#include "platform/gdi.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "platform/window.h"
#include "presentation/display.h"
#include "presentation/presentation_file.h"
#include "protocol/receive.h"
#include "resources/resources.h"
#include "app/link_sign.h"
#include "toolbox/title.h"
#include "toolbox/toolbox.h"

namespace app {
namespace {

constexpr ErrorCode kUnsupportedDisplay = 65;

// The path of MODEMS.INI into the link record; a path the record cannot hold
// whole is not cut: it is left empty, as when no file was found. A first run, with
// no MODEMS.INI anywhere, writes one in the current directory (where KRVN.INI goes
// too) that holds the catalogue of modem types.
void FindModemsFile(AppState& s) {
    std::string name;
    platform::LoadString(s.instance, resources::kModemsFileName, name);
    std::string path =
        name.empty() || s.settingsFilesOff ? std::string() : FindSettingsFile(name).value_or(std::string());
    if (path.empty() && !name.empty() && !s.settingsFilesOff) {
        const std::string fresh = SettingsPathInCurrentDirectory(name);
        if (fresh.size() < sizeof s.linkConfig.modemsPath && line::WriteFirstRunModemsIni(fresh)) path = fresh;
    }
    std::memset(s.linkConfig.modemsPath, 0, sizeof s.linkConfig.modemsPath);
    if (path.size() < sizeof s.linkConfig.modemsPath)
        std::memcpy(s.linkConfig.modemsPath, path.data(), path.size());
}

void InitialPlacement(platform::Hwnd window, Placement& placement) {
    platform::Rect r;
    platform::GetWindowRect(window, r);
    placement.hwnd = window;
    placement.insertAfter = 0;
    placement.x = r.left;
    placement.y = r.top;
    // Right and bottom edges in the size slots: the first position change
    // replaces all four values.
    placement.width = r.right;
    placement.height = r.bottom;
    placement.flags = platform::SWP_SHOWWINDOW | platform::SWP_FRAMECHANGED;
}

}  // namespace

platform::LResult OnCreate(platform::Hwnd window, platform::WParam wParam, platform::LParam lParam) {
    AppState& s = State();

    if (!presentation::IsPaletteDevice()) {
        ReportError(kUnsupportedDisplay);
        platform::SendMessage(window, platform::WM_DESTROY, 0, 0);
        if (platform::IsWindow(window)) platform::DestroyWindow(window);
        return 1;
    }

    s.mainWindow = window;
    if (s.currentPalette) platform::DeleteObject(s.currentPalette);
    s.currentPalette = presentation::MakeDefaultPalette();

    const platform::Hmenu systemMenu = platform::GetSystemMenu(window, false);
    platform::AppendMenu(systemMenu, platform::MF_SEPARATOR, 0, "");
    platform::AppendMenu(systemMenu, platform::MF_STRING, kDefaultToolboxCommand, "Default ToolBox");

    // Shows the title picture (it may become the current palette) and is gone again.
    toolbox::ShowTitleWindow(s.instance);

    ReadToolboxAndToolSettings(s.settingsPath, s);

    s.mainMenu = platform::LoadMenu(s.instance, resources::kMainMenu);
    toolbox::ShowFunctionKeysInMenu(s.mainMenu);
    if (s.menuConf) platform::SetMenu(window, s.mainMenu);

    FindModemsFile(s);
    line::SetUpDefaultModem(window);

    s.linkConfig.connected = 0;
    protocol::ClearReceiveRing();
    RefreshLinkSign();
    platform::DragAcceptFiles(window, true);
    InstallUserGuideKey();

    s.pointCursor = platform::LoadCursor(s.instance, resources::kPointingCursor);
    s.drawCursor = platform::LoadCursor(s.instance, resources::kDrawingCursor);

    s.toolboxWindow = toolbox::CreateToolbox(window, s.instance, s.toolsX, s.toolsY);

    InitialPlacement(window, s.lastPlacement);
    return platform::DefWindowProc(window, platform::WM_CREATE, wParam, lParam);
}

platform::LResult OnClose(platform::Hwnd window, platform::WParam wParam, platform::LParam lParam) {
    AppState& s = State();

    WriteSettings(window);

    if (s.toolboxWindow) {
        platform::SendMessage(s.toolboxWindow, platform::WM_CLOSE, 0, 0);
        s.toolboxWindow = 0;
    }
    if (s.userToolboxList) {
        platform::GlobalFree(s.userToolboxList);
        s.userToolboxList = 0;
    }
    if (s.imageShown) {
        s.imageShown = false;
        presentation::ReleaseShownImage(window, s.presentation.currentSlide, static_cast<int>(s.mediaKind));
    }
    if (s.strokeBlock) annotation::DiscardStrokes();
    if (s.linkConfig.connected) line::HangUpCall(window);

    RedrawMainWindow();

    if (s.presentation.isOpen()) {
        presentation::ClosePresentation();
        s.presentation.slideCount = 0;
        s.presentation.currentSlide = 0;
    }

    if (s.currentPalette) platform::DeleteObject(s.currentPalette);
    s.currentPalette = 0;
    platform::DestroyCursor(s.pointCursor);
    platform::DestroyCursor(s.drawCursor);
    s.pointCursor = s.drawCursor = 0;

    return platform::DefWindowProc(window, platform::WM_CLOSE, wParam, lParam);
}

platform::LResult OnDestroy(platform::Hwnd window, platform::WParam wParam, platform::LParam lParam) {
    AppState& s = State();
    // A menu that is not the window's menu bar is not destroyed with the window.
    if (s.mainMenu && platform::GetMenu(window) != s.mainMenu) platform::DestroyMenu(s.mainMenu);
    s.mainMenu = 0;
    if (s.mainWindow == window) s.mainWindow = 0;
    platform::PostQuitMessage(0);
    return platform::DefWindowProc(window, platform::WM_DESTROY, wParam, lParam);
}

}  // namespace app
