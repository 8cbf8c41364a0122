// Dialling: command 84 (the keypad for a modem, the fixed dial text over a cable),
// and the dialling dialog 68 (DIALBOX) that sends the dial command and follows the
// responses for up to 30 seconds.
#include <algorithm>
#include <optional>

#include "app/errors.h"
#include "link/error_details.h"
#include "link/link.h"
#include "link/link_internal.h"
#include "link/modem_results.h"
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

constexpr std::uint16_t kTimer = 1;
constexpr std::uint32_t kTickMs = 1000;
constexpr int kTimeOutSeconds = 30;
constexpr std::uint16_t kLabelText = 133;
constexpr std::uint16_t kNumberText = 131;
constexpr std::uint16_t kSecondsText = 132;
constexpr const char* kCableDialText = "RING\r\nCONNECT";

// A modem's dial result that the dialling table lacks; it ends the attempt as the
// table's failures do.
constexpr std::string_view kFurtherFailures[] = {kNoAnswerResponse};

struct DialRun {
    bool cancelled = false;
    bool reporting = false;   // a report of the dialog is on screen
    int seconds = 0;
    ResponseMatcher matcher{kDialResponses};
    ResponseMatcher furtherFailures{kFurtherFailures};
    NumericResults numeric;   // a modem's numeric results, past the echo of the dial command
    std::string number;       // what was dialled, for the report of a time-out
};
std::optional<DialRun> run;

// A report's box runs its own message loop while the timer goes on: the ticks that
// come meanwhile are let pass, or the time-out would be reported (and a carriage
// return sent) once more every second until the user dismissed the first box.
void Report(app::ErrorCode code, const std::string& detail = {}) {
    run->reporting = true;
    app::ReportError(code, detail);
    run->reporting = false;
}

void CloseDialling(platform::Hwnd dialog) {
    platform::KillTimer(dialog, kTimer);
    ArmPortNotifications(LinkPort(), app::State().mainWindow);
    platform::EndDialog(dialog, Link().connected);
}

// A modem answers the carriage return that gives up a dial (with "NO CARRIER", most
// often a moment later); that answer is read and discarded before the notifications
// are armed again, or it would open the incoming-call dialog over the keypad.
void DiscardAbortAnswer(std::uint32_t sentAt) {
    if (!IsCableLink() && LinkPort() != 0xFF) DiscardModemAnswer(LinkPort(), "", sentAt, kAbortAnswerMs);
}

void Recognised(platform::Hwnd dialog, std::string_view response, bool connects) {
    Link().connected = connects ? 1 : 0;
    // Without memory for the notice the outcome still stands and the dialog ends.
    if (!ShowTimedMessage(dialog, "Connect Message", response)) Report(43);
    CloseDialling(dialog);
}

void Receive(platform::Hwnd dialog, const std::uint8_t* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        run->matcher.feed(bytes[i], [&](std::size_t entry) {
            Recognised(dialog, kDialResponses[entry], entry <= kLastConnectingDialResponse);
        });
        if (IsCableLink()) continue;
        run->furtherFailures.feed(bytes[i], [&](std::size_t entry) { Recognised(dialog, kFurtherFailures[entry], false); });
        const auto numeric = run->numeric.feed(bytes[i]);
        if (!numeric) continue;
        const auto* entry = std::find(std::begin(kDialResponses), std::end(kDialResponses), *numeric);
        if (entry != std::end(kDialResponses))
            Recognised(dialog, *entry, static_cast<std::size_t>(entry - kDialResponses) <= kLastConnectingDialResponse);
        else if (*numeric == kNoAnswerResponse)
            Recognised(dialog, *numeric, false);
    }
}

void Open(platform::Hwnd dialog, platform::LParam lParam) {
    run.emplace();
    const auto* handle = reinterpret_cast<const platform::Hglobal*>(lParam);
    const auto texts = ReadTextBlock(handle ? *handle : 0, 2);
    const std::string& number = texts[0];
    platform::SetDlgItemText(dialog, kLabelText, texts[1]);
    std::string command = Text(Link().dialPrefix) + number + "\r";
    run->numeric = NumericResults(Text(Link().dialPrefix) + number);
    run->number = number;
    if (IsCableLink()) command += "\n";
    platform::SetDlgItemText(dialog, kNumberText, IsCableLink() ? Text(Link().modemName) : number);
    platform::Hglobal block = MakeTextBlock({command});
    if (!block) app::ReportError(40);
    const int port = LinkPort();
    platform::FlushComm(port, 1);
    protocol::ResetReceiveRing();
    MutePortNotifications(port);
    if (block) SENDCOM(Link(), static_cast<std::int16_t>(command.size()), block);
    platform::SetDlgItemText(dialog, kSecondsText, "0");
    platform::SetTimer(dialog, kTimer, kTickMs);
    RECVCOM(static_cast<std::int16_t>(port), dialog);
    if (block) platform::GlobalFree(block);
}

void Tick(platform::Hwnd dialog) {
    if (run->reporting) return;
    ++run->seconds;
    platform::SetDlgItemInt(dialog, kSecondsText, run->seconds, false);
    if (run->seconds >= kTimeOutSeconds) {
        if (!SendCarriageReturn()) {   // a modem gives up dialling on it
            Report(40);
        } else {
            const std::uint32_t sentAt = platform::GetTickCount();
            Report(42, NoAnswerDetail(kTimeOutSeconds, run->number, false));
            DiscardAbortAnswer(sentAt);
            CloseDialling(dialog);
            return;
        }
    }
    RECVCOM(static_cast<std::int16_t>(LinkPort()), dialog);
}

void Cancel(platform::Hwnd dialog) {
    platform::Hglobal block = MakeTextBlock({"\r"});
    if (!block) {
        Report(40);
        return;
    }
    run->cancelled = true;
    platform::FlushComm(LinkPort(), 1);
    SENDCOM(Link(), 1, block);
    const std::uint32_t sentAt = platform::GetTickCount();
    Report(41);
    platform::GlobalFree(block);
    // The input is discarded again; over a modem once its answer to the abort is in.
    if (IsCableLink())
        platform::FlushComm(LinkPort(), 1);
    else
        DiscardAbortAnswer(sentAt);
    CloseDialling(dialog);
}

}  // namespace

void Dial(platform::Hwnd mainWindow) {
    if (!IsCableLink()) {
        RunKeypad(mainWindow);
        return;
    }
    platform::Hglobal request = MakeTextBlock({kCableDialText, ""});
    if (!request) return;
    platform::DialogBoxParam(app::State().instance, kDialDialog, mainWindow, DIALBOX,
                             reinterpret_cast<platform::LParam>(&request));
    platform::GlobalFree(request);
}

}  // namespace line

using namespace platform;

LResult DIALBOX(Hwnd dialog, Message msg, WParam wParam, LParam lParam) {
    switch (msg) {
        case WM_INITDIALOG:
            line::Open(dialog, lParam);
            return 1;
        case WM_TIMER:
            if (line::run) line::Tick(dialog);
            return 1;
        case WM_COMMAND:
            if (wParam == IDCANCEL && line::run) line::Cancel(dialog);
            return 1;
        case WM_USER:
            if (line::run && !line::run->cancelled && lParam)
                line::Receive(dialog, reinterpret_cast<const std::uint8_t*>(lParam), wParam);
            return 1;
        case WM_CLOSE:
            line::CloseDialling(dialog);
            return 1;
        case WM_CTLCOLOR:
            return line::LinkDialogColours(wParam);
        default:
            return 0;
    }
}
