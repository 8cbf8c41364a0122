// A dialog procedure for tests that records what it receives and lets the test
// answer messages itself, and a template with one control of each kind.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "platform/dialog.h"
#include "recorder.h"

namespace wmtest {

// Gives dialog tests a shared recorder, a dialog procedure that fills it and a template to run.
// RecordingDlgProc logs a message here and then offers it to the handler a test may have set. The
// recorder is separate from the one for ordinary windows, so dialog messages can be counted alone.
// RegisterTestTemplate has to run before a dialog is made from kTemplate.
inline Recorder& DlgRec() {
    static Recorder recorder;
    return recorder;
}
// Being inline, this is one variable for the whole program, so the registration runs once however
// many files include the header.
inline const bool kDialogRecorderForgotten = ForgetAfterEachTest(DlgRec);

// The message is logged before the handler sees it, so it is on record whatever the handler does.
// When the handler returns an empty optional, the defaults apply: 1 for WM_INITDIALOG and 0,
// meaning not handled, for the rest.
inline platform::LResult RecordingDlgProc(platform::Hwnd h, platform::Message m, platform::WParam w, platform::LParam l) {
    DlgRec().log.push_back(Received{h, m, w, l});
    if (DlgRec().handler)
        if (std::optional<platform::LResult> r = DlgRec().handler(h, m, w, l)) return *r;
    return m == platform::WM_INITDIALOG ? 1 : 0;
}

// kRadio1 and kRadio2 must stay consecutive, because they are passed to CheckRadioButton as the
// ends of a range of ids. The Cancel button has no id here; it uses IDCANCEL, which Escape and the
// close box send too.
enum Ids : std::uint16_t {
    kStatic = 10,
    kEdit = 11,
    kCheck = 12,
    kAutoCheck = 13,
    kRadio1 = 14,
    kRadio2 = 15,
    kAuto1 = 16,
    kAuto2 = 17,
    kAuto3 = 18,
    kGroup = 19,
    kCombo = 20,
    kBar = 21,
    kDefault = 30,
    kOther = 31,
};

constexpr int kTemplate = 4001;

inline void RegisterTestTemplate() {
    using namespace platform;
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | WS_SYSMENU;
    // Position and size are in dialog units, as are those of the controls, so the pixel size
    // depends on the font named below.
    t.x = 10;
    t.y = 10;
    t.cx = 200;
    t.cy = 120;
    t.caption = "Test Dialog";
    t.fontName = "Times New Roman";
    t.fontSize = 10;
    const std::uint32_t v = WS_CHILD | WS_VISIBLE;
    // The order of the rows matters: WS_GROUP starts a group that lasts until the next control
    // with that style. A1 and A2 therefore exclude each other, while A3 begins a new group. The
    // four numbers after the id are x, y, width and height.
    t.controls = {
        {"static", "&Hello", kStatic, 5, 5, 60, 10, v | SS_LEFT},
        {"edit", "", kEdit, 70, 5, 60, 12, v | WS_BORDER | WS_TABSTOP},
        {"button", "Plain", kCheck, 5, 20, 50, 10, v | BS_CHECKBOX},
        {"button", "Auto", kAutoCheck, 60, 20, 50, 10, v | BS_AUTOCHECKBOX},
        {"button", "R1", kRadio1, 5, 32, 40, 10, v | BS_RADIOBUTTON},
        {"button", "R2", kRadio2, 50, 32, 40, 10, v | BS_RADIOBUTTON},
        {"button", "Frame", kGroup, 100, 30, 90, 50, v | BS_GROUPBOX},
        {"button", "A1", kAuto1, 105, 42, 40, 10, v | BS_AUTORADIOBUTTON | WS_GROUP},
        {"button", "A2", kAuto2, 105, 54, 40, 10, v | BS_AUTORADIOBUTTON},
        {"button", "A3", kAuto3, 150, 42, 40, 10, v | BS_AUTORADIOBUTTON | WS_GROUP},
        {"combobox", "", kCombo, 5, 45, 80, 60, v | CBS_DROPDOWNLIST | CBS_SORT},
        {"scrollbar", "", kBar, 5, 62, 80, 9, v | SBS_HORZ},
        {"button", "&Other", kOther, 20, 98, 50, 14, v | BS_PUSHBUTTON | WS_TABSTOP},
        {"button", "OK", kDefault, 80, 98, 50, 14, v | BS_DEFPUSHBUTTON | WS_TABSTOP},
        {"button", "&Cancel", IDCANCEL, 140, 98, 50, 14, v | BS_PUSHBUTTON | WS_TABSTOP},
    };
    RegisterDialogTemplate(kTemplate, t);
}

}  // namespace wmtest
