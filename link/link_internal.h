// Helpers shared by the files of the link: the texts of LinkConfig, text blocks in
// movable memory, port names, and the dialogs' common pieces.
#pragma once

#include <array>

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "app/state.h"
#include "link/link_config.h"
#include "platform/comm.h"
#include "platform/types.h"

namespace line {

inline LinkConfig& Link() { return app::State().linkConfig; }
inline int LinkPort() { return PortId(Link()); }
inline bool IsCableLink() { return Link().initString[0] == '\0'; }

// Stores text in a fixed field, cut to its room, the rest zero-filled.
template <std::size_t N>
void SetText(char (&field)[N], std::string_view text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// A fixed field's text, up to its terminating zero (or its end).
template <std::size_t N>
std::string Text(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

inline constexpr std::uint16_t kFirstPortChoice = 107;   // COM1
inline constexpr std::uint16_t kLastPortChoice = 110;    // COM4
inline constexpr const char* kNullModem = "Null Modem";


// "COM1".."COM4" for the port choices 107..110; empty for any other value.
std::string PortName(std::uint16_t portChoice);

// Texts back to back in a zero-filled movable block, each with its zero; 0 when
// there is no memory.
platform::Hglobal MakeTextBlock(std::initializer_list<std::string_view> texts);
// Sends a carriage return on the link (a modem gives up a dial or an answer on it);
// false, with nothing sent, when there is no memory for it.
bool SendCarriageReturn();
// Reads what the modem answers to a command sent at sentAt (its echo, then one final
// result, verbal or numeric) until that result has come or limitMs have passed since
// sentAt, then discards the port's input queue.
void DiscardModemAnswer(int port, std::string_view command, std::uint32_t sentAt, std::uint32_t limitMs);
// How long a modem is given to answer the abort of a dial or an answer.
inline constexpr std::uint32_t kAbortAnswerMs = 2000;

// The first count texts of such a block (empty texts when it cannot be read).
std::vector<std::string> ReadTextBlock(platform::Hglobal block, std::size_t count);

// Makes a timed message request and shows it (dialog 70); false, with nothing
// shown, when there is no memory for the request.
bool ShowTimedMessage(platform::Hwnd owner, std::string_view caption, std::string_view text);

// The light-grey look of the link's dialogs: blue text on light grey.
platform::LResult LinkDialogColours(platform::WParam hdc);

// The dialog templates and procedures of the link.
inline constexpr int kInitDialog = 67;
inline constexpr int kDialDialog = 68;
inline constexpr int kTimedMessageDialog = 70;
inline constexpr int kIncomingCallDialog = 71;
inline constexpr std::uint16_t kMessageText = 134;
inline constexpr int kCommSetupDialog = 65;
inline constexpr int kModemSettingsDialog = 66;
inline constexpr int kKeypadDialog = 69;

// The SpeedCodes of the eight speeds a user can choose (1200 ... 56000 bit/s), in the
// order of the speed buttons of Communications Setup and of the phone book's speed word.
inline constexpr std::array<std::uint16_t, 8> kChoosableSpeeds = {
    1200, 2400, 4800, platform::CBR_9600, platform::CBR_14400, platform::CBR_19200, platform::CBR_38400,
    platform::CBR_56000,
};

// A modem type's section in MODEMS.INI: its display name with every space made "_".
std::string ModemSectionName(std::string_view name);
// Whether a section name can be written as a section and as a key of [ModemTypes]
// without changing the file's shape or another section's meaning: not empty, no
// control characters, no brackets or "=", no leading ";", and none of the file's
// own sections (Ports, Modems, ModemTypes, Devices).
bool StorableModemSection(std::string_view section);

// Drops what arrived while no link was up and was held as the possible beginning of
// a call: once a dialog of the link reads the port itself, that is stale.
void ForgetBytesWhileUnconnected();

// The keypad of a modem link (dialog 69), run by the Dial command.
void RunKeypad(platform::Hwnd mainWindow);
// Lets the user pick an entry of the phone-book component (string 21, entry
// "Dialdir"), which fills number, label and speed; its result, or 0 when the
// component or its entry is missing (ErrorCode 60, 57). A speed other than the
// port's is stored and the port set up again at that speed.
int PickFromPhoneBook(platform::Hwnd owner, char (&number)[26], char (&label)[30], std::uint16_t& speed);

}  // namespace line

// The dialog procedures, by their exported names.
platform::LResult INITMESSAGE(platform::Hwnd dialog, platform::Message msg, platform::WParam wParam,
                              platform::LParam lParam);
platform::LResult DIALBOX(platform::Hwnd dialog, platform::Message msg, platform::WParam wParam,
                          platform::LParam lParam);
platform::LResult IncomingCallDialog(platform::Hwnd dialog, platform::Message msg, platform::WParam wParam,
                                     platform::LParam lParam);
platform::LResult COMSETUP(platform::Hwnd dialog, platform::Message msg, platform::WParam wParam,
                           platform::LParam lParam);
platform::LResult MODEMSETUP(platform::Hwnd dialog, platform::Message msg, platform::WParam wParam,
                             platform::LParam lParam);
platform::LResult DIALPHONE(platform::Hwnd dialog, platform::Message msg, platform::WParam wParam,
                            platform::LParam lParam);
platform::LResult CONNECTMSG(platform::Hwnd dialog, platform::Message msg, platform::WParam wParam,
                             platform::LParam lParam);
