// General Configuration (dialog 59) and command 44 around it: the toolbox layout
// and the menu bar chosen, applied when the dialog ends with "&OK".
#include <optional>
#include <vector>

#include "app/settings.h"
#include "app/shell.h"
#include "app/state.h"
#include "platform/dialog.h"
#include "platform/window.h"
#include "toolbox/configuration.h"
#include "toolbox/toolbox.h"

namespace toolbox {
namespace {

constexpr std::uint16_t kUserDefinedLayout = 2;

// The working state of the open dialog, copied from the settings (it is modal: one at a time).
struct Working {
    std::uint16_t layout = 0;
    std::uint16_t menu = 0;
    platform::Hglobal list = 0;
    std::uint16_t previewWanted = 0;
    std::uint16_t orientation = 0;
};
Working g_config;

void CopySettings() {
    const app::AppState& s = app::State();
    g_config = {s.toolBoxConf, s.menuConf, s.userToolboxList, s.userToolBox, s.userToolConfig};
}

void Open(platform::Hwnd dialog) {
    CopySettings();
    switch (g_config.layout) {
    case 1:
        platform::CheckDlgButton(dialog, kVerticalRadio, 1);
        break;
    case kUserDefinedLayout:
        platform::CheckDlgButton(dialog, kUserDefinedRadio, 1);
        platform::EnableWindow(platform::GetDlgItem(dialog, kDefineToolboxButton), true);
        break;
    default:
        platform::CheckDlgButton(dialog, kHorizontalRadio, 1);
        g_config.layout = 0;
        break;
    }
    if (g_config.menu) platform::CheckDlgButton(dialog, kMenuPresentBox, 1);
}

void ChooseFixedLayout(platform::Hwnd dialog, std::uint16_t layout) {
    if (g_config.layout == kUserDefinedLayout)
        platform::EnableWindow(platform::GetDlgItem(dialog, kDefineToolboxButton), false);
    g_config.layout = layout;
}

// What the dialog ends with is what its controls show: Define Toolbox changes only
// the user-defined toolbox, never the menu box this dialog shows, and cancelling it
// keeps the toolbox the user had.
void DefineToolbox(platform::Hwnd dialog) {
    const platform::LResult result =
        platform::DialogBoxParam(app::State().instance, kDefineToolboxDialog, dialog, DEFTOOLBOXPROC, 0);
    if (result == 1) {
        // Define Toolbox has made its list, orientation and preview wish the settings already.
        const app::AppState& s = app::State();
        g_config.list = s.userToolboxList;
        g_config.previewWanted = s.userToolBox;
        g_config.orientation = s.userToolConfig;
        g_config.layout = kUserDefinedLayout;
    }
    if (!g_config.list) {
        // No user-defined toolbox to be had: the horizontal one it falls back to is shown chosen.
        platform::CheckRadioButton(dialog, kHorizontalRadio, kUserDefinedRadio, kHorizontalRadio);
        ChooseFixedLayout(dialog, 0);
    }
}

void Accept(platform::Hwnd dialog) {
    app::AppState& s = app::State();
    s.toolBoxConf = (!g_config.list && g_config.layout == kUserDefinedLayout) ? 0 : g_config.layout;
    s.menuConf = g_config.menu;
    s.userToolboxList = g_config.list;
    s.userToolBox = g_config.previewWanted;
    s.userToolConfig = g_config.orientation;
    platform::EndDialog(dialog, 1);
}

// What decides whether the toolbox on the screen is still the chosen one.
struct ToolboxShape {
    std::uint16_t layout = 0;
    platform::Hglobal list = 0;
    std::optional<std::vector<std::uint16_t>> ids;
    std::uint16_t orientation = 0;
};

ToolboxShape CurrentShape() {
    const app::AppState& s = app::State();
    return {s.toolBoxConf, s.userToolboxList, app::ReadUserToolboxList(s.userToolboxList), s.userToolConfig};
}

// The layout changed, or a user-defined one has another list. A freed list's handle
// may come back for the new list, so the entries and the orientation count too.
bool ToolboxChanged(const ToolboxShape& before, const ToolboxShape& after) {
    if (before.layout != after.layout) return true;
    if (after.layout != kUserDefinedLayout) return false;
    return before.list != after.list || before.ids != after.ids || before.orientation != after.orientation;
}

void RebuildToolbox(platform::Hwnd mainWindow) {
    app::AppState& s = app::State();
    if (s.toolboxWindow) {
        // Closing stores its position, which the new one takes.
        platform::SendMessage(s.toolboxWindow, platform::WM_CLOSE, 0, 0);
        s.toolboxWindow = 0;
    }
    app::ReadToolboxPosition(s.settingsPath, s);
    s.toolboxWindow = CreateToolbox(mainWindow, s.instance, s.toolsX, s.toolsY);
    // A toolbox the user has put away stays away.
    if (s.toolboxWindow && !s.toolboxVisible) platform::ShowWindow(s.toolboxWindow, platform::SW_HIDE);
}

}  // namespace

platform::LResult GENCONFIGPROC(platform::Hwnd dialog, platform::Message msg, platform::WParam wParam,
                                platform::LParam lParam) {
    using namespace platform;
    switch (msg) {
    case WM_INITDIALOG:
        Open(dialog);
        return 1;
    case WM_CTLCOLOR:
        return app::LightGreyColours(wParam, lParam);
    case WM_COMMAND:
        switch (wParam) {
        case kHorizontalRadio:
            ChooseFixedLayout(dialog, 0);
            return 1;
        case kVerticalRadio:
            ChooseFixedLayout(dialog, 1);
            return 1;
        case kUserDefinedRadio:
            EnableWindow(GetDlgItem(dialog, kDefineToolboxButton), true);
            g_config.layout = kUserDefinedLayout;
            return 1;
        case kMenuPresentBox:
            g_config.menu = IsDlgButtonChecked(dialog, kMenuPresentBox) != 0 ? 1 : 0;
            return 1;
        case kDefineToolboxButton:
            DefineToolbox(dialog);
            return 1;
        case kConfigOkButton:
            Accept(dialog);
            return 1;
        case kConfigCancelButton:
        case IDCANCEL:
            EndDialog(dialog, 0);
            return 1;
        case IDOK:
            // Enter goes on to the next control; only "&OK" ends the dialog.
            SetFocus(GetNextDlgTabItem(dialog, GetFocus(), false));
            return 1;
        default:
            return 0;
        }
    default:
        return 0;
    }
}

platform::LResult RunGeneralConfiguration(platform::Hwnd mainWindow) {
    app::AppState& s = app::State();
    app::HideToolbox();
    const std::uint16_t menuBefore = s.menuConf;
    const ToolboxShape before = CurrentShape();
    const platform::LResult result =
        platform::DialogBoxParam(s.instance, kGeneralConfigDialog, mainWindow, GENCONFIGPROC, 0);
    if (result > 0) {
        if (ToolboxChanged(before, CurrentShape())) RebuildToolbox(mainWindow);
        if (s.menuConf != menuBefore) platform::SetMenu(mainWindow, s.menuConf ? s.mainMenu : 0);
    }
    app::ShowToolboxIfWanted();
    platform::SetFocus(mainWindow);
    return result;
}

}  // namespace toolbox
