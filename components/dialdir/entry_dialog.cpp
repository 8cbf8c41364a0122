// The entry editor (301): name (29 characters), number (25 characters) and the speed
// to dial at, or the current speed kept.
#include "components/dialdir/book_dialogs.h"
#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/window.h"

namespace dialdir {

namespace {

// Edits a private copy of an entry and hands it back only when the user accepts. RunEntryDialog
// makes the copy and points `editing` at it, Open fills the controls from it, and Accept checks
// the controls and writes the copy. `editing` is valid only while RunEntryDialog is running, so no
// handler may use it outside that time.
constexpr const char* kKeepSpeed = "Keep current speed";

// The entry being edited (one at a time: the dialog is modal).
Entry* editing = nullptr;

void Open(platform::Hwnd dialog, bool adding) {
    platform::SetWindowText(dialog, adding ? "Add Entry" : "Edit Entry");
    // The limits match what a record can hold, so typed text is not cut later.
    platform::SendDlgItemMessage(dialog, kNameEdit, platform::EM_LIMITTEXT, kNameChars, 0);
    platform::SendDlgItemMessage(dialog, kNumberEdit, platform::EM_LIMITTEXT, kNumberChars, 0);
    platform::SetDlgItemText(dialog, kNameEdit, editing->name);
    platform::SetDlgItemText(dialog, kNumberEdit, editing->number);
    // Items are added in the order of the speed words, which makes the item's index the speed word
    // itself: "1200" is item 1. Accept relies on this, so the list must not be sorted.
    for (std::uint16_t speed = 0; speed <= kLastSpeed; ++speed) {
        std::string text = speed == 0 ? std::string(kKeepSpeed) : std::string(SpeedName(speed));
        platform::SendDlgItemMessage(dialog, kSpeedList, platform::CB_ADDSTRING, 0,
                                     reinterpret_cast<platform::LParam>(&text));
    }
    // A speed word beyond the list falls back to item 0, which keeps the current speed.
    const std::uint16_t speed = editing->speed <= kLastSpeed ? editing->speed : 0;
    platform::SendDlgItemMessage(dialog, kSpeedList, platform::CB_SETCURSEL, speed, 0);
    platform::SetFocus(platform::GetDlgItem(dialog, kNameEdit));
}

void Accept(platform::Hwnd dialog) {
    Entry entry;
    // The + 1 makes room for the closing zero. CleanField may return an empty text, for instance
    // when just spaces were typed, so the test for empty fields comes after it.
    entry.name = CleanField(platform::GetDlgItemText(dialog, kNameEdit, kNameChars + 1), kNameChars);
    entry.number = CleanField(platform::GetDlgItemText(dialog, kNumberEdit, kNumberChars + 1), kNumberChars);
    const auto speed = platform::SendDlgItemMessage(dialog, kSpeedList, platform::CB_GETCURSEL, 0, 0);
    // No selection gives a negative index, which is stored as 0.
    entry.speed = speed >= 0 && speed <= kLastSpeed ? static_cast<std::uint16_t>(speed) : 0;
    if (entry.name.empty() || entry.number.empty()) {
        platform::MessageBox(dialog, "An entry needs a name and a number.", "Phone Book",
                             platform::MB_OK | platform::MB_ICONEXCLAMATION);
        // The dialog stays open with the focus on the first field that is missing; `editing` has
        // not been touched yet.
        platform::SetFocus(platform::GetDlgItem(dialog, entry.name.empty() ? kNameEdit : kNumberEdit));
        return;
    }
    *editing = std::move(entry);
    platform::EndDialog(dialog, 1);
}

platform::LResult EntryProc(platform::Hwnd dialog, platform::Message msg, platform::WParam wParam,
                            platform::LParam lParam) {
    using namespace platform;
    switch (msg) {
        case WM_INITDIALOG:
            // lParam is the last argument of DialogBoxParam: 1 when adding, 0 when editing.
            Open(dialog, lParam != 0);
            return 0;   // the focus is on the name
        case WM_COMMAND:
            switch (wParam) {
                case IDOK:
                    Accept(dialog);
                    return 1;
                case IDCANCEL:
                    EndDialog(dialog, 0);
                    return 1;
                default:
                    return 0;
            }
        case WM_CTLCOLOR:
            return LightGrey(wParam, lParam);
        default:
            return 0;
    }
}

}  // namespace

bool RunEntryDialog(platform::Hwnd owner, Entry& entry, bool adding) {
    Entry edited = entry;
    editing = &edited;
    const platform::LResult r = platform::DialogBoxParam(0, kEntryDialog, owner, EntryProc, adding ? 1 : 0);
    editing = nullptr;
    // 1 comes from Accept alone. Cancel gives 0 and a dialog that could not be made gives another
    // value; both leave the caller's entry as it was.
    if (r != 1) return false;
    entry = std::move(edited);
    return true;
}

}  // namespace dialdir
