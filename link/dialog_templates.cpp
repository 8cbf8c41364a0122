// The dialog templates of the link: 65 communications setup, 66 modem settings, 67
// modem initialisation, 68 dialling, 69 the keypad, 70 the timed message, 71 the
// incoming call.
#include "link/link.h"
#include "link/link_internal.h"
#include "platform/dialog.h"

namespace line {

namespace {

using platform::ControlTemplate;
using platform::DialogTemplate;

// Every control built here needs both styles; one without WS_VISIBLE would be created but not
// shown.
constexpr std::uint32_t kChild = platform::WS_CHILD | platform::WS_VISIBLE;

// Texts that a dialog fills in while it runs need an id of their own. Fixed labels share 0xFFFF,
// since nothing looks them up.
ControlTemplate Static(std::uint16_t id, std::string text, std::int16_t x, std::int16_t y, std::int16_t cx,
                       std::int16_t cy, std::uint32_t align = platform::SS_CENTER) {
    return {"static", std::move(text), id, x, y, cx, cy, kChild | align};
}

// The button carries IDCANCEL, so clicking it, pressing Enter as the default, and Escape all reach
// the dialog procedure as the same command.
ControlTemplate DefaultButton(std::string text, std::int16_t x, std::int16_t y, std::int16_t cx) {
    return {"button", std::move(text), platform::IDCANCEL, x, y, cx, 14,
            kChild | platform::WS_TABSTOP | platform::BS_DEFPUSHBUTTON};
}

// A frame only: it has no tab stop and no id of its own.
ControlTemplate Group(std::string text, std::int16_t x, std::int16_t y, std::int16_t cx, std::int16_t cy) {
    return {"button", std::move(text), 0xFFFF, x, y, cx, cy, kChild | platform::BS_GROUPBOX};
}

// The port and speed buttons are plain: the dialog checks them itself.
ControlTemplate Radio(std::uint16_t id, std::string text, std::int16_t x, std::int16_t y) {
    // All are 36 units wide. In the speed columns at 59 and 101 this leaves 6 units between the
    // end of one button, at 95, and the start of the next.
    return {"button", std::move(text), id, x, y, 36, 10, kChild | platform::WS_TABSTOP | platform::BS_RADIOBUTTON};
}

ControlTemplate Push(std::uint16_t id, std::string text, std::int16_t x, std::int16_t y, std::int16_t cx) {
    return {"button", std::move(text), id, x, y, cx, 14, kChild | platform::WS_TABSTOP | platform::BS_PUSHBUTTON};
}

// The field starts at 44, two units after the labels end (8 + 34 = 42), and scrolls sideways for
// text longer than it can show.
ControlTemplate Edit(std::uint16_t id, std::int16_t y) {
    return {"edit", "", id, 44, y, 86, 12,
            kChild | platform::WS_BORDER | platform::WS_TABSTOP | platform::ES_AUTOHSCROLL};
}

DialogTemplate CommSetupTemplate() {
    DialogTemplate t;
    t.x = 20, t.y = 20, t.cx = 150, t.cy = 110;
    t.caption = "Communications Setup";
    // The order of the controls is the tab order. The ids are those that comm_setup.cpp uses, and
    // the speeds must stand in the order of kChoosableSpeeds: the dialog takes id 111 as the first
    // speed of that table and 118 as the last.
    t.controls = {
        Group("&Port", 4, 2, 46, 62),
        Group("&Baud Rate", 54, 2, 92, 62),
        Group("&Modem Selection", 4, 66, 142, 24),
        Radio(107, "COM1", 9, 13), Radio(108, "COM2", 9, 25), Radio(109, "COM3", 9, 37), Radio(110, "COM4", 9, 49),
        Radio(111, "1200", 59, 13), Radio(112, "2400", 101, 13),
        Radio(113, "4800", 59, 25), Radio(114, "9600", 101, 25),
        Radio(115, "14400", 59, 37), Radio(116, "19200", 101, 37),
        Radio(117, "38400", 59, 49), Radio(118, "56000", 101, 49),
        {"combobox", "", 120, 9, 75, 132, 60,
         kChild | platform::WS_TABSTOP | platform::WS_VSCROLL | platform::CBS_DROPDOWNLIST | platform::CBS_SORT},
        Push(121, "&Initialize", 3, 93, 46),
        Push(105, "&Exit", 52, 93, 46),
        Push(122, "&Setup Modem", 101, 93, 47),
    };
    return t;
}

DialogTemplate ModemSettingsTemplate() {
    DialogTemplate t;
    t.x = 20, t.y = 20, t.cx = 140, t.cy = 124;
    t.caption = "Modem Settings";
    t.controls = {Group("Initialization", 4, 2, 132, 90)};
    // The access keys are chosen not to collide within the dialog: Answer uses S and Accept uses T
    // because Add Modem has the A.
    const char* labels[] = {"&Modem", "&Init", "&Dial", "An&swer", "&Hangup"};
    // Rows are 15 units apart and the ids count up from 124. The last, i = 4, gets y = 74 and id
    // 128; its field ends at 86, inside the frame that ends at 92.
    for (std::uint16_t i = 0; i < 5; ++i) {
        const auto y = static_cast<std::int16_t>(14 + 15 * i);
        // The label goes in just before its field, because the access key of a static text moves
        // the focus to the control that follows it. The two extra units centre the lower label
        // roughly against the field.
        t.controls.push_back(Static(0xFFFF, labels[i], 8, static_cast<std::int16_t>(y + 2), 34, 10, platform::SS_RIGHT));
        t.controls.push_back(Edit(static_cast<std::uint16_t>(124 + i), y));
    }
    t.controls.push_back(Push(123, "&Add Modem", 4, 102, 44));
    t.controls.push_back(Push(105, "&Cancel", 52, 102, 38));
    t.controls.push_back(Push(106, "Accep&t", 94, 102, 42));
    return t;
}

}  // namespace

// The dialogs are opened by these ids, so this has to run before the first of them is shown.
void RegisterLinkDialogs() {
    platform::RegisterDialogTemplate(kCommSetupDialog, CommSetupTemplate());
    platform::RegisterDialogTemplate(kModemSettingsDialog, ModemSettingsTemplate());

    DialogTemplate keypad;   // its controls are made when it opens
    keypad.x = 100, keypad.y = 50, keypad.cx = 120, keypad.cy = 100;
    keypad.caption = "TelePhone";
    platform::RegisterDialogTemplate(kKeypadDialog, keypad);

    DialogTemplate init;
    init.x = 10, init.y = 10, init.cx = 240, init.cy = 30;
    init.caption = "Modem Initialization";
    // The text starts empty and is filled in while the dialog runs.
    init.controls = {Static(kMessageText, "", 0, 10, 240, 10)};
    platform::RegisterDialogTemplate(kInitDialog, init);

    DialogTemplate dial;
    dial.x = 10, dial.y = 10, dial.cx = 100, dial.cy = 70;
    dial.caption = "Dialing";
    // 133, 131 and 132 are kLabelText, kNumberText and kSecondsText in dialling.cpp and must stay
    // equal to them. The waiting label is right-aligned up to 50 and the counter left-aligned from
    // 53, so the two read as one line.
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
    // The button is centred: (150 - 90) / 2 = 30. It ends at 26 + 14 = 40, which leaves 6 units
    // below it.
    incoming.controls = {
        Static(kMessageText, "", 0, 4, 150, 18),
        DefaultButton("Cancel Incomming Call", 30, 26, 90),
    };
    platform::RegisterDialogTemplate(kIncomingCallDialog, incoming);
}

}  // namespace line
