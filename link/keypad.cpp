// The telephone keypad (dialog 69, DIALPHONE) of a modem link: the number typed or
// keyed in, or picked from the phone-book component, dialled through dialog 68.
#include <array>
#include <cstring>

#include "app/errors.h"
#include "app/settings.h"
#include "app/shell.h"
#include "link/error_details.h"
#include "link/link.h"
#include "link/link_internal.h"
#include "platform/comm.h"
#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/memory.h"
#include "platform/module.h"
#include "platform/resources.h"
#include "platform/window.h"
#include "resources/resources.h"
#include "toolbox/toolbox.h"

namespace line {

namespace {

// DIALPHONE looks a command id up in kKeys before it compares it with these, so an id used in both
// places would act as a keypad key and never reach its own case.
constexpr std::uint16_t kNumberEdit = 106;
constexpr std::uint16_t kDialButton = 129;
constexpr std::uint16_t kClearButton = 130;
constexpr std::uint16_t kPhoneBookButton = 87;
constexpr int kBackgroundPicture = 28;
constexpr int kNumberChars = 24;   // read from the edit; a key may make it 25

// The phone-book component's entry: data file, owner, number (26 bytes), label (30
// bytes), speed word; positive when an entry was chosen.
using DialdirEntry = std::int16_t (*)(const char* dataFile, platform::Hwnd owner, char* number, char* label,
                                      std::uint16_t* speed);

// The keypad's state, kept for the whole run.
struct KeypadState {
    // Room for 25 characters and the zero. The array sizes of number and label are part of
    // PickFromPhoneBook's signature, so they must change together with it and with the
    // DialdirEntry component.
    char number[26] = {};
    char label[30] = {};
    // Only zero or not zero matters. Zero means that label belongs to number; anything else makes
    // DialNumber replace label with the manual-dial text.
    std::uint16_t manualDialFlag = 0;
    // Handed to the component by address and kept between picks, so the component finds the value
    // of the previous pick in it.
    std::uint16_t phoneBookSpeed = 0;
};
// Open clears only the number; the label, the flag and the speed carry over from one run of the
// dialog to the next.
KeypadState keypad;

// The number was typed or edited. The count stops at its top: wrapped round to 0 it
// would pass a typed number off as the phone book's, under the entry's name.
void NoteManualEdit() {
    if (keypad.manualDialFlag < 0xFFFF) ++keypad.manualDialFlag;
}

// id is both the control's identifier and the command value it sends; x and y are client pixels of
// the top left corner.
struct Key {
    std::uint16_t id;
    char character;
    int x, y;
};
// The keys are 32 pixels square at a pitch of 37, which leaves gaps of 5. The ids do not follow
// the characters throughout ('0' is 90, '*' is 100), so a character has to come from this table
// and cannot be computed from its id.
constexpr std::array<Key, 13> kKeys = {{
    {91, '1', 20, 45},  {92, '2', 57, 45},  {93, '3', 94, 45},  {94, '4', 20, 82},  {95, '5', 57, 82},
    {96, '6', 94, 82},  {97, '7', 20, 119}, {98, '8', 57, 119}, {99, '9', 94, 119}, {100, '*', 20, 156},
    {90, '0', 57, 156}, {101, '#', 94, 156}, {102, ',', 155, 156},
}};
constexpr int kClientWidth = 240;    // room for the edit (10 + 220) and the phone-book key
constexpr int kClientHeight = 196;   // and the bottom row of keys (156 + 32)

// Null means that the command came from another control, and DIALPHONE then goes on to its own
// switch.
const Key* KeyOf(platform::WParam id) {
    for (const Key& k : kKeys)
        if (k.id == id) return &k;
    return nullptr;
}

void FocusNumber(platform::Hwnd dialog) { platform::SetFocus(platform::GetDlgItem(dialog, kNumberEdit)); }

// The count passed includes the terminating zero, so at most 24 characters come back. One more
// from PressKey makes 25, which still fits keypad.number with its zero.
std::string ReadNumber(platform::Hwnd dialog) {
    return platform::GetDlgItemText(dialog, kNumberEdit, kNumberChars + 1);
}

void ShowNumber(platform::Hwnd dialog) { platform::SetDlgItemText(dialog, kNumberEdit, keypad.number); }

// The controls lie in pixels; a dialog font whose units make the client smaller
// than they need gets a frame that holds them all.
void FitClientToControls(platform::Hwnd dialog) {
    platform::Rect client, outer;
    platform::GetClientRect(dialog, client);
    // A client that is already large enough in both directions keeps its frame.
    if (client.width() >= kClientWidth && client.height() >= kClientHeight) return;
    platform::GetWindowRect(dialog, outer);
    // Outer size less client size is the thickness of the frame, which is added to the client size
    // wanted. With a client of 200 x 180 in a window of 208 x 210, the new window is 8 + 240 = 248
    // wide and 30 + 196 = 226 high. A direction that was large enough keeps its size.
    platform::SetWindowPos(dialog, 0, 0, 0, outer.width() - client.width() + std::max(client.width(), kClientWidth),
                           outer.height() - client.height() + std::max(client.height(), kClientHeight),
                           platform::SWP_NOMOVE | platform::SWP_NOZORDER);
}

void DrawBackground(platform::Hwnd dialog) {
    platform::Rect client;
    platform::GetClientRect(dialog, client);
    toolbox::DrawBitmapResource(dialog, app::State().instance, kBackgroundPicture, 0, 0, client.width(),
                                client.height());
}

// Builds the controls in code, and the order matters: they exist before the number is shown and
// focused, and the frame is fitted before the window appears, so the background is drawn at the
// final size.
void Open(platform::Hwnd dialog) {
    keypad.number[0] = '\0';
    const platform::Hinstance instance = app::State().instance;
    constexpr std::uint32_t kChild = platform::WS_CHILD | platform::WS_VISIBLE;
    platform::CreateWindow("edit", "", kChild | platform::WS_BORDER | platform::WS_TABSTOP | platform::ES_AUTOHSCROLL,
                           10, 8, 220, 24, dialog, kNumberEdit, instance);
    for (const Key& k : kKeys) {
        // Owner-drawn buttons have no look of their own; their pictures are painted when
        // WM_DRAWITEM arrives. Without WS_TABSTOP the Tab key passes them by and moves between the
        // edit and the push buttons.
        platform::CreateWindow("button", "", kChild | platform::BS_OWNERDRAW, k.x, k.y, 32, 32, dialog, k.id, instance);
        toolbox::NameButton(dialog, k.id);
    }
    platform::CreateWindow("button", "", kChild | platform::BS_OWNERDRAW, 195, 156, 32, 32, dialog, kPhoneBookButton,
                           instance);
    toolbox::NameButton(dialog, kPhoneBookButton);
    const std::uint32_t push = kChild | platform::WS_TABSTOP | platform::BS_PUSHBUTTON;
    platform::CreateWindow("button", "&Dial", push, 159, 45, 64, 30, dialog, kDialButton, instance);
    platform::CreateWindow("button", "C&lear", push, 159, 82, 64, 30, dialog, kClearButton, instance);
    // With the id IDCANCEL this button shares its case in DIALPHONE with the Escape key, which the
    // dialog manager reports under the same id.
    platform::CreateWindow("button", "&Cancel", push, 159, 119, 64, 30, dialog, platform::IDCANCEL, instance);
    FitClientToControls(dialog);
    platform::ShowWindow(dialog, platform::SW_SHOW);
    DrawBackground(dialog);
    // 25 characters are what keypad.number holds besides its zero.
    platform::SendDlgItemMessage(dialog, kNumberEdit, platform::EM_LIMITTEXT, 25, 0);
    ShowNumber(dialog);
    FocusNumber(dialog);
}

// Starts from the edit's text and not from keypad.number, so digits typed by hand since the last
// key press are kept. The character goes to the end, wherever the caret stands.
void PressKey(platform::Hwnd dialog, const Key& key) {
    NoteManualEdit();
    std::string number = ReadNumber(dialog) + key.character;
    SetText(keypad.number, number);
    ShowNumber(dialog);
}

void Clear(platform::Hwnd dialog) {
    // The stored number has to go along with the edit's text, since WM_PAINT writes keypad.number
    // back into the edit.
    keypad.number[0] = '\0';
    NoteManualEdit();
    platform::SetDlgItemText(dialog, kNumberEdit, "");
    FocusNumber(dialog);
}

// Shared by the Dial button, the Enter key and a pick from the phone book. Each failure leaves the
// dialog open with the focus on the number, so the user can correct it or try again.
void DialNumber(platform::Hwnd dialog) {
    // The edit decides what is dialled; typing alone does not update keypad.number.
    SetText(keypad.number, ReadNumber(dialog));
    if (keypad.number[0] == '\0') {
        app::ReportError(45);
        FocusNumber(dialog);
        return;
    }
    // Without this a number typed after a pick would be dialled under the name of the entry picked
    // earlier.
    if (keypad.manualDialFlag != 0) {
        std::string manual;
        platform::LoadString(app::State().instance, resources::kManualDialLabel, manual, 24);
        SetText(keypad.label, manual);
    }
    // The block holds the number, its zero, then the label and its zero, in that order.
    platform::Hglobal request = MakeTextBlock({Text(keypad.number), Text(keypad.label)});
    if (!request) {
        app::ReportError(44);
        FocusNumber(dialog);
        return;
    }
    // The call is modal and returns only once the dial dialog has closed. That is why the address
    // of a local handle can be passed, and why the block is freed only afterwards.
    platform::DialogBoxParam(app::State().instance, kDialDialog, dialog, DIALBOX,
                             reinterpret_cast<platform::LParam>(&request));
    platform::GlobalFree(request);
    // A second dial without an edit needs no new label: after a manual dial keypad.label already
    // holds the manual text, and after a pick it still holds the entry's.
    keypad.manualDialFlag = 0;
    // Success is read from the link record, not from the dial dialog's result.
    if (Link().connected == 1) {
        platform::EndDialog(dialog, 1);
        return;
    }
    FocusNumber(dialog);
}

void PhoneBook(platform::Hwnd dialog) {
    // The component writes straight into the keypad's state. Failures have been reported by the
    // time this returns, so a result of zero or below only needs the focus put back.
    const int r = PickFromPhoneBook(dialog, keypad.number, keypad.label, keypad.phoneBookSpeed);
    if (r > 0) {
        if (keypad.number[0] != '\0') {
            ShowNumber(dialog);
            // Cleared after ShowNumber, not before: setting an edit's text raises EN_CHANGE, which
            // DIALPHONE counts as a manual edit. Left standing, that count would make DialNumber
            // drop the entry's label.
            keypad.manualDialFlag = 0;
            DialNumber(dialog);
            // A successful dial has ended the dialog, so there is no number field left to focus.
            if (!platform::IsWindow(dialog) || Link().connected == 1) return;
        } else {
            app::ReportError(45);
        }
    }
    FocusNumber(dialog);
}

// The phone book's speed word as a SpeedCode: 1 to 8 the speeds of the speed
// buttons, any other value as it stands.
std::uint16_t SpeedCodeOfPhoneBook(std::uint16_t speed) {
    // 1 gives 1200 and 4 gives CBR_9600, while 2400 is beyond the table and is taken to be a code
    // already.
    return speed >= 1 && speed <= kChoosableSpeeds.size() ? kChoosableSpeeds[speed - 1] : speed;
}

}  // namespace

// Loads the component for this one call; each way out after a successful load frees it again. The
// result is the component's own, negative values included, so callers test for a positive one.
int PickFromPhoneBook(platform::Hwnd owner, char (&number)[26], char (&label)[30], std::uint16_t& speed) {
    const platform::Hinstance instance = app::State().instance;
    std::string component;
    platform::LoadString(instance, resources::kPhoneBookComponent, component, 127);
    const platform::Hmodule module = platform::LoadLibrary(component);
    if (!module) {
        app::ReportError(60, PhoneBookComponentDetail(component, false));
        return 0;
    }
    // The cast is unchecked: DialdirEntry must match the component's real parameters and calling
    // convention, since neither the compiler nor the loader can tell a mismatch.
    const auto entry = reinterpret_cast<DialdirEntry>(platform::GetProcAddress(module, "Dialdir"));
    if (!entry) {
        app::ReportError(57, PhoneBookComponentDetail(component, true));
        platform::FreeLibrary(module);
        return 0;
    }
    std::string dataFile;
    platform::LoadString(instance, resources::kPhoneBookFile, dataFile, 127);

    app::SetBusyCursor(true);
    const int r = entry(dataFile.c_str(), owner, number, label, &speed);
    app::SetBusyCursor(false);
    // Whatever the component left there, the texts end inside their buffers.
    number[sizeof number - 1] = '\0';
    label[sizeof label - 1] = '\0';

    static constexpr std::array<app::ErrorCode, 5> kFailures = {58, 59, 61, 62, 63};
    if (r >= -5 && r <= -1) {
        // Results -1 to -5 map onto the table by -r - 1: -1 gives index 0 and code 58, -3 gives
        // index 2 and code 61.
        const app::ErrorCode code = kFailures[static_cast<std::size_t>(-r - 1)];
        // 63 is a lack of memory: nothing about the file would help.
        app::ReportError(code, code == 63 ? std::string() : PhoneBookFileDetail(dataFile, code == 58 || code == 61));
    } else if (speed != 0 && number[0] != '\0') {
        const std::uint16_t code = SpeedCodeOfPhoneBook(speed);
        platform::Dcb dcb = platform::DcbFromBytes(Link().portState);
        // Codes are compared, not rates. When they are equal the open port is left alone;
        // otherwise it is closed and set up anew.
        if (code != dcb.baudRate) {
            dcb.baudRate = code;
            platform::DcbToBytes(dcb, Link().portState);
            // The new speed reaches the port through the settings, as at start.
            const platform::Hwnd mainWindow = app::State().mainWindow;
            app::WriteSettings(mainWindow);
            // 0xFF is the id of a closed port, and there is then nothing to close.
            if (LinkPort() != 0xFF) platform::CloseComm(LinkPort());
            // Marks the port closed before the set-up runs, so the id just given up is not taken
            // for an open port.
            Link().portState[0] = 0xFF;
            SetUpDefaultModem(mainWindow);
        }
    }
    platform::FreeLibrary(module);
    return r;
}

// The dialog's result is dropped; whether a call came about shows in Link().connected.
void RunKeypad(platform::Hwnd mainWindow) {
    platform::DialogBoxParam(app::State().instance, kKeypadDialog, mainWindow, DIALPHONE, 0);
}

}  // namespace line

