// The templates of the phone book (300) and of its entry editor (301).
#include "components/dialdir/book_dialogs.h"
#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/window.h"

namespace dialdir {

namespace {

using platform::ControlTemplate;
using platform::DialogTemplate;

// Builds the two dialog layouts in code, registers them under their numbers and answers the colour
// question both dialogs share. Label, Button and Edit fill in the sizes and styles that repeat,
// and the two template functions add positions and texts. RegisterBookDialogs has to run before
// either dialog is opened, since DialogBoxParam is given just the number.
constexpr std::uint32_t kChild = platform::WS_CHILD | platform::WS_VISIBLE;

ControlTemplate Label(std::string text, std::int16_t x, std::int16_t y, std::int16_t cx,
                      std::uint32_t align = platform::SS_LEFT) {
    // 0xFFFF serves as the id of every label, so a label cannot be addressed by its id.
    return {"static", std::move(text), 0xFFFF, x, y, cx, 10, kChild | align};
}

ControlTemplate Button(std::uint16_t id, std::string text, std::int16_t x, std::int16_t y, bool isDefault = false) {
    return {"button", std::move(text), id, x, y, 40, 14,
            kChild | platform::WS_TABSTOP | (isDefault ? platform::BS_DEFPUSHBUTTON : platform::BS_PUSHBUTTON)};
}

// The left edge is fixed at 44, 4 units right of the editor's labels, which end at 4 + 36 = 40.
ControlTemplate Edit(std::uint16_t id, std::int16_t y, std::int16_t cx) {
    return {"edit", "", id, 44, y, cx, 12,
            kChild | platform::WS_BORDER | platform::WS_TABSTOP | platform::ES_AUTOHSCROLL};
}

DialogTemplate BookTemplate() {
    DialogTemplate t;
    t.x = 20, t.y = 10, t.cx = 260, t.cy = 150;
    t.caption = "Phone Book";
    // The list begins at x = 6, so headings add 6 to the column offsets DrawEntry uses: Number
    // stands at 112 + 6 = 118. Buttons are 52 units apart, and the last ends at 214 + 40 = 254,
    // level with the list's right edge at 6 + 248.
    t.controls = {
        Label("Name", kNameColumn + 6, 4, 60),
        Label("Number", kNumberColumn + 6, 4, 60),
        Label("Speed", kSpeedColumn + 6, 4, 28),
        {"listbox", "", kEntryList, 6, 14, 248, 110,
         kChild | platform::WS_BORDER | platform::WS_VSCROLL | platform::WS_TABSTOP | platform::LBS_NOTIFY |
             platform::LBS_OWNERDRAWFIXED},
        Button(platform::IDOK, "&Dial", 6, 130, true),
        Button(kAddButton, "&Add...", 58, 130),
        Button(kEditButton, "&Edit...", 110, 130),
        Button(kDeleteButton, "De&lete", 162, 130),
        Button(platform::IDCANCEL, "&Cancel", 214, 130),
    };
    return t;
}

DialogTemplate EntryTemplate() {
    DialogTemplate t;
    t.x = 30, t.y = 30, t.cx = 160, t.cy = 80;
    // A placeholder: the editor's Open sets the caption to suit adding or editing.
    t.caption = "Edit Entry";
    // Labels sit 2 units lower than their fields to line up with the text inside. In Windows
    // dialogs an "&" letter on a label leads to the control after it, so keep these pairs
    // together.
    t.controls = {
        Label("&Name:", 4, 8, 36, platform::SS_RIGHT),
        Edit(kNameEdit, 6, 110),
        Label("N&umber:", 4, 24, 36, platform::SS_RIGHT),
        Edit(kNumberEdit, 22, 96),
        Label("&Speed:", 4, 40, 36, platform::SS_RIGHT),
        {"combobox", "", kSpeedList, 44, 38, 80, 100,
         kChild | platform::WS_TABSTOP | platform::WS_VSCROLL | platform::CBS_DROPDOWNLIST},
        Button(platform::IDOK, "OK", 34, 60, true),
        Button(platform::IDCANCEL, "Cancel", 86, 60),
    };
    return t;
}

}  // namespace

void RegisterBookDialogs() {
    platform::RegisterDialogTemplate(kBookDialog, BookTemplate());
    platform::RegisterDialogTemplate(kEntryDialog, EntryTemplate());
}

platform::LResult LightGrey(platform::WParam hdc, platform::LParam lParam) {
    switch (platform::HIWORD(lParam)) {
        case platform::CTLCOLOR_DLG:
        case platform::CTLCOLOR_STATIC:
        case platform::CTLCOLOR_BTN:
        case platform::CTLCOLOR_MSGBOX:
            // The text background gets the same grey as the brush; otherwise texts would stand in
            // boxes of another colour.
            platform::SetBkColor(hdc, platform::RGB(192, 192, 192));
            return static_cast<platform::LResult>(platform::GetStockObject(platform::LTGRAY_BRUSH));
        default:
            return 0;
    }
}

}  // namespace dialdir
