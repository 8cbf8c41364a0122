// Command 23: the Communications Setup dialog (65, COMSETUP), where the port, the
// speed and the modem type are chosen, the modem initialised and types edited.
#include <array>
#include <optional>

#include "app/shell.h"
#include "app/errors.h"
#include "link/error_details.h"
#include "link/link.h"
#include "link/link_internal.h"
#include "platform/comm.h"
#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/memory.h"
#include "platform/profile.h"
#include "platform/window.h"

namespace line {

namespace {

// These ids are repeated as plain numbers in CommSetupTemplate in dialog_templates.cpp, so a
// change here needs the same change there. The speed buttons must also stay consecutive, because
// the code turns an id into an index by subtracting the first.
constexpr std::uint16_t kInitialize = 121;
constexpr std::uint16_t kExit = 105;
constexpr std::uint16_t kSetupModem = 122;
constexpr std::uint16_t kTypeList = 120;
constexpr std::uint16_t kFirstSpeedButton = 111;
constexpr std::uint16_t kLastSpeedButton = 118;
// The same number bounds the read of the key names and sizes the block they are copied to, so the
// two uses must change together.
constexpr std::size_t kTypeListBytes = 8125;
// Room for a type's name and init string. The prefix, suffix and hang-up string get the shorter
// room below, both when read from the profile and when taken back from dialog 66.
constexpr std::size_t kNameRoom = 127;
constexpr std::size_t kStringRoom = 24;
// Used by Initialize when no speed button is checked.
constexpr std::uint16_t kFallbackSpeed = 2400;

// SpeedCode by speed button, 111 to 118.
constexpr const auto& kSpeedCodes = kChoosableSpeeds;

// Searches the table for the code, so the answer follows the table's order: a match at index 3
// gives button 114. A code the buttons do not offer gives nullopt, and the dialog then opens with
// no speed checked.
std::optional<std::uint16_t> SpeedButtonOf(std::uint16_t code) {
    for (std::size_t i = 0; i < kSpeedCodes.size(); ++i)
        if (kSpeedCodes[i] == code) return static_cast<std::uint16_t>(kFirstSpeedButton + i);
    return std::nullopt;
}

// The pending speed: a speed button, or a SpeedCode that matches none, held apart so
// that a code which happens to equal a button id is never taken for the button.
struct PendingSpeed {
    std::optional<std::uint16_t> button;
    std::uint16_t code = 0;
    // The caller decides what a missing button means: Initialize passes the fallback speed, Exit
    // passes the code found when the dialog opened. The subtraction stays within the table because
    // button is set from SpeedButtonOf or from a clicked speed id alone; 113 gives index 2.
    std::uint16_t Code(std::uint16_t whenNoButton) const {
        return button ? kSpeedCodes[*button - kFirstSpeedButton] : whenNoButton;
    }
};

// The modem type being chosen: name, init, prefix, suffix, hang-up.
struct ModemStrings {
    std::string name, init, prefix, suffix, hangup;
};

// The working state of the dialog, kept between runs.
struct WorkingState {
    std::uint16_t pendingPort = 0;
    PendingSpeed pendingSpeed;
    ModemStrings modem;
    std::string previousName;
};
WorkingState working;
// Owned by this file. FreeTypeList sets it back to 0, so the ways out of the dialog can call it
// without knowing whether a list is still held.
platform::Hglobal typeList = 0;   // the [ModemTypes] key names while the dialog is open

ModemStrings FromLink() {
    const auto& link = Link();
    return {Text(link.modemName), Text(link.initString), Text(link.dialPrefix), Text(link.answerSuffix),
            Text(link.hangupString)};
}

// Initialize calls this after the port has opened, so a port that cannot be opened leaves the
// link's strings as they were.
void ToLink(const ModemStrings& m) {
    auto& link = Link();
    SetText(link.modemName, m.name);
    SetText(link.initString, m.init);
    SetText(link.dialPrefix, m.prefix);
    SetText(link.answerSuffix, m.suffix);
    SetText(link.hangupString, m.hangup);
}

// What the fields of LinkConfig would hold: the working strings as they would be stored.
bool SameAsLink(const ModemStrings& m) {
    // The working strings pass through a scratch LinkConfig so that both sides have had the same
    // SetText treatment. Comparing them raw could report a change that storing them would not
    // make.
    LinkConfig stored{};
    SetText(stored.modemName, m.name);
    SetText(stored.initString, m.init);
    SetText(stored.dialPrefix, m.prefix);
    SetText(stored.answerSuffix, m.suffix);
    SetText(stored.hangupString, m.hangup);
    const auto& link = Link();
    return Text(stored.modemName) == Text(link.modemName) && Text(stored.initString) == Text(link.initString) &&
           Text(stored.dialPrefix) == Text(link.dialPrefix) && Text(stored.answerSuffix) == Text(link.answerSuffix) &&
           Text(stored.hangupString) == Text(link.hangupString);
}

// The empty init string matters: it makes Initialize and Exit skip the modem exchange of dialog
// 67.
ModemStrings NullModem() { return {kNullModem, "", "", "", ""}; }

// The order of the five texts is a contract: SetupModem reads them back by index, 0 for the name
// to 4 for the hang-up string. The caller frees the block, and takes 0 to mean that there was no
// memory.
platform::Hglobal MakeModemBlock(const ModemStrings& m) {
    return MakeTextBlock({m.name, m.init, m.prefix, m.suffix, m.hangup});
}

std::uint16_t BaudRate() { return platform::DcbFromBytes(Link().portState).baudRate; }

// Changes the stored settings alone and keeps the other fields of the Dcb; the port itself follows
// when ApplyPortState is called.
void SetBaudRate(std::uint16_t code) {
    platform::Dcb dcb = platform::DcbFromBytes(Link().portState);
    dcb.baudRate = code;
    platform::DcbToBytes(dcb, Link().portState);
}

// SetCommState reports failure with a negative number.
bool ApplyPortState() { return platform::SetCommState(platform::DcbFromBytes(Link().portState)) >= 0; }

// A port failure while the dialog stays open: the port closed, COM1, and the
// working type back to "Null Modem".
void CloseAfterFailure() {
    // 0xFF stands for no open port, which is the case when the open itself failed. The close must
    // come before the id is overwritten below.
    if (LinkPort() != 0xFF) platform::CloseComm(LinkPort());
    Link().portState[0] = 0xFF;
    // working.pendingPort is left alone, so the user's button stays checked and another Initialize
    // tries the same port. With COM3 pending, Exit then sees 109 against 107 and asks about the
    // change.
    Link().portChoice = kFirstPortChoice;
    working.modem = NullModem();
}

void FreeTypeList() {
    if (typeList) platform::GlobalFree(typeList);
    typeList = 0;
}

// CB_SELECTSTRING takes the first entry that begins with the text, and a selection made this way
// sends no CBN_SELCHANGE. TypeChosen therefore does not run, and callers have to see to
// working.modem themselves.
void SelectType(platform::Hwnd dialog, const std::string& name) {
    std::string prefix = name;
    // The search starts after the first entry and wraps around to it.
    platform::SendDlgItemMessage(dialog, kTypeList, platform::CB_SELECTSTRING, 0,
                                 reinterpret_cast<platform::LParam>(&prefix));
}

// Lists the types of [ModemTypes] by their names; false (ErrorCode 35) when there
// is no memory for the list.
bool FillTypeList(platform::Hwnd dialog) {
    // SetupModem fills the list a second time while the dialog is open; without this the earlier
    // block would be lost.
    FreeTypeList();
    typeList = platform::GlobalAlloc(platform::GHND, kTypeListBytes);
    if (!typeList) {
        app::ReportError(35);
        return false;
    }
    const std::string path = Text(Link().modemsPath);
    std::vector<std::string> sections = platform::GetPrivateProfileKeys("ModemTypes", kTypeListBytes, path);
    {
        platform::GlobalLockGuard lock(typeList);
        if (lock) {
            char* out = lock.get<char>();
            for (const auto& s : sections) {
                std::memcpy(out, s.data(), s.size());
                // GHND memory starts zeroed, so the byte stepped over is the terminator of the
                // name. Names of 2 and 3 characters start at offsets 0 and 3, and the next would
                // go to 7.
                out += s.size() + 1;
            }
        }
    }
    for (const auto& section : sections) {
        // Each key of [ModemTypes] is itself the name of a section, and the list shows that
        // section's Name. The combo box sorts its entries, so an index in it says nothing about
        // the order in the profile.
        std::string name = platform::GetPrivateProfileString(section, "Name", kNullModem, kNameRoom, path);
        platform::SendDlgItemMessage(dialog, kTypeList, platform::CB_ADDSTRING, 0,
                                     reinterpret_cast<platform::LParam>(&name));
    }
    return true;
}

void Open(platform::Hwnd dialog) {
    platform::ShowWindow(dialog, platform::SW_SHOW);
    platform::UpdateWindow(dialog);
    // The dialog reads the port itself while it is open. Initialize arms the notifications again
    // when it succeeds, and Finish does so on the other ways out.
    MutePortNotifications(LinkPort());

    const std::uint16_t baud = BaudRate();
    // The code is kept beside the button so that Exit can tell an untouched speed from a changed
    // one even when no button matches it.
    working.pendingSpeed = {SpeedButtonOf(baud), baud};
    if (working.pendingSpeed.button) platform::CheckDlgButton(dialog, *working.pendingSpeed.button, 1);

    working.pendingPort = Link().portChoice;
    // The range is tested as well as the window, because a stored choice outside it could be the
    // id of some other control.
    if (const platform::Hwnd port = platform::GetDlgItem(dialog, working.pendingPort);
        port && working.pendingPort >= kFirstPortChoice && working.pendingPort <= kLastPortChoice) {
        platform::CheckDlgButton(dialog, working.pendingPort, 1);
        platform::SetFocus(port);
    }

    if (!FillTypeList(dialog)) return;
    SelectType(dialog, Text(Link().modemName));
    // The strings come from the link and not from the type's section, so settings edited for this
    // link alone are not replaced by those of the profile.
    working.modem = FromLink();
}

// Ids from 111 up are speeds and lower ones are ports; COMSETUP lets in no others. The buttons do
// not clear their neighbours, so the old one is unchecked by hand before the new one is recorded.
void ChooseButton(platform::Hwnd dialog, std::uint16_t id) {
    if (id >= kFirstSpeedButton) {
        auto& speed = working.pendingSpeed;
        if (speed.button == id) return;
        if (speed.button) platform::CheckDlgButton(dialog, *speed.button, 0);
        platform::CheckDlgButton(dialog, id, 1);
        speed.button = id;
        return;
    }
    if (working.pendingPort == id) return;
    if (working.pendingPort) platform::CheckDlgButton(dialog, working.pendingPort, 0);
    platform::CheckDlgButton(dialog, id, 1);
    working.pendingPort = id;
}

void TypeChosen(platform::Hwnd dialog) {
    const auto index = platform::SendDlgItemMessage(dialog, kTypeList, platform::CB_GETCURSEL, 0, 0);
    // A negative index means that nothing is selected; the working strings then stay as they are.
    if (index < 0) return;
    std::string entry;
    platform::SendDlgItemMessage(dialog, kTypeList, platform::CB_GETLBTEXT, static_cast<platform::WParam>(index),
                                 reinterpret_cast<platform::LParam>(&entry));
    // The type is found by its text, since the sorted list does not keep the order of the profile.
    // ModemSectionName turns the shown name into the section to read.
    const std::string section = ModemSectionName(entry.substr(0, kNameRoom));
    const std::string path = Text(Link().modemsPath);
    auto& m = working.modem;
    // A key that is absent gives an empty string. For Init this means that the modem exchange is
    // skipped later.
    m.init = platform::GetPrivateProfileString(section, "Init", "", kNameRoom, path);
    m.prefix = platform::GetPrivateProfileString(section, "Prefix", "", kStringRoom, path);
    m.suffix = platform::GetPrivateProfileString(section, "Suffix", "", kStringRoom, path);
    m.hangup = platform::GetPrivateProfileString(section, "Hangup", "", kStringRoom, path);
    m.name = platform::GetPrivateProfileString(section, "Name", "", kNameRoom, path);
}

// Runs dialog 67 for the working type; true when the modem answered OK, nullopt
// when there was no memory for the ModemBlock (ErrorCode 36).
std::optional<bool> InitialiseModem(platform::Hwnd owner) {
    platform::Hglobal block = MakeModemBlock(working.modem);
    if (!block) {
        app::ReportError(36);
        return std::nullopt;
    }
    // The dialog receives the address of the handle, so block has to live until the call returns
    // and is freed after it. A result other than 1, a dialog that could not be opened included,
    // counts as no OK from the modem.
    const platform::LResult r = platform::DialogBoxParam(app::State().instance, kInitDialog, owner, INITMESSAGE,
                                                         reinterpret_cast<platform::LParam>(&block));
    platform::GlobalFree(block);
    return r == 1;
}

void Initialize(platform::Hwnd dialog) {
    auto& link = Link();
    // Every failure leaves the lambda with false, so they share one ending: the dialog stays open
    // and the list shows the working type. The link is changed step by step on the way, not all at
    // once at the end.
    const bool done = [&] {
        if (!OpenLinkPort(working.pendingPort)) {
            app::ReportError(37, PortOpenDetail(working.pendingPort, AdviceFrom::SetupDialog));
            CloseAfterFailure();
            return false;
        }
        link.portChoice = working.pendingPort;
        // The speed has to be stored before ApplyPortState, which sends the stored settings to the
        // port.
        SetBaudRate(working.pendingSpeed.Code(kFallbackSpeed));
        ToLink(working.modem);
        if (!ApplyPortState()) {
            app::ReportError(38, PortSettingsDetail(AdviceFrom::SetupDialog));
            CloseAfterFailure();
            return false;
        }
        if (!working.modem.init.empty()) {
            const auto ok = InitialiseModem(dialog);
            // With no memory the working type is kept, so the user can simply try again.
            if (!ok) return false;
            if (!*ok) {
                // The link keeps the strings stored above; only the working type falls back. Exit
                // will therefore find a difference and ask about it.
                working.modem = NullModem();
                // The exchange armed the notifications; the dialog reads the port itself.
                MutePortNotifications(LinkPort());
                return false;
            }
        }
        FreeTypeList();
        // Input left over from the exchange is thrown away before arming, or it could raise a
        // notification at once as if something new had arrived.
        platform::FlushComm(LinkPort(), 1);
        if (!ArmPortNotifications(LinkPort(), app::State().mainWindow)) {
            app::ReportError(66, PortNotificationsDetail(AdviceFrom::SetupDialog));
            CloseAfterFailure();
            return false;
        }
        return true;
    }();
    if (done) {
        platform::EndDialog(dialog, 1);
        return;
    }
    SelectType(dialog, working.modem.name);
}

// The end of the dialog without Initialize: the list freed, input discarded and the
// notifications armed again (when a port is open: a closed one has nothing to arm).
void Finish(platform::Hwnd dialog, bool reportArmFailure) {
    // The dialog ends with 0 here and with 1 after a successful Initialize. Cancelling passes
    // false for reportArmFailure, so a failure to arm is then passed over without a message or a
    // fallback.
    FreeTypeList();
    if (LinkPort() != 0xFF) {
        platform::FlushComm(LinkPort(), 1);
        if (!ArmPortNotifications(LinkPort(), app::State().mainWindow) && reportArmFailure) {
            app::ReportError(66, PortNotificationsDetail(AdviceFrom::MainWindow));
            FallBackToNullModem();
        }
    }
    platform::EndDialog(dialog, 0);
}

void Exit(platform::Hwnd dialog) {
    auto& link = Link();
    // With no button checked this is the code read at opening, so a speed the dialog cannot show
    // does not count as a change.
    const std::uint16_t speed = working.pendingSpeed.Code(working.pendingSpeed.code);
    const bool unchanged = working.pendingPort == link.portChoice && speed == BaudRate() && SameAsLink(working.modem);
    // The question appears only when something differs. Answering No drops the pending choices and
    // leaves the link's settings alone.
    const bool apply =
        !unchanged && platform::MessageBox(dialog, "Communications Settings Have Changed, Initialize?",
                                           "Communications Settings Changed",
                                           platform::MB_ICONQUESTION | platform::MB_YESNO) == platform::IDYES;
    if (apply) {
        if (!OpenLinkPort(working.pendingPort)) {
            // The dialog ends after this: the way back to the port is through the menu.
            app::ReportError(37, PortOpenDetail(working.pendingPort, AdviceFrom::MainWindow));
            FallBackToNullModem();
        } else {
            link.portChoice = working.pendingPort;
            SetBaudRate(speed);
            ToLink(working.modem);
            if (!ApplyPortState()) {
                app::ReportError(38, PortSettingsDetail(AdviceFrom::MainWindow));
                FallBackToNullModem();
            } else if (!ArmPortNotifications(LinkPort(), app::State().mainWindow)) {
                app::ReportError(66, PortNotificationsDetail(AdviceFrom::MainWindow));
                FallBackToNullModem();
            } else if (!working.modem.init.empty()) {
                const auto ok = InitialiseModem(dialog);
                // A shortage of memory, the empty optional, leaves the chosen strings in the link;
                // a modem that did not answer OK replaces them with the null modem's.
                if (ok && !*ok) ToLink(NullModem());   // the port stays open with the new settings
            }
        }
    }
    Finish(dialog, true);
}

void SetupModem(platform::Hwnd dialog) {
    platform::Hglobal block = MakeModemBlock(working.modem);
    if (!block) {
        app::ReportError(36);
        return;
    }
    // The name is remembered to tell an edited type from an added one once dialog 66 has returned.
    working.previousName = working.modem.name;
    // The block carries the texts both ways, so it is read again after the dialog and freed last.
    const platform::LResult r = platform::DialogBoxParam(app::State().instance, kModemSettingsDialog, dialog,
                                                         MODEMSETUP, reinterpret_cast<platform::LParam>(&block));
    if (r > 0) {
        const auto texts = ReadTextBlock(block, 5);
        // An accepted dialog with an empty name changes nothing; the other four texts are dropped
        // with it.
        if (!texts[0].empty()) {
            working.modem = {texts[0].substr(0, kNameRoom), texts[1].substr(0, kNameRoom),
                             texts[2].substr(0, kStringRoom), texts[3].substr(0, kStringRoom),
                             texts[4].substr(0, kStringRoom)};
            // With the same name the edits stay in working.modem alone and reach the link through
            // Initialize or Exit.
            if (working.modem.name != working.previousName) {
                // A type was added: list it, and take it up as the dialog made it current.
                platform::SendDlgItemMessage(dialog, kTypeList, platform::CB_RESETCONTENT, 0, 0);
                // FillTypeList only appends, so without the reset above the types would be listed
                // twice.
                FillTypeList(dialog);
                SelectType(dialog, Text(Link().modemName));
                working.modem = FromLink();
            }
        }
    }
    platform::GlobalFree(block);
}

}  // namespace

void RunCommSetupDialog(platform::Hwnd mainWindow) {
    platform::DialogBoxParam(app::State().instance, kCommSetupDialog, mainWindow, COMSETUP, 0);
}

}  // namespace line

