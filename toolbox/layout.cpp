// The toolbox layouts and the button table.
#include "toolbox/layout.h"

#include <array>
#include <utility>

#include "resources/resources.h"

namespace toolbox {
namespace {

// Frame of the window the design sizes were made for: borders and caption.
constexpr int kDesignFrameWidth = 2;
constexpr int kDesignFrameHeight = 20;

// Each entry pairs a command with its up picture. The keypad's pictures rise by two with the id,
// from 90 with 240 to 102 with 264; the toolbox commands follow no such rule and need their
// entries.
constexpr std::array<std::pair<std::uint16_t, int>, 30> kButtonTable = {{
    {10, 200}, {12, 202}, {14, 204}, {18, 206}, {20, 224}, {22, 208}, {23, 226}, {24, 210},
    {26, 212}, {28, 216}, {30, 218}, {32, 220}, {44, 222}, {84, 228}, {85, 234}, {86, 230},
    // the dialling keypad
    {87, 232}, {90, 240}, {91, 242}, {92, 244}, {93, 246}, {94, 248}, {95, 250}, {96, 252},
    {97, 254}, {98, 256}, {99, 258}, {100, 260}, {101, 262}, {102, 264},
}};

// These are the same sixteen commands that kDefineToolboxRows offers. The keypad ids are left out,
// so having a picture does not make an id a toolbox command.
constexpr std::array<std::uint16_t, 16> kToolboxCommands = {10, 12, 14, 18, 20, 22, 23, 24,
                                                            26, 28, 30, 32, 44, 84, 85, 86};

// The fixed layouts' buttons in pairs: first line, second line.
constexpr std::array<std::pair<std::uint16_t, std::uint16_t>, 8> kFixedPairs = {{
    {10, 12}, {14, 18}, {20, 26}, {32, 28}, {30, 44}, {23, 84}, {85, 86}, {24, 22},
}};

}  // namespace

std::optional<int> UpPictureOf(std::uint16_t id) {
    for (const auto& [command, picture] : kButtonTable)
        if (command == id) return picture;
    return std::nullopt;
}

bool IsToolboxCommand(std::uint16_t id) {
    for (const std::uint16_t command : kToolboxCommands)
        if (command == id) return true;
    return false;
}

// Each pair shares one step along the toolbox, its second button lying across from the first. The
// third pair, 20 and 26, lands at (0, 64) and (32, 64) when vertical, and at (64, 0) and (64, 32)
// when horizontal.
ToolboxLayout FixedLayout(bool vertical) {
    ToolboxLayout layout;
    layout.captionString = vertical ? resources::kVerticalCaption : resources::kToolboxCaption;
    layout.designWidth = vertical ? 66 : 257;
    layout.designHeight = vertical ? 276 : 84;
    layout.cellsWidth = (vertical ? 2 : 8) * kCell;
    layout.cellsHeight = (vertical ? 8 : 2) * kCell;
    const int stepX = vertical ? 0 : kCell, stepY = vertical ? kCell : 0;
    const int besideX = vertical ? kCell : 0, besideY = vertical ? 0 : kCell;
    int x = 0, y = 0;
    for (const auto& [first, second] : kFixedPairs) {
        layout.buttons.push_back({first, x, y});
        layout.buttons.push_back({second, x + besideX, y + besideY});
        x += stepX;
        y += stepY;
    }
    return layout;
}

ToolboxLayout UserLayout(const std::vector<std::uint16_t>& ids, bool vertical, bool secondLineBeside,
                         int captionString) {
    const int n = static_cast<int>(ids.size());
    const bool odd = n % 2 == 1;
    // Seven ids give one line of 7 * 32 = 224 pixels and ten give two lines of 160. Fifteen give
    // two lines as well: 15 / 2 is 7, and the extra cell for the unpaired last button makes 256.
    const int lines = odd && n < 15 ? 1 : 2;
    const int along = n / lines * kCell + (odd && n >= 15 ? kCell : 0);

    ToolboxLayout layout;
    layout.captionString = captionString;
    layout.cellsWidth = vertical ? lines * kCell : along;
    layout.cellsHeight = vertical ? along : lines * kCell;
    layout.designWidth = layout.cellsWidth + kDesignFrameWidth;
    layout.designHeight = layout.cellsHeight + kDesignFrameHeight;

    const int stepX = vertical ? 0 : kCell, stepY = vertical ? kCell : 0;
    // With two lines the cells tile only if secondLineBeside agrees with vertical. If vertical is
    // true and it is false, the second and third ids both land at (0, 32).
    const int besideX = secondLineBeside ? kCell : 0, besideY = secondLineBeside ? 0 : kCell;
    for (int i = 0; i < n; ++i) {
        // Two lines are filled in turn, not one after the other: the sixth id (i = 5) has index 2
        // and goes to the second line.
        const int index = lines == 2 ? i / 2 : i;
        const bool second = lines == 2 && i % 2 == 1;
        // The position comes from i, so skipping an id does not shift the later ones. A keypad id
        // such as 90 is skipped too, although it has a picture.
        if (!IsToolboxCommand(ids[static_cast<std::size_t>(i)])) continue;   // the cell stays empty
        layout.buttons.push_back({ids[static_cast<std::size_t>(i)], index * stepX + (second ? besideX : 0),
                                  index * stepY + (second ? besideY : 0)});
    }
    return layout;
}

}  // namespace toolbox
