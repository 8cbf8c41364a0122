// The toolbox windows: the toolbox ("ToolClass") whose picture buttons send the
// main window's commands, and the preview toolbox ("ToolClass2") that shows a
// user-defined layout while it is being edited; both are pop-ups with a caption
// whose client area is exactly their grid of 32 x 32 cells.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dialog.h"
#include "platform/types.h"

namespace toolbox {

// Registers "ToolClass" and "ToolClass2" (strings 3 and 15): standard arrow,
// light-grey background, no extra bytes. A class that cannot be registered is
// left out (its toolbox then cannot be made).
void RegisterToolboxClasses(platform::Hinstance instance);

// Creates the toolbox of the current layout (ToolBoxConf, UserToolboxList,
// UserToolConfig) with its top left corner at (x, y) on the screen, shows it in
// the normal state and paints it; 0 when none can be made (a user-defined layout
// whose list or caption cannot be had sets ToolBoxConf back to 0).
platform::Hwnd CreateToolbox(platform::Hwnd owner, platform::Hinstance instance, int x, int y);

// Creates the preview of a working list (a UserToolboxList block) in a working
// orientation (1 vertical) owned by a dialog; 0 when the list or a caption
// cannot be had. Its buttons do nothing; closing it does not store its position.
platform::Hwnd CreatePreviewToolbox(platform::Hwnd ownerDialog, int x, int y, platform::Hglobal workingList,
                                    std::uint16_t workingOrientation);

// Window procedures of the two classes.
platform::LResult TOOLWNDPROC(platform::Hwnd window, platform::Message msg, platform::WParam wParam,
                              platform::LParam lParam);
platform::LResult PREWNDPROC(platform::Hwnd window, platform::Message msg, platform::WParam wParam,
                             platform::LParam lParam);

// The picture-button painter of owner-drawn 32 x 32 buttons (toolboxes and the
// dialling keypad): the up or pressed picture of the button's id, copied unscaled.
void PaintPictureButton(platform::Hwnd window, const platform::DrawItemStruct& item);

// The name of a picture button (tool tip): the command's menu text without the
// mnemonic, and its function key, such as "Next Slide (F4)"; the keypad's keys by
// what they dial. Empty for an id without a name.
std::string ButtonName(std::uint16_t id);
// The function key of a command ("F4"), or nullptr.
const char* FunctionKeyOf(std::uint16_t id);
// Gives the button id of a toolbox or dialog its name as tool tip.
void NameButton(platform::Hwnd dialogOrToolbox, std::uint16_t id);
// Shows the function keys beside their items of the main menu.
void ShowFunctionKeysInMenu(platform::Hmenu menu);

// Copies bitmap resource id unscaled from its top left corner into the client
// rectangle (left, top, right, bottom) of window.
void DrawBitmapResource(platform::Hwnd window, platform::Hinstance instance, int id, int left, int top, int right,
                        int bottom);

}  // namespace toolbox