using namespace platform;

// WM_INITDIALOG loads the working state, the buttons and the list change it, and Initialize or
// Exit carries it to the link. Handled commands return 1.
LResult COMSETUP(Hwnd dialog, Message msg, WParam wParam, LParam lParam) {
    switch (msg) {
        case WM_INITDIALOG:
            line::Open(dialog);
            return 0;   // the focus is on the port button
        case WM_COMMAND:
            // One range covers the port and speed buttons because their ids run on without a gap,
            // 107 to 118. A new control given an id in between would be treated as one of them.
            if (wParam >= line::kFirstPortChoice && wParam <= line::kLastSpeedButton) {
                line::ChooseButton(dialog, static_cast<std::uint16_t>(wParam));
                return 1;
            }
            switch (wParam) {
                case IDOK:
                    // Enter moves to the next control instead of closing the dialog or starting
                    // the modem.
                    SetFocus(GetNextDlgTabItem(dialog, GetFocus(), false));
                    return 1;
                case IDCANCEL:
                    // Leaves without asking about changes, unlike the Exit button.
                    line::Finish(dialog, false);
                    return 1;
                case line::kTypeList:
                    // The combo box sends its other notifications under the same id; they are
                    // accepted and ignored.
                    if (HIWORD(lParam) == CBN_SELCHANGE) line::TypeChosen(dialog);
                    return 1;
                case line::kInitialize:
                    line::Initialize(dialog);
                    return 1;
                case line::kExit:
                    line::Exit(dialog);
                    return 1;
                case line::kSetupModem:
                    line::SetupModem(dialog);
                    return 1;
                default:
                    return 0;
            }
        case WM_CTLCOLOR:
            return app::LightGreyColours(wParam, lParam, {CTLCOLOR_BTN, CTLCOLOR_DLG});
        default:
            return 0;
    }
}
