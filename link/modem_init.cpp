// The start-up set-up of port and modem from MODEMS.INI, the modem initialisation
// exchange, its dialog 67 (INITMESSAGE), and the byte-wise port read.
#include <string>

#include "app/errors.h"
#include "link/error_details.h"
#include "link/link.h"
#include "link/link_internal.h"
#include "link/modem_results.h"
#include "link/modems_ini.h"
#include "link/response_matcher.h"
#include "platform/clock.h"
#include "platform/comm.h"
#include "platform/dialog.h"
#include "platform/memory.h"
#include "platform/window.h"
#include "protocol/receive.h"
#include "serialio/krvncom.h"

namespace line {

namespace {

constexpr std::uint32_t kAnswerWaitMs = 6000;
constexpr std::uint32_t kResultShownMs = 3000;
// A command and its suffix may have 126 characters at most, as the carriage return takes the 127th
// place.
constexpr std::size_t kCommandRoom = 127;   // the 128-byte command buffer, CR included
constexpr std::uint16_t kSoftwareFlowFlags = 0x0301;   // binary, XON/XOFF out and in (kept, not applied)

enum InitResult { kInitOk = 0, kInitFailed = 1, kInitTimeOut = 2 };

// The comparison is exact, so "com1" matches nothing. 0 means no match, and SetUpDefaultModem then
// reports the port as undefined.
std::uint16_t PortChoiceOf(const std::string& portNum) {
    for (std::uint16_t choice = kFirstPortChoice; choice <= kLastPortChoice; ++choice)
        if (portNum == PortName(choice)) return choice;
    return 0;
}

}  // namespace

// Returns at once with 1 and a byte, or with 0 when the queue is empty or the read failed. Callers
// do their own waiting and timing.
int ReadModemByte(int port, std::uint8_t& byte) {
    platform::ComStat stat;
    platform::GetCommError(port, &stat);
    if (stat.cbInQue == 0) return 0;
    if (platform::ReadComm(port, &byte, 1) != 1) {
        // After a failed read, fetching the error and the event mask clears both, so that later
        // reads can go on.
        platform::GetCommError(port, nullptr);
        platform::GetCommEventMask(port, 0xFFFF);
        return 0;
    }
    return 1;
}

// Sends init and suffix as one command line and waits for the answer by polling. An empty init
// fails before the port is touched. After the mute, every path runs through the arming at the end,
// which directs notifications to the given window.
int RunModemInit(platform::Hwnd window, const std::string& init, const std::string& suffix) {
    if (init.empty()) return kInitFailed;
    const int port = LinkPort();
    // Must come before the send, so that the modem's answer is left for the loop below and not
    // announced to the main window.
    MutePortNotifications(port);
    int result = kInitFailed;
    std::string command = init + suffix;
    // The command and its carriage return must fit the 128-byte buffer; a longer pair
    // is not sent cut (the modem would take another command): it counts as failed.
    const bool fits = command.size() + 1 <= kCommandRoom;
    platform::Hglobal block = fits ? MakeTextBlock({command + "\r"}) : 0;
    if (!block) {
        if (fits) app::ReportError(56);
    } else {
        SENDCOM(Link(), static_cast<std::int16_t>(command.size() + 1), block);
        platform::GlobalFree(block);
        // The order matters: the matcher reports an index into this table, and index 0 is taken as
        // success.
        const std::string_view expected[] = {kOkResponse, kErrorResponse};
        ResponseMatcher matcher(expected);
        // A modem set to numeric results (ATV0) answers 0 or 4 with a carriage return.
        NumericResults numeric(command);
        const std::uint32_t start = platform::GetTickCount();
        bool done = false;
        // Stays the result unless an answer arrives in time.
        result = kInitTimeOut;
        while (!done) {
            std::uint8_t byte = 0;
            if (ReadModemByte(port, byte)) {
                matcher.feed(byte, [&](std::size_t index) {
                    // The first answer decides; a later match can't overwrite it.
                    if (done) return;
                    result = index == 0 ? kInitOk : kInitFailed;
                    done = true;
                });
                const auto verbal = numeric.feed(byte);
                // Only the numeric forms of OK and ERROR end the wait. A "2" with a carriage
                // return yields the RING line, which is ignored here.
                if (!done && (verbal == kOkResponse || verbal == kErrorResponse)) {
                    result = verbal == kOkResponse ? kInitOk : kInitFailed;
                    done = true;
                }
            }
            // Unsigned subtraction keeps the elapsed time right when the tick counter wraps: from
            // 0xFFFFFF00 to 0x00000100 gives 512 ms.
            if (!done && platform::GetTickCount() - start > kAnswerWaitMs) break;
            if (!done) platform::PollStep();
        }
    }
    // What is left of the modem's answer in the input queue and the receive ring is dropped before
    // notifications are armed, or it would be handled as data from the link.
    platform::FlushComm(port, 1);
    protocol::ResetReceiveRing();
    ArmPortNotifications(port, window);
    return result;
}

// Returns 0 when the port is unknown, can't be opened, set or armed. Returns 1 otherwise, even if
// the modem didn't initialise and the link fell back to "Null Modem".
int SetUpDefaultModem(platform::Hwnd owner) {
    auto& link = Link();
    const ModemsIniStart ini = ReadModemsIniStart(Text(link.modemsPath));

    const std::uint16_t choice = PortChoiceOf(ini.portNum);
    if (!choice) {
        app::ReportError(55, UndefinedPortDetail(ini.portNum));
        return 0;
    }
    link.portChoice = choice;
    if (!OpenLinkPort(choice)) {
        app::ReportError(37, PortOpenDetail(choice, AdviceFrom::MainWindow));
        FallBackToNullModem();
        return 0;
    }
    // Read only after OpenLinkPort, which stores the new device id in portState; an earlier copy
    // would write the old id back.
    platform::Dcb dcb = platform::DcbFromBytes(link.portState);
    dcb.byteSize = 8;
    dcb.parity = 0;
    dcb.stopBits = 0;
    dcb.flags = kSoftwareFlowFlags;
    dcb.xonLim = 1024;
    dcb.xoffLim = 3072;
    dcb.xonChar = 0x11;
    dcb.xoffChar = 0x13;
    dcb.baudRate = ini.portSet;
    platform::DcbToBytes(dcb, link.portState);

    SetText(link.modemName, ini.modemName);
    SetText(link.initString, ini.init);
    SetText(link.dialPrefix, ini.prefix);
    SetText(link.answerSuffix, ini.suffix);
    SetText(link.hangupString, ini.hangup);

    if (platform::SetCommState(dcb) < 0) {
        app::ReportError(38, PortSettingsDetail(AdviceFrom::MainWindow));
        FallBackToNullModem();
        return 0;
    }
    // Armed here because a cable link returns just below without running RunModemInit, which would
    // otherwise arm the port itself.
    if (!ArmPortNotifications(LinkPort(), owner)) {
        app::ReportError(39, PortNotificationsDetail(AdviceFrom::MainWindow));
        FallBackToNullModem();
        return 0;
    }
    if (IsCableLink()) return 1;

    // INITMESSAGE picks these texts by position: 0 is the name, 1 the init string, 3 the answer
    // suffix.
    platform::Hglobal modem = MakeTextBlock({Text(link.modemName), Text(link.initString), Text(link.dialPrefix),
                                             Text(link.answerSuffix), Text(link.hangupString)});
    if (!modem) {
        app::ReportError(36);
        return 1;
    }
    // The dialog gets the address of the local handle. That works because the call is modal and
    // the block is freed only after it returns.
    const platform::LResult ok = platform::DialogBoxParam(app::State().instance, kInitDialog, owner, INITMESSAGE,
                                                          reinterpret_cast<platform::LParam>(&modem));
    platform::GlobalFree(modem);
    if (ok == 1) return 1;

    // Done before the question, so the port is closed and the link is back on "Null Modem"
    // whatever the user answers.
    FallBackToNullModem();
    const int answer = platform::MessageBox(owner, "Default Modem Initialization Failed. Setup Modem?",
                                            "Modem Initialization Failed",
                                            platform::MB_ICONQUESTION | platform::MB_YESNO);
    if (answer == platform::IDYES) RunCommSetupDialog(owner);
    return 1;
}

}  // namespace line

