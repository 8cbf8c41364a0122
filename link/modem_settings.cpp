// The Modem Settings dialog (66, MODEMSETUP): edits the strings of a modem type and
// adds a new type to the catalogue of MODEMS.INI ([ModemTypes] and the type's section).
#include <algorithm>
#include <array>
#include <cctype>

#include "app/shell.h"
#include "app/errors.h"
#include "link/link.h"
#include "link/link_internal.h"
#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/memory.h"
#include "platform/profile.h"
#include "platform/window.h"

namespace line {

namespace {

constexpr std::uint16_t kNameEdit = 124;
constexpr std::uint16_t kAddModem = 123;
constexpr std::uint16_t kCancel = 105;
constexpr std::uint16_t kAccept = 106;
constexpr std::uint16_t kFirstEdit = 124;   // name, init, prefix, suffix, hang-up: 124..128
constexpr std::array<int, 5> kEditLimits = {128, 128, 25, 25, 25};
// The room of the dialog's copies, terminator included, as each edit is read.
constexpr std::array<int, 5> kReadRoom = {128, 128, 25, 25, 25};

// Kept outside the dialog procedure because the caller's handle address arrives only with
// WM_INITDIALOG, while Accept needs it later. There is one instance, so only one such dialog can
// be open at a time.
struct SettingsRun {
    platform::Hglobal* caller = nullptr;   // where the caller keeps the ModemBlock handle
    std::array<std::string, 5> texts;      // name, init, prefix, suffix, hang-up
    std::string openingName;
};
SettingsRun run;

// The sizes are compared first because std::equal takes its length from a alone. The unsigned char
// parameters matter, as std::tolower is undefined for negative values.
bool SameNameNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// Starts from a fresh run, so nothing survives from an earlier dialog. Without a caller's handle
// the five edits open empty.
void Open(platform::Hwnd dialog, platform::LParam lParam) {
    run = SettingsRun{};
    run.caller = reinterpret_cast<platform::Hglobal*>(lParam);
    const auto texts = ReadTextBlock(run.caller ? *run.caller : 0, 5);
    for (std::size_t i = 0; i < 5; ++i) {
        // Leaves a place for the terminator: name and init keep up to 127 characters, the other
        // three up to 24.
        run.texts[i] = texts[i].substr(0, static_cast<std::size_t>(kReadRoom[i] - 1));
        const auto id = static_cast<std::uint16_t>(kFirstEdit + i);
        platform::SendDlgItemMessage(dialog, id, platform::EM_LIMITTEXT, static_cast<platform::WParam>(kEditLimits[i]),
                                     0);
        platform::SetDlgItemText(dialog, id, run.texts[i]);
    }
    // Taken after the cut, so that it equals what the edit holds and an untouched name isn't seen
    // as renamed.
    run.openingName = run.texts[0];
}

// Clears the edits for a new type but leaves openingName and the caller's block alone. Typing the
// opening name again therefore counts as an edit of that type, not as a new one.
void AddModem(platform::Hwnd dialog) {
    platform::SetFocus(platform::GetDlgItem(dialog, kNameEdit));
    for (std::size_t i = 0; i < 5; ++i) {
        run.texts[i].clear();
        platform::SetDlgItemText(dialog, static_cast<std::uint16_t>(kFirstEdit + i), "");
    }
}

// A name whose section could not be stored as it is: refused with a message, the
// dialog stays open on the name.
bool RefuseUnstorableName(platform::Hwnd dialog, const std::string& name) {
    // The test is made on the section name, with blanks already replaced, since that is what gets
    // written to the file.
    if (StorableModemSection(ModemSectionName(name))) return false;
    platform::MessageBox(dialog,
                         "\"" + name +
                             "\" Cannot Be A Modem Type Name: No Brackets, \"=\", Leading \";\" Or Control "
                             "Characters, And Not Ports, Modems, ModemTypes Or Devices",
                         "Add New Modem", platform::MB_ICONSTOP | platform::MB_OK);
    platform::SetFocus(platform::GetDlgItem(dialog, kNameEdit));
    return true;
}

// Ends the dialog with 1 when the settings are taken and with 0 otherwise, except for a refused
// name, which keeps it open. The caller's block is rewritten first; the catalogue and the link's
// own strings follow only for a new type that the user agrees to add.
void Accept(platform::Hwnd dialog) {
    std::array<std::string, 5> texts;
    for (std::size_t i = 0; i < 5; ++i)
        texts[i] = platform::GetDlgItemText(dialog, static_cast<std::uint16_t>(kFirstEdit + i), kReadRoom[i]);
    const std::string& name = texts[0];
    if (name.empty()) {
        platform::EndDialog(dialog, 0);
        return;
    }
    // Compared exactly, so a change of case alone counts as a new name.
    const bool renamed = name != run.openingName;
    // Must stay ahead of the reallocation: a refused name then leaves the caller's block as it
    // was.
    if (renamed && RefuseUnstorableName(dialog, name)) return;

    // Each text needs one byte more for its terminator, the layout that ReadTextBlock expects.
    std::size_t size = 0;
    for (const auto& t : texts) size += t.size() + 1;
    const platform::Hglobal resized =
        run.caller ? platform::GlobalReAlloc(*run.caller, size, platform::GMEM_MOVEABLE | platform::GMEM_ZEROINIT) : 0;
    // A failed reallocation leaves the old block valid, so the caller's handle is not replaced.
    // The same path serves a dialog opened without a handle.
    if (!resized) {
        app::ReportError(36);
        platform::EndDialog(dialog, 0);
        return;
    }
    *run.caller = resized;
    {
        // The inner scope ends the lock before any message box or return further down.
        platform::GlobalLockGuard lock(resized);
        if (lock) {
            char* out = lock.get<char>();
            for (const auto& t : texts) {
                std::memcpy(out, t.data(), t.size());
                out[t.size()] = '\0';
                out += t.size() + 1;
            }
        }
    }
    run.texts = texts;
    // With the name unchanged, the edited strings go back through the caller's block only; neither
    // MODEMS.INI nor the link is touched here.
    if (!renamed) {
        platform::EndDialog(dialog, 1);
        return;
    }

    const std::string path = Text(Link().modemsPath);
    const std::string section = ModemSectionName(name);
    if (!platform::GetPrivateProfileString("ModemTypes", section, "", 127, path).empty()) {
        platform::EndDialog(dialog, 1);
        return;
    }
    const int answer = platform::MessageBox(dialog, name + " is a New Modem Type. Add To Initialization File? ",
                                            "Add New Modem", platform::MB_ICONQUESTION | platform::MB_YESNO);
    if (answer != platform::IDYES) {
        platform::EndDialog(dialog, 0);
        return;
    }
    platform::WritePrivateProfileString("ModemTypes", section, "", path);
    // In the same order as the edits and texts, since one index serves all three.
    static constexpr std::array<const char*, 5> kKeys = {"Name", "Init", "Prefix", "Suffix", "Hangup"};
    for (std::size_t i = 0; i < 5; ++i) platform::WritePrivateProfileString(section, kKeys[i], texts[i], path);

    // The new type also becomes the link's current one, which SaveModemSettings later compares
    // with the stored defaults.
    auto& link = Link();
    SetText(link.modemName, texts[0]);
    SetText(link.initString, texts[1]);
    SetText(link.dialPrefix, texts[2]);
    SetText(link.answerSuffix, texts[3]);
    SetText(link.hangupString, texts[4]);
    platform::EndDialog(dialog, 1);
}

}  // namespace

// "Hayes Compatible" becomes "Hayes_Compatible". The first-run catalogue uses the same function,
// so both writers name their sections alike.
std::string ModemSectionName(std::string_view name) {
    std::string section(name);
    std::replace(section.begin(), section.end(), ' ', '_');
    return section;
}

// The text serves both as a section header and as a key in [ModemTypes]. A bracket would break the
// header, "=" would split the key, and a leading ";" would turn the key's line into a comment.
bool StorableModemSection(std::string_view section) {
    if (section.empty() || section.front() == ';') return false;
    for (const char c : section) {
        // Without the cast, characters from 0x80 up could be negative where char is signed and
        // would be refused as control characters.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == '[' || c == ']' || c == '=') return false;
    }
    // These sections have other uses in MODEMS.INI. Case is ignored because profile section names
    // are matched that way, so "modems" is refused too.
    for (const std::string_view own : {"Ports", "Modems", "ModemTypes", "Devices"})
        if (SameNameNoCase(section, own)) return false;
    return true;
}

}  // namespace line

using namespace platform;

LResult MODEMSETUP(Hwnd dialog, Message msg, WParam wParam, LParam lParam) {
    switch (msg) {
        case WM_INITDIALOG:
            line::Open(dialog, lParam);
            return 1;
        case WM_COMMAND:
            switch (wParam) {
                case IDOK:
                    // Enter moves on to the next control instead of closing the dialog; accepting
                    // takes its own button.
                    SetFocus(GetNextDlgTabItem(dialog, GetFocus(), false));
                    return 1;
                case IDCANCEL:
                case line::kCancel:
                    // Nothing has been written to the caller's block at this point, so cancelling
                    // leaves it unchanged.
                    EndDialog(dialog, 0);
                    return 1;
                case line::kAddModem:
                    line::AddModem(dialog);
                    return 1;
                case line::kAccept:
                    line::Accept(dialog);
                    return 1;
                default:
                    return 0;
            }
        case WM_CTLCOLOR:
            return app::LightGreyColours(wParam, lParam);
        default:
            return 0;
    }
}
