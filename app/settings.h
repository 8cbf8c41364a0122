// KRVN.INI: the window, toolbox and tool settings read when the main window is
// created and written when it closes.
//
// Values are read as unsigned 16-bit integers and written as signed 16-bit text.
// A value outside the range a setting can take (a window size of 0, a tool index
// of 5, a colour with its top byte set) gives that key's default, so a damaged
// file starts the program as a missing key would.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/state.h"
#include "platform/types.h"

namespace app {

inline constexpr const char* kWindowSection = "DefWindow";
inline constexpr const char* kConfigSection = "DefConfig";
inline constexpr const char* kToolNumberSection = "DefToolNum";
inline constexpr const char* kToolSections[2] = {"Pointer", "Draw"};

inline constexpr std::int16_t kDefaultDisplayX = 50;
inline constexpr std::int16_t kDefaultDisplayY = 30;
inline constexpr std::int16_t kDefaultDisplayWidth = 320;
inline constexpr std::int16_t kDefaultDisplayHeight = 210;
// Larger stored sizes are damage, not a window anyone had.
inline constexpr std::int16_t kLargestWindowExtent = 8192;
inline constexpr std::uint16_t kMaxUserToolboxButtons = 15;
inline constexpr std::size_t kDefIconsChars = 49;

// Where and how the main window opens.
struct MainPlacement {
    std::uint16_t displayState = 1;   // 0 minimised, 1 normal, 2 maximised; others: the show command
    std::int16_t x = kDefaultDisplayX;
    std::int16_t y = kDefaultDisplayY;
    std::int16_t width = kDefaultDisplayWidth;
    std::int16_t height = kDefaultDisplayHeight;
};

// The placement from the settings file found at start, or the first-run placement
// (normal state, default geometry) when none was found. A stored geometry is used
// only when the window was last in its normal state; a state other than 0, 1 and 2
// is taken as it is stored, with the default geometry.
MainPlacement ReadMainPlacement(const std::optional<std::string>& foundFile);

// The toolbox position, layout, menu flag, user-defined toolbox, current tool and
// tool table, in the order the main window's creation reads them.
void ReadToolboxAndToolSettings(const std::string& file, AppState& state);

// Re-reads the toolbox position (re-creation after a layout change).
void ReadToolboxPosition(const std::string& file, AppState& state);

// The command ids of a "DefIcons" text: count values, each the characters up to
// the next "*" read as a decimal number. Values the text does not hold are 0.
std::vector<std::uint16_t> ParseUserToolboxIds(std::uint16_t count, std::string_view text);
// The "DefIcons" text of ids: each in decimal followed by "*".
std::string FormatUserToolboxIds(const std::vector<std::uint16_t>& ids);
// A UserToolboxList block (word 0 = count, then the ids); 0 when the count is not
// 1..15 or no block can be had.
platform::Hglobal BuildUserToolboxList(std::uint16_t count, std::string_view defIcons);
// The ids of a UserToolboxList block, or nothing when it cannot be read.
std::optional<std::vector<std::uint16_t>> ReadUserToolboxList(platform::Hglobal list);

// A "Color" value: decimal text of the 32-bit colour; a negative value gives its
// low 16 bits in two's complement with the upper 16 bits 0 (-256 is 65280).
std::uint32_t ParseColorValue(std::string_view text);

// WriteSettings in two halves around the MODEMS.INI keys: first the window's
// state and rectangle, then the configuration, the user toolbox and the tools.
void WriteWindowSettings(const std::string& file, std::uint16_t displayState, const platform::Rect& window);
void WriteConfigurationSettings(const std::string& file, const AppState& state);

// Writes KRVN.INI and MODEMS.INI at the close of the main window.
void WriteSettings(platform::Hwnd mainWindow);

}  // namespace app
