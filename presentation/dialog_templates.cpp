// The templates of the slide selection dialog (50) and the wait dialogs (52 to 55).
#include "platform/dialog.h"
#include "presentation/dialogs.h"

namespace presentation {

namespace {

using platform::ControlTemplate;
using platform::DialogTemplate;

constexpr std::uint32_t kChild = platform::WS_CHILD | platform::WS_VISIBLE;

// The buttons share one row at y 83 with one size, so a caller picks only x. Steps of 79 leave 16
// between buttons 63 wide: 12, 91, 170 and 249, the last ending at 312, inside the dialog's width
// of 325.
ControlTemplate Button(std::uint16_t id, std::string text, std::int16_t x, bool enabled) {
    return {"button", std::move(text), id, x, 83, 63, 16,
            kChild | platform::WS_TABSTOP | platform::BS_PUSHBUTTON | (enabled ? 0 : platform::WS_DISABLED)};
}

// The wait dialogs differ only in their text. WS_VISIBLE shows the box on creation, which
// OpenWaitDialog relies on: it calls UpdateWindow but no show function.
DialogTemplate WaitTemplate(std::string text) {
    DialogTemplate t;
    t.style = platform::WS_POPUP | platform::WS_VISIBLE | platform::WS_BORDER;
    t.x = 85, t.y = 60, t.cx = 185, t.cy = 32;
    t.fontName = "Times New Roman";
    t.fontSize = 10;
    t.controls = {{"static", std::move(text), 0xFFFF, 27, 10, 130, 10, kChild | platform::SS_CENTER}};
    return t;
}

}  // namespace

void RegisterPresentationDialogs() {
    DialogTemplate select;
    select.style = platform::WS_POPUP | platform::WS_CAPTION | platform::DS_MODALFRAME;
    select.x = 15, select.y = 20, select.cx = 325, select.cy = 101;
    select.caption = "Select An Image";
    select.fontName = "Times New Roman";
    select.fontSize = 10;
    // Both load buttons start disabled; Cancel and Load From Disk are usable from the first
    // moment.
    select.controls = {
        Button(130, "&Cancel", 12, true),
        Button(120, "Load &First Slide", 91, false),
        Button(110, "Load &Slide", 170, false),
        Button(140, "Load From &Disk", 249, true),
    };
    platform::RegisterDialogTemplate(kSelectionDialog, select);

    // OpenWaitDialog finds its template by number alone, so each text must stay paired with its
    // constant.
    platform::RegisterDialogTemplate(kConvertingWaitDialog, WaitTemplate("Please Wait...Converting 24 Bit Image"));
    platform::RegisterDialogTemplate(kPresentationWaitDialog, WaitTemplate("Please Wait...Loading Presentation"));
    platform::RegisterDialogTemplate(kBmpWaitDialog, WaitTemplate("Please Wait...Loading .BMP Image"));
    platform::RegisterDialogTemplate(kPcxWaitDialog, WaitTemplate("Please Wait...Loading .PCX Image"));
}

}  // namespace presentation
