// The program-wide state of WINKRVN: one set per running program, touched only
// from message handlers of the single program thread. Each item names the
// subsystem that sets it; everyone may read it.
#pragma once

#include <cstdint>
#include <string>

#include "link/link_config.h"
#include "platform/types.h"
#include "presentation/presentation_file.h"

namespace app {

// Which image the main window shows.
enum class MediaKind : std::uint16_t { None = 0, Slide = 1, Picture = 2 };

// One row of the tool table (annotation).
struct ToolSettings {
    std::int16_t tool = 0;
    std::uint32_t color = 0;   // 0x00BBGGRR
    std::int16_t width = 0;
    std::uint16_t fill = 0;
};

// The placement record mirrored to the peer (window, insert-after, x, y, width,
// height, flags), kept current by the main window's position handling.
struct Placement {
    platform::Hwnd hwnd = 0;
    platform::Hwnd insertAfter = 0;
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::int16_t width = 0;
    std::int16_t height = 0;
    std::uint16_t flags = 0;
};

// A line being drawn in the main window: the drawing surface and the pen taken
// at its start, the pen they replaced, and the line's current point. A local line
// and a line from the peer each have their own slot, so one never ends the other.
struct LineSlot {
    bool active = false;
    platform::Hdc dc = 0;
    platform::Hgdiobj pen = 0;
    platform::Hgdiobj previousPen = 0;
    platform::Hpalette previousPalette = 0;   // when the line selected the current palette
    bool paletteSelected = false;
    int width = 0;
    platform::ColorRef colour = 0;
    std::int16_t x = 0;
    std::int16_t y = 0;
};

struct AppState {
    // application core
    platform::Hinstance instance = 0;
    platform::Hwnd mainWindow = 0;
    std::uint16_t displayState = 1;          // 0 minimised, 1 normal, 2 maximised
    Placement lastPlacement;
    std::string settingsPath;                // full path of KRVN.INI (whole path, never cut)
    bool settingsFilesOff = false;           // no settings file is looked for or written (the defaults hold)
    platform::Hmenu mainMenu = 0;
    platform::Hcursor pointCursor = 0;       // cursor 123
    platform::Hcursor drawCursor = 0;        // cursor 105
    std::uint16_t busyNesting = 0;
    platform::Hcursor busySavedCursor = 0;

    // presentation and display
    presentation::Presentation presentation;
    MediaKind mediaKind = MediaKind::None;
    bool imageShown = false;
    platform::Hglobal loadedPicture = 0;     // DIB from the picture component
    platform::Hpalette currentPalette = 0;

    // annotation
    ToolSettings toolTable[2] = {{0, 0, 0, 0}, {1, 1, 1, 0}};
    std::uint16_t currentTool = 0;           // 0 Pointer, 1 Draw
    platform::Hglobal strokeBlock = 0;       // StrokeList block, 0 when none
    std::uint32_t strokeCount = 1;           // entries; 1 while there is no block
    bool localButtonDown = false;
    std::uint16_t remoteBusy = 0;
    LineSlot localLine;
    LineSlot remoteLine;

    // toolbox and configuration
    platform::Hwnd toolboxWindow = 0;
    bool toolboxVisible = true;
    std::uint16_t toolBoxConf = 0;           // 0 horizontal, 1 vertical, 2 user-defined
    std::uint16_t menuConf = 0;
    std::uint16_t userToolBox = 0;
    std::uint16_t userToolConfig = 0;
    platform::Hglobal userToolboxList = 0;   // word 0 = n, words 1..n = command ids
    std::int16_t toolsX = 10;
    std::int16_t toolsY = 10;

    // serial link (the record that crosses into KRVNCOM and the transfer component)
    line::LinkConfig linkConfig{};

    // the file transfer under way: its file name and direction; empty when none
    std::string transferFile;
    bool transferSending = false;
    // how the last transfer of this call ended, for the link sign; empty when none
    std::string transferOutcome;
};

// The one instance of the program's state.
AppState& State();
// Back to the initial values (tests start each case from here).
void ResetState();

}  // namespace app
