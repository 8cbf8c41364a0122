// The dialog templates of the link: 67 modem initialisation, 68 dialling, 70 the
// timed message, 71 the incoming call.
#include "link/link.h"
#include "link/link_internal.h"
#include "platform/dialog.h"

namespace line {

namespace {

using platform::ControlTemplate;
using platform::DialogTemplate;

constexpr std::uint32_t kChild = platform::WS_CHILD | platform::WS_VISIBLE;

ControlTemplate Static(std::uint16_t id, std::string text, std::int16_t x, std::int16_t y, std::int16_t cx,
                       std::int16_t cy, std::uint32_t align = platform::SS_CENTER) {
    return {"static", std::move(text), id, x, y, cx, cy, kChild | align};
}

ControlTemplate DefaultButton(std::string text, std::int16_t x, std::int16_t y, std::int16_t cx) {
    return {"button", std::move(text), platform::IDCANCEL, x, y, cx, 14,
            kChild | platform::WS_TABSTOP | platform::BS_DEFPUSHBUTTON};
}

}  // namespace

void RegisterLinkDialogs() {
    DialogTemplate init;
    init.x = 10, init.y = 10, init.cx = 240, init.cy = 30;
    init.caption = "Modem Initialization";
    init.controls = {Static(kMessageText, "", 0, 10, 240, 10)};
    platform::RegisterDialogTemplate(kInitDialog, init);

    DialogTemplate dial;
    dial.x = 10, dial.y = 10, dial.cx = 100, dial.cy = 70;
    dial.caption = "Dialing";
    dial.controls = {
        Static(133, "", 0, 6, 100, 10),
        Static(131, "", 0, 18, 100, 10),
        Static(0xFFFF, "Waiting:", 0, 32, 50, 10, platform::SS_RIGHT),
        Static(132, "", 53, 32, 47, 10, platform::SS_LEFT),
        DefaultButton("&Cancel", 30, 50, 40),
    };
    platform::RegisterDialogTemplate(kDialDialog, dial);

    DialogTemplate timed;
    timed.x = 10, timed.y = 10, timed.cx = 150, timed.cy = 30;
    timed.controls = {Static(kMessageText, "", 0, 10, 150, 10)};
    platform::RegisterDialogTemplate(kTimedMessageDialog, timed);

    DialogTemplate incoming;
    incoming.x = 10, incoming.y = 10, incoming.cx = 150, incoming.cy = 46;
    incoming.controls = {
        Static(kMessageText, "", 0, 4, 150, 18),
        DefaultButton("Cancel Incomming Call", 30, 26, 90),
    };
    platform::RegisterDialogTemplate(kIncomingCallDialog, incoming);
}

}  // namespace line
