// Operations of the main window that every subsystem shares: the nested busy
// cursor, the full repaint, and the toolbox convention around dialogs.
#pragma once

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

}  // namespace app