using namespace platform;

// Commands are sorted in two stages, first the picture keys by table and then the other controls
// by id. 1 reports a command as handled and 0 leaves it to the default handling.
LResult DIALPHONE(Hwnd dialog, Message msg, WParam wParam, LParam lParam) {
    switch (msg) {
        case WM_INITDIALOG:
            line::Open(dialog);
            return 0;   // the focus is on the number
        case WM_PAINT:
            line::DrawBackground(dialog);
            // Restores the number from keypad.number, which is why the code that changes the
            // number keeps that copy in step.
            line::ShowNumber(dialog);
            return 0;
        case WM_DRAWITEM:
            if (lParam) toolbox::PaintPictureButton(dialog, *reinterpret_cast<const DrawItemStruct*>(lParam));
            return 1;
        case WM_CTLCOLOR:
            return app::LightGreyColours(wParam, lParam, {CTLCOLOR_DLG});
        case WM_COMMAND:
            if (const line::Key* key = line::KeyOf(wParam)) {
                line::PressKey(dialog, *key);
                return 1;
            }
            switch (wParam) {
                case line::kNumberEdit:
                    // The high word of lParam carries the notification code. Other notifications
                    // of the edit, such as a change of focus, must not count as edits.
                    if (HIWORD(lParam) == EN_CHANGE) line::NoteManualEdit();
                    return 1;
                case line::kClearButton:
                    line::Clear(dialog);
                    return 1;
                case line::kPhoneBookButton:
                    line::PhoneBook(dialog);
                    return 1;
                // The dialog manager sends IDOK for the Enter key when there is no default button,
                // so Enter in the number field dials.
                case IDOK:
                case line::kDialButton:
                    line::DialNumber(dialog);
                    return 1;
                case IDCANCEL:
                    // Ends with 0, where a dial that connected ends the dialog with 1.
                    EndDialog(dialog, 0);
                    return 1;
                default:
                    return 0;
            }
        default:
            return 0;
    }
}
