// One line being drawn into the main window (local or from the peer): its surface
// and pen held from start to end, each point drawn and then recorded.
#pragma once

#include "app/state.h"
#include "platform/types.h"

namespace annotation {

// The main window takes the focus, unless a modal dialog it owns has disabled it.
void TakeFocus(platform::Hwnd window);

// Takes the window's surface (with the current palette when withPalette), moves
// to the client point, selects a solid pen of width and colour and records a
// StrokeStart. An earlier line still held in the slot is ended first. False when
// the entry could not be recorded: the line is then ended again.
bool BeginLine(platform::Hwnd window, app::LineSlot& slot, int x, int y, int width, platform::ColorRef colour,
               bool withPalette);

// Draws from the slot's current point to the client point and records a
// StrokeContinue. A list discarded while the line was in progress (undo or board
// clear from the other side), or entries of the other line recorded meanwhile,
// make it start again at the line's current point. False when
// the entry could not be recorded: the line is then ended.
bool ExtendLine(platform::Hwnd window, app::LineSlot& slot, int x, int y);

// Puts the kept pen (and palette) back, deletes the line's pen, gives the surface back.
void EndLine(platform::Hwnd window, app::LineSlot& slot);

}  // namespace annotation
