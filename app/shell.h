// Operations of the main window that every subsystem shares: the nested busy
// cursor, the full repaint, and the toolbox convention around dialogs.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "platform/types.h"

namespace app {

// Nested hourglass: on sets the wait cursor the first time and counts; off undoes
// one level and puts the kept cursor back at the last one. Off at level 0 does nothing.
void SetBusyCursor(bool on);

// Full repaint of the main window: its erase-background handling fills the client
// area with the light-grey class background and redraws the image and the strokes.
void RedrawMainWindow();

// Before a dialog opened from the main window: hide the toolbox (if one exists).
void HideToolbox();
// After it: show the toolbox again when the user wants it visible.
void ShowToolboxIfWanted();

// The light grey of the program's dialogs, as the answer to WM_CTLCOLOR: for the
// control types given (by default buttons, the dialog background and static texts)
// the background colour light grey (red, green and blue 192) and the light-grey stock
// brush; 0 (the default handling) for any other type.
platform::LResult LightGreyColours(platform::WParam hdc, platform::LParam lParam,
                                   std::initializer_list<std::uint16_t> types = {
                                       platform::CTLCOLOR_BTN, platform::CTLCOLOR_DLG, platform::CTLCOLOR_STATIC});

}  // namespace app
