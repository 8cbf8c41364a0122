// The two configuration dialogs: General Configuration (dialog 59: toolbox layout
// and menu bar) and, from it, Define Toolbox (dialog 60: which of the sixteen
// toolbox commands the user-defined toolbox holds, in which order, in which
// orientation, with a preview while they are picked), and command 44 that runs them.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace toolbox {

inline constexpr int kGeneralConfigDialog = 59;
inline constexpr int kDefineToolboxDialog = 60;
inline constexpr std::uint16_t kGeneralConfigCommand = 44;

// Controls of General Configuration.
inline constexpr std::uint16_t kMenuPresentBox = 45;
inline constexpr std::uint16_t kDefineToolboxButton = 46;
inline constexpr std::uint16_t kHorizontalRadio = 47;
inline constexpr std::uint16_t kVerticalRadio = 48;
inline constexpr std::uint16_t kUserDefinedRadio = 49;
inline constexpr std::uint16_t kConfigOkButton = 50;
inline constexpr std::uint16_t kConfigCancelButton = 51;

// Controls of Define Toolbox beside the sixteen command boxes (52 to 67) and
// OK (1) and Cancel (2).
inline constexpr std::uint16_t kPreviewBox = 70;
inline constexpr std::uint16_t kVerticalToolboxRadio = 71;
inline constexpr std::uint16_t kHorizontalToolboxRadio = 72;
inline constexpr std::uint16_t kRefreshPreviewCommand = 73;   // posted by the dialog to itself

// Where the preview toolbox opens, by the working orientation.
inline constexpr int kVerticalPreviewX = 10, kVerticalPreviewY = 25;
inline constexpr int kHorizontalPreviewX = 50, kHorizontalPreviewY = 400;

// A command box of Define Toolbox: the command it adds and the picture beside it
// (client pixels of its top left corner).
struct DefineToolboxRow {
    std::uint16_t box;
    std::uint16_t command;
    int picture;
    int x, y;
};
inline constexpr DefineToolboxRow kDefineToolboxRows[] = {
    {52, 10, 200, 120, 40},  {53, 12, 202, 120, 80},  {54, 14, 204, 120, 120}, {55, 18, 206, 120, 160},
    {56, 20, 224, 120, 200}, {58, 26, 214, 295, 40},  {59, 32, 220, 295, 80},  {60, 28, 216, 295, 120},
    {61, 30, 218, 295, 160}, {64, 23, 226, 485, 40},  {65, 84, 228, 485, 80},  {66, 85, 234, 485, 120},
    {67, 86, 230, 485, 160}, {62, 44, 222, 485, 230}, {63, 24, 210, 485, 270}, {57, 22, 208, 485, 310},
};

// Registers templates 59 and 60 (called once by the program's resource set-up).
void RegisterConfigurationDialogs();

// The dialog procedures. GENCONFIGPROC ends with 1 after "&OK" (the settings then
// hold the choices) and 0 after "&Cancel"; DEFTOOLBOXPROC ends with 1 after an
// "&OK" with at least one command picked (the user-defined toolbox, its
// orientation and the preview wish are then the program's settings) and 0 otherwise.
platform::LResult GENCONFIGPROC(platform::Hwnd dialog, platform::Message msg, platform::WParam wParam,
                                platform::LParam lParam);
platform::LResult DEFTOOLBOXPROC(platform::Hwnd dialog, platform::Message msg, platform::WParam wParam,
                                 platform::LParam lParam);

// Command 44: runs General Configuration with the toolbox hidden; after "&OK" a
// changed layout or user-defined list rebuilds the toolbox at its stored position
// and a changed menu flag adds or removes the menu bar. The main window has the
// focus afterwards. Returns the dialog's result.
platform::LResult RunGeneralConfiguration(platform::Hwnd mainWindow);

}  // namespace toolbox