using namespace platform;

// The whole exchange runs inside WM_INITDIALOG, and the dialog ends itself there with 1 for
// success or 0 for failure or time-out. The user has nothing to press.
LResult INITMESSAGE(Hwnd dialog, Message msg, WParam wParam, LParam lParam) {
    switch (msg) {
        case WM_INITDIALOG: {
            // The dialog would normally appear only after WM_INITDIALOG returns, so it is shown
            // and painted by hand before the wait of up to six seconds.
            ShowWindow(dialog, SW_SHOW);
            const auto* handle = reinterpret_cast<const Hglobal*>(lParam);
            const auto texts = line::ReadTextBlock(handle ? *handle : 0, 5);
            const std::string& name = texts[0];
            SetDlgItemText(dialog, line::kMessageText, "Trying To Initialize as " + name + ", Please Wait...");
            UpdateWindow(dialog);
            // With "ATZ" and "S0=1" the modem receives "ATZS0=1" and a carriage return, 8 bytes in
            // all.
            const int r = line::RunModemInit(app::State().mainWindow, texts[1], texts[3]);
            std::string outcome;
            if (r == line::kInitOk)
                outcome = name + " Initialized";
            else if (r == line::kInitFailed)
                outcome = name + " Initialization Failed";
            else
                outcome = "Time-Out Occurred While Initializing " + name;
            InvalidateRect(dialog, nullptr, true);
            SetDlgItemText(dialog, line::kMessageText, outcome);
            UpdateWindow(dialog);
            HoldTicks(line::kResultShownMs);
            InvalidateRect(dialog, nullptr, true);
            EndDialog(dialog, r == line::kInitOk ? 1 : 0);
            return 1;
        }
        case WM_CTLCOLOR:
            return line::LinkDialogColours(wParam);
        default:
            return 0;
    }
}
