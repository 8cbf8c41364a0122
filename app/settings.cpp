// Reading and writing KRVN.INI.
#include "app/settings.h"

#include <algorithm>

#include "link/link.h"
#include "platform/memory.h"
#include "platform/profile.h"
#include "platform/window.h"

namespace app {
namespace {

// Carries settings between an INI file and the program's state. Small helpers convert a stored
// number to the wanted type and, for some keys, replace an out-of-range value by its default; the
// write functions use the same sections and keys. The user toolbox takes a longer way: its ids are
// star-separated text in the file and a counted block of words in memory, with functions to
// convert both forms in both directions. Layout 2 depends on that block, so reading and writing
// both fall back to layout 0 without it.
std::uint16_t ReadWord(const char* section, const char* key, std::uint16_t defaultValue, const std::string& file) {
    return platform::GetPrivateProfileInt(section, key, defaultValue, file);
}

// The default passes through the unsigned type and back unchanged: -5 goes in as 65531 and comes
// out as -5. Stored numbers take the same way, so 65531 in the file also reads as -5.
std::int16_t ReadSigned(const char* section, const char* key, std::int16_t defaultValue, const std::string& file) {
    return static_cast<std::int16_t>(ReadWord(section, key, static_cast<std::uint16_t>(defaultValue), file));
}

// A stored value, or the default when it lies outside first..last.
std::int16_t ReadInRange(const char* section, const char* key, std::int16_t defaultValue, int first, int last,
                         const std::string& file) {
    // The test sees the signed value: a stored width of 40000 becomes -25536, falls below 1 and
    // gives the default.
    const std::int16_t value = ReadSigned(section, key, defaultValue, file);
    return (value < first || value > last) ? defaultValue : value;
}

// The value is written as signed 16-bit, so 65535 goes out as -1. ReadWord's unsigned result turns
// it back into 65535.
bool WriteWord(const char* section, const char* key, std::uint16_t value, const std::string& file) {
    return platform::WritePrivateProfileInt(section, key, static_cast<std::int16_t>(value), file);
}

// Decimal digits after optional blanks and sign, modulo 2^bits of the result type.
template <class Unsigned>
Unsigned ParseDecimal(std::string_view text, bool& negative) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    // The sign is only reported here; the caller applies it, because the word and colour parsers
    // treat negative numbers differently.
    negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    Unsigned n = 0;
    for (char c : text) {
        // Parsing stops at the first character that is not a digit: "12ab" gives 12, and text
        // without a leading digit gives 0.
        if (c < '0' || c > '9') break;
        // The cast after each digit keeps the wrap-around within the result type. For 16 bits
        // "70000" goes 7, 70, 700, 7000 and then 4464, which is 70000 - 65536.
        n = static_cast<Unsigned>(n * 10u + static_cast<unsigned>(c - '0'));
    }
    return n;
}

std::uint16_t ParseWordValue(std::string_view text) {
    bool negative = false;
    const auto n = ParseDecimal<std::uint16_t>(text, negative);
    // Negation in unsigned arithmetic gives the two's complement, so "-1" becomes 65535.
    return negative ? static_cast<std::uint16_t>(0u - n) : n;
}

// The default is handed over as decimal text, so a missing key takes the same parsing path as a
// stored one. Text that is no number parses as 0 and is accepted as colour 0, not replaced by the
// default. The largest value accepted is 16777215 (0x00FFFFFF).
std::uint32_t ReadColor(const char* section, std::uint32_t defaultValue, const std::string& file) {
    const std::string text =
        platform::GetPrivateProfileString(section, "Color", std::to_string(defaultValue), 32, file);
    const std::uint32_t color = ParseColorValue(text);
    // 0x00BBGGRR: a value with its top byte set is not a colour of the table.
    return (color & 0xFF000000u) ? defaultValue : color;
}

}  // namespace

MainPlacement ReadMainPlacement(const std::optional<std::string>& foundFile) {
    MainPlacement placement;
    if (!foundFile) return placement;   // first run: normal state at the default place
    const std::string& file = *foundFile;
    // Any state but 0 and 2 opens with the program's own show command (and is kept
    // as it is, to be written back at close), so it is not a damaged value.
    placement.displayState = ReadWord(kWindowSection, "DisplayState", 2, file);
    if (placement.displayState != 1) return placement;   // geometry only from the normal state
    // The position has no range check: negative coordinates are kept as they are. Width and height
    // are checked separately, so one bad size does not discard the other.
    placement.x = ReadSigned(kWindowSection, "DisplayX", kDefaultDisplayX, file);
    placement.y = ReadSigned(kWindowSection, "DisplayY", kDefaultDisplayY, file);
    placement.width =
        ReadInRange(kWindowSection, "DisplayWidth", kDefaultDisplayWidth, 1, kLargestWindowExtent, file);
    placement.height =
        ReadInRange(kWindowSection, "DisplayHeight", kDefaultDisplayHeight, 1, kLargestWindowExtent, file);
    return placement;
}

