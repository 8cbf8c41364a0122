// Where a toolbox's picture buttons go: the fixed horizontal and vertical layouts
// and the user-defined one, with the caption and the window size each needs.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace toolbox {

inline constexpr int kCell = 32;   // a picture button is 32 x 32 pixels

struct ButtonCell {
    std::uint16_t id = 0;   // the command the button sends (its child id)
    int x = 0;              // client pixels
    int y = 0;
};

struct ToolboxLayout {
    int captionString = 0;       // string table number of the caption
    int designWidth = 0;         // outer size under the frame the layout was drawn for
    int designHeight = 0;        //   (1-pixel borders, 18-pixel caption)
    int cellsWidth = 0;          // the client area that shows every cell whole
    int cellsHeight = 0;
    std::vector<ButtonCell> buttons;
};

// The up picture of a button, or nothing for an id outside the button table. For
// the tool button (26) it is the Pointer picture; the painter picks the shown tool.
std::optional<int> UpPictureOf(std::uint16_t id);
// Whether a toolbox forwards this command to the main window.
bool IsToolboxCommand(std::uint16_t id);

// The fixed layouts: 16 buttons in two rows (horizontal) or two columns (vertical).
ToolboxLayout FixedLayout(bool vertical);

// A user-defined layout of ids in display order, in one line when there is an odd
// number below 15 and in two otherwise. vertical: the lines run top to bottom;
// secondLineBeside: the second line lies to the right of the first (else below).
// An id outside the button table keeps its cell empty.
ToolboxLayout UserLayout(const std::vector<std::uint16_t>& ids, bool vertical, bool secondLineBeside,
                         int captionString);

}  // namespace toolbox
