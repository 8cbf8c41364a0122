// The templates of General Configuration (59) and Define Toolbox (60).
#include <string>

#include "platform/dialog.h"
#include "toolbox/configuration.h"

namespace toolbox {
namespace {

using platform::ControlTemplate;
using platform::DialogTemplate;

constexpr std::uint32_t kChild = platform::WS_CHILD | platform::WS_VISIBLE;
// Enter in General Configuration moves the focus with GetNextDlgTabItem, which passes over a
// control that lacks WS_TABSTOP.
constexpr std::uint32_t kStop = kChild | platform::WS_TABSTOP;

// A frame takes no tab stop, and its id 0xFFFF matches no case in either dialog procedure.
ControlTemplate Group(std::string text, std::int16_t x, std::int16_t y, std::int16_t cx, std::int16_t cy) {
    return {"button", std::move(text), 0xFFFF, x, y, cx, cy, kChild | platform::BS_GROUPBOX};
}

// An automatic radio button clears the others of its group when clicked. WS_GROUP marks where a
// group begins, so the first button of each set must pass true.
ControlTemplate Radio(std::uint16_t id, std::string text, std::int16_t x, std::int16_t y, std::int16_t cx,
                      std::int16_t cy, bool first = false) {
    return {"button", std::move(text), id, x, y, cx, cy,
            kStop | platform::BS_AUTORADIOBUTTON | (first ? platform::WS_GROUP : 0u)};
}

// The box toggles itself before its WM_COMMAND arrives, so the handlers read the new state with
// IsDlgButtonChecked and never set it on an ordinary click.
ControlTemplate Check(std::uint16_t id, std::string text, std::int16_t x, std::int16_t y, std::int16_t cx,
                      std::int16_t cy) {
    return {"button", std::move(text), id, x, y, cx, cy, kStop | platform::BS_AUTOCHECKBOX};
}

ControlTemplate Push(std::uint16_t id, std::string text, std::int16_t x, std::int16_t y, std::int16_t cx,
                     std::int16_t cy, std::uint32_t extra = 0) {
    return {"button", std::move(text), id, x, y, cx, cy, kStop | platform::BS_PUSHBUTTON | extra};
}

// Sizes and positions are dialog units, which scale with the font set here. The pictures of Define
// Toolbox are placed in client pixels instead, so another font would move the boxes but not the
// pictures beside them.
DialogTemplate Frame(std::string caption, std::int16_t cx, std::int16_t cy) {
    DialogTemplate t;
    t.style = platform::WS_POPUP | platform::WS_CAPTION | platform::WS_SYSMENU | platform::DS_MODALFRAME;
    t.x = 10, t.y = 10, t.cx = cx, t.cy = cy;
    t.caption = std::move(caption);
    t.fontName = "Times New Roman";
    t.fontSize = 10;
    return t;
}

// The buttons carry 50 and 51 rather than IDOK and IDCANCEL, because GENCONFIGPROC takes IDOK,
// which Enter sends, as a move to the next control. "Define &ToolBox" starts disabled; the
// procedure enables it while the user-defined layout is chosen.
DialogTemplate GeneralConfigTemplate() {
    DialogTemplate t = Frame("General Configuration", 105, 125);
    // The order of the entries is also the tab order.
    t.controls = {
        Group("ToolBox Configuration", 5, 4, 94, 70),
        Radio(kHorizontalRadio, "&Horizontal ToolBox", 10, 18, 82, 11, true),
        Radio(kVerticalRadio, "&Vertical ToolBox", 10, 30, 82, 11),
        Radio(kUserDefinedRadio, "&User Defined ToolBox", 10, 42, 82, 11),
        Push(kDefineToolboxButton, "Define &ToolBox", 20, 57, 62, 14, platform::WS_DISABLED),
        Check(kMenuPresentBox, "&Menu Present", 22, 84, 58, 13),
        Push(kConfigOkButton, "&OK", 5, 107, 45, 15),
        Push(kConfigCancelButton, "&Cancel", 54, 107, 45, 15),
    };
    return t;
}

// The literal ids 52 to 67 must agree with the box column of kDefineToolboxRows, through which a
// click finds its command: box 52 adds command 10, whose picture is drawn at pixel 120, 40. Moving
// a box here means changing its row there too. Unlike General Configuration, this dialog uses IDOK
// itself, so Enter can accept it.
DialogTemplate DefineToolboxTemplate() {
    DialogTemplate t = Frame("Define Toolbox", 313, 259);
    t.controls = {
        Group("File Options", 5, 4, 85, 188),
        Check(52, "&Previous Slide", 9, 23, 56, 11),
        Check(53, "&Next Slide", 9, 45, 45, 11),
        Check(54, "&Select Slide", 9, 67, 49, 11),
        Check(55, "&Load File", 9, 89, 41, 11),
        Check(56, "&Close Show", 9, 111, 49, 11),
        Group("Tools Options", 96, 4, 95, 188),
        Check(58, "&Tool Change", 102, 23, 55, 10),
        Check(59, "Tool &Attributes", 101, 46, 60, 10),
        Check(60, "&Undo", 102, 67, 34, 10),
        Check(61, "&Corvane", 102, 89, 55, 10),
        Group("Communication Options", 204, 3, 102, 101),
        Check(64, "&Modem Setup", 210, 23, 55, 10),
        Check(65, "&Dial", 210, 46, 55, 10),
        Check(66, "&Hangup", 210, 67, 55, 10),
        Check(67, "&File Transfer", 210, 89, 55, 10),
        Group("General Options", 204, 110, 102, 83),
        Check(62, "&General Config.", 209, 126, 63, 10),
        Check(63, "About &Corvane", 209, 146, 67, 10),
        Check(57, "&Exit ", 210, 167, 26, 11),
        Group("ToolBox Positioning", 206, 207, 87, 34),
        Radio(kVerticalToolboxRadio, "&Vertical Toolbox", 211, 219, 75, 8, true),
        Radio(kHorizontalToolboxRadio, "&Horizontal ToolBox", 211, 227, 77, 9),
        Push(platform::IDOK, "&OK", 10, 219, 50, 14),
        Push(platform::IDCANCEL, "&Cancel", 74, 219, 50, 14),
        Check(kPreviewBox, "Preview &Menu", 137, 219, 56, 10),
    };
    return t;
}

}  // namespace

void RegisterConfigurationDialogs() {
    // The numbers must be those given to DialogBoxParam when the dialogs are run.
    platform::RegisterDialogTemplate(kGeneralConfigDialog, GeneralConfigTemplate());
    platform::RegisterDialogTemplate(kDefineToolboxDialog, DefineToolboxTemplate());
}

}  // namespace toolbox