void ReadToolboxPosition(const std::string& file, AppState& state) {
    state.toolsX = ReadSigned(kWindowSection, "ToolsX", 10, file);
    state.toolsY = ReadSigned(kWindowSection, "ToolsY", 10, file);
}

void ReadToolboxAndToolSettings(const std::string& file, AppState& state) {
    ReadToolboxPosition(file, state);

    // Only layouts 0 to 2 pass. The value is provisional, since layout 2 is checked again once the
    // button list has been built.
    state.toolBoxConf = static_cast<std::uint16_t>(ReadInRange(kConfigSection, "ToolBoxConf", 0, 0, 2, file));
    state.menuConf = ReadWord(kConfigSection, "MenuConf", 0, file);
    const std::uint16_t icons = ReadWord(kConfigSection, "Icons", 0, file);

    state.userToolboxList = 0;
    // DefIcons is read only for a usable count. With 0 or more than 15 buttons the list stays 0
    // whatever the text holds.
    if (icons >= 1 && icons <= kMaxUserToolboxButtons) {
        const std::string defIcons =
            platform::GetPrivateProfileString(kConfigSection, "DefIcons", "", kDefIconsChars, file);
        state.userToolboxList = BuildUserToolboxList(icons, defIcons);
    }
    // Layout 2 draws on the user's list, so without a block it becomes 0. This must come after the
    // attempt to build the list.
    if (!state.userToolboxList && state.toolBoxConf == 2) state.toolBoxConf = 0;

    state.userToolBox = ReadWord(kConfigSection, "UserToolBox", 0, file);
    state.userToolConfig = ReadWord(kConfigSection, "UserToolConfig", 0, file);

    // The range 0..1 matches the two rows of toolTable.
    state.currentTool = static_cast<std::uint16_t>(ReadInRange(kToolNumberSection, "ToolIndex", 0, 0, 1, file));

    for (int i = 0; i < 2; ++i) {
        const char* section = kToolSections[i];
        const auto row = static_cast<std::int16_t>(i);
        ToolSettings& tool = state.toolTable[i];
        // The row number serves as default for tool, colour and width, which gives 0, 0, 0 for the
        // first section and 1, 1, 1 for the second. These equal the initial toolTable in AppState.
        tool.tool = ReadSigned(section, "Tool", row, file);
        tool.color = ReadColor(section, static_cast<std::uint32_t>(i), file);
        // The Line Width dialog keeps widths within 1..10; 0 is the Pointer's own.
        tool.width = ReadInRange(section, "Width", row, 0, 10, file);
        tool.fill = ReadWord(section, "Fill", 0, file);
    }
}

std::vector<std::uint16_t> ParseUserToolboxIds(std::uint16_t count, std::string_view text) {
    // The result has exactly count entries, filled with 0 beforehand. With count 3, "101*102*"
    // gives 101, 102, 0: after the second star the text is empty and the loop ends.
    std::vector<std::uint16_t> ids(count, 0);
    for (auto& id : ids) {
        if (text.empty()) break;   // never past the end of the text
        const std::size_t star = text.find('*');
        // Without a further star the piece is the whole remaining text, so the last id needs no
        // terminator. An empty piece counts as 0 and keeps its place: "5**7" gives 5, 0, 7.
        id = ParseWordValue(text.substr(0, star));
        text = star == std::string_view::npos ? std::string_view() : text.substr(star + 1);
    }
    return ids;
}

std::string FormatUserToolboxIds(const std::vector<std::uint16_t>& ids) {
    std::string text;
    for (std::uint16_t id : ids) text += std::to_string(id) + "*";
    return text;
}

// The caller receives the handle and with it the ownership of the block. The block has one word
// more than there are ids, so 3 ids take 8 bytes.
platform::Hglobal BuildUserToolboxList(std::uint16_t count, std::string_view defIcons) {
    if (count < 1 || count > kMaxUserToolboxButtons) return 0;
    const platform::Hglobal block =
        platform::GlobalAlloc(platform::GHND, (static_cast<std::size_t>(count) + 1) * sizeof(std::uint16_t));
    if (!block) return 0;
    {
        // The inner scope ends the guard's life before the handle is returned to the caller.
        platform::GlobalLockGuard lock(block);
        if (!lock) {
            // The handle is not passed on when locking fails, so the block has to be freed here or
            // it would be lost.
            platform::GlobalFree(block);
            return 0;
        }
        auto* words = lock.get<std::uint16_t>();
        words[0] = count;
        const auto ids = ParseUserToolboxIds(count, defIcons);
        for (std::size_t i = 0; i < ids.size(); ++i) words[i + 1] = ids[i];
    }
    return block;
}

