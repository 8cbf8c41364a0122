// The tool attribute dialogs: "Tool Attributes" (56) for the current tool, and for
// the Draw tool "Line Width" (57) and "Palette" (58), which edit the colour and
// the pen width of the current tool's row of the tool table.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace annotation {

inline constexpr int kToolAttributesDialog = 56;
inline constexpr int kLineWidthDialog = 57;
inline constexpr int kPaletteDialog = 58;

inline constexpr std::uint16_t kToolAttributesCommand = 32;

// Controls of the three dialogs.
inline constexpr std::uint16_t kDrawingColorButton = 34;
inline constexpr std::uint16_t kLineWidthButton = 36;
inline constexpr std::uint16_t kFillCheckBox = 38;
inline constexpr std::uint16_t kWidthScrollBar = 40;
inline constexpr std::uint16_t kWidthNumber = 42;

// Line widths the Line Width dialog offers.
inline constexpr int kMinLineWidth = 1;
inline constexpr int kMaxLineWidth = 10;

// Registers templates 56, 57 and 58 (called once by the program's resource set-up).
void RegisterToolAttributeDialogs();

// Command 32: hides the toolbox, runs "Tool Attributes" for CurrentTool, gives the
// main window the focus and shows the toolbox again when the user wants it.
// Returns the dialog's result: 1 after OK, 0 after Cancel.
platform::LResult RunToolAttributes(platform::Hwnd mainWindow);

// "Tool Attributes": start parameter the tool shown (0 Pointer, 1 Draw). OK stores
// the working width and colour into the row and ends with 1; Cancel ends with 0.
platform::LResult TOOLATTRPROC(platform::Hwnd dialog, platform::Message msg, platform::WParam wParam,
                               platform::LParam lParam);
// "Line Width": start parameter the width; ends with the chosen width after OK, 0 after Cancel.
platform::LResult LINEWIDTHPROC(platform::Hwnd dialog, platform::Message msg, platform::WParam wParam,
                                platform::LParam lParam);
// "Palette": a colour picked with the mouse from the dialog (the grid of the current
// palette's 256 entries); OK stores it into the row itself and ends with 1, Cancel with 0.
platform::LResult PALETTEPROC(platform::Hwnd dialog, platform::Message msg, platform::WParam wParam,
                              platform::LParam lParam);

}  // namespace annotation