std::optional<std::vector<std::uint16_t>> ReadUserToolboxList(platform::Hglobal list) {
    platform::GlobalLockGuard lock(list);
    if (!lock) return std::nullopt;
    const std::size_t words = platform::GlobalSize(list) / sizeof(std::uint16_t);
    // A block without room for the count word is refused before data[0] is read; otherwise words -
    // 1 below would also wrap to a huge number.
    if (words == 0) return std::nullopt;
    const auto* data = lock.get<std::uint16_t>();
    // Word 0 counts the ids; a count the block cannot hold is cut to what it holds.
    const std::size_t count = std::min<std::size_t>(data[0], words - 1);
    // The ids are copied out, so the result stays valid after the guard is gone. A count of 20 in
    // a block of 4 words yields 3 ids.
    return std::vector<std::uint16_t>(data + 1, data + 1 + count);
}

std::uint32_t ParseColorValue(std::string_view text) {
    bool negative = false;
    const auto n = ParseDecimal<std::uint32_t>(text, negative);
    if (!negative) return n;
    // The 16-bit cast clears the upper half, so a negative text can never fail ReadColor's
    // top-byte test. Positive values keep their top byte and are judged there.
    return static_cast<std::uint16_t>(0u - n);
}

// The rectangle is stored in every display state, but ReadMainPlacement uses it only when the
// stored state is 1. Width and height are stored instead of the right and bottom edges, because
// those are the keys read back.
void WriteWindowSettings(const std::string& file, std::uint16_t displayState, const platform::Rect& window) {
    WriteWord(kWindowSection, "DisplayState", displayState, file);
    platform::WritePrivateProfileInt(kWindowSection, "DisplayX", window.left, file);
    platform::WritePrivateProfileInt(kWindowSection, "DisplayY", window.top, file);
    platform::WritePrivateProfileInt(kWindowSection, "DisplayWidth", static_cast<std::int16_t>(window.width()), file);
    platform::WritePrivateProfileInt(kWindowSection, "DisplayHeight", static_cast<std::int16_t>(window.height()),
                                     file);
}

void WriteConfigurationSettings(const std::string& file, const AppState& state) {
    WriteWord(kConfigSection, "ToolBoxConf", state.toolBoxConf, file);
    WriteWord(kConfigSection, "MenuConf", state.menuConf, file);

    if (state.userToolboxList) {
        const auto ids = ReadUserToolboxList(state.userToolboxList);
        // A block that cannot be read and one that counts no ids are treated alike: both end in
        // the branch that stores no buttons.
        if (ids && !ids->empty()) {
            WriteWord(kConfigSection, "Icons", static_cast<std::uint16_t>(ids->size()), file);
            // Icons has already been written at this point. If the id text cannot be stored, the
            // count is taken back to 0, so that the next start does not build a list from a count
            // without its text. The layout written above is replaced as well.
            if (!platform::WritePrivateProfileString(kConfigSection, "DefIcons", FormatUserToolboxIds(*ids), file)) {
                WriteWord(kConfigSection, "Icons", 0, file);
                WriteWord(kConfigSection, "ToolBoxConf", 0, file);
            }
        } else {
            WriteWord(kConfigSection, "Icons", 0, file);
            WriteWord(kConfigSection, "ToolBoxConf", 0, file);
        }
    } else {
        // "DefIcons" keeps its old text.
        WriteWord(kConfigSection, "Icons", 0, file);
        // This replaces the 2 written at the top of the function. Layouts 0 and 1 need no list and
        // stay.
        if (state.toolBoxConf == 2) WriteWord(kConfigSection, "ToolBoxConf", 0, file);
    }

    WriteWord(kConfigSection, "UserToolBox", state.userToolBox, file);
    WriteWord(kConfigSection, "UserToolConfig", state.userToolConfig, file);
    WriteWord(kToolNumberSection, "ToolIndex", state.currentTool, file);

    for (int i = 0; i < 2; ++i) {
        const char* section = kToolSections[i];
        const ToolSettings& tool = state.toolTable[i];
        platform::WritePrivateProfileInt(section, "Tool", tool.tool, file);
        // A colour can need 24 bits, for example 16711680 (0xFF0000), so it is written as text and
        // not through the 16-bit WriteWord.
        platform::WritePrivateProfileString(section, "Color", std::to_string(tool.color), file);
        platform::WritePrivateProfileInt(section, "Width", tool.width, file);
        WriteWord(section, "Fill", tool.fill, file);
    }
}

// The window must still exist, since its rectangle is fetched here. Everything else comes from the
// shared state.
void WriteSettings(platform::Hwnd mainWindow) {
    AppState& state = State();
    platform::Rect window;
    platform::GetWindowRect(mainWindow, window);
    WriteWindowSettings(state.settingsPath, state.displayState, window);
    line::SaveModemSettings();
    WriteConfigurationSettings(state.settingsPath, state);
}

}  // namespace app
