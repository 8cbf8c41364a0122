// Answering: the incoming-call dialog 71, opened by bytes that arrive while no link
// is up and can begin a call. It polls the port once a second for up to 45 seconds;
// over a cable it answers the caller's "CONNECT" with its own.
#include <algorithm>
#include <optional>
#include <vector>

#include "app/errors.h"
#include "link/call_start.h"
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
constexpr int kTimeOutSeconds = 45;
constexpr std::uint32_t kConnectShownMs = 3000;
constexpr const char* kCaption = "Incoming Call";
constexpr std::string_view kCableAnswer = "CONNECT\r\n";

struct AnswerRun {
    bool reporting = false;   // a report of the dialog is on screen
    bool closed = false;
    int seconds = 0;
    std::string opening;      // the bytes that opened the dialog, for its first reading
    ResponseMatcher matcher{kAnswerResponses};
    NumericResults numeric;   // a modem's numeric RING and connect results
};
std::optional<AnswerRun> run;

// What arrived while no link was up and may still grow into a call.
CallStartWatch callStart;

// A report's box runs its own message loop while the timer goes on: the ticks that
// come meanwhile are let pass, or the time-out would be reported (and a carriage
// return sent) once more every second, and a call given up could still be taken.
void Report(app::ErrorCode code) {
    run->reporting = true;
    // A time-out says which port waited; a cancel or a lack of memory needs no more.
    app::ReportError(code, code == 64 ? NoAnswerDetail(kTimeOutSeconds, std::string(), true) : std::string());
    run->reporting = false;
}

// abortSentAt: when a carriage return gave up the call at a modem, whose answer to it
// is discarded before the notifications are armed again.
void CloseAnswering(platform::Hwnd dialog, std::optional<std::uint32_t> abortSentAt = std::nullopt) {
    platform::KillTimer(dialog, kTimer);
    if (run) run->closed = true;
    if (abortSentAt && LinkPort() != 0xFF) DiscardModemAnswer(LinkPort(), "", *abortSentAt, kAbortAnswerMs);
    // A call that was not taken leaves nothing behind: bytes it sent that the dialog
    // never read would open the dialog again at once (and for ever on a noisy line).
    if (!Link().connected && LinkPort() != 0xFF) platform::FlushComm(LinkPort(), 1);
    callStart.clear();
    ArmPortNotifications(LinkPort(), app::State().mainWindow);
    platform::EndDialog(dialog, Link().connected);
}

// Gives up the call. A modem is told with a carriage return; over a cable nothing is
// sent, for the peer would take any byte it did not expect for the start of a call
// of its own. False when there was no memory for the carriage return.
bool GiveUp(platform::Hwnd dialog, app::ErrorCode report) {
    if (IsCableLink()) {
        Report(report);
        CloseAnswering(dialog);
        return true;
    }
    if (!SendCarriageReturn()) return false;
    const std::uint32_t sentAt = platform::GetTickCount();
    Report(report);
    CloseAnswering(dialog, sentAt);
    return true;
}

void Recognised(platform::Hwnd dialog, std::size_t entry) {
    const bool connect = entry >= 1;
    if (connect) {
        Link().connected = 1;
        if (IsCableLink()) {
            platform::Hglobal block = MakeTextBlock({kCableAnswer});
            if (!block) {
                Link().connected = 0;
            } else {
                SENDCOM(Link(), static_cast<std::int16_t>(kCableAnswer.size()), block);
                platform::GlobalFree(block);
            }
        }
    }
    platform::InvalidateRect(dialog, nullptr, true);
    platform::SetWindowText(dialog, kCaption);
    platform::SetDlgItemText(dialog, kMessageText, std::string(kAnswerResponses[entry]));
    platform::UpdateWindow(dialog);
    if (!connect) return;
    platform::HoldTicks(kConnectShownMs);
    if (Link().connected) {
        platform::FlushComm(LinkPort(), 1);
        protocol::ResetReceiveRing();
    }
    CloseAnswering(dialog);
}

void Open(platform::Hwnd dialog) {
    platform::SetWindowText(dialog, kCaption);
    platform::SetDlgItemText(dialog, kMessageText, kCaption);
    run.emplace();
    run->opening = callStart.take();
    MutePortNotifications(LinkPort());
    platform::SetTimer(dialog, kTimer, kTickMs);
    platform::ShowWindow(dialog, platform::SW_SHOW);
}

void Receive(platform::Hwnd dialog, const std::uint8_t* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        run->matcher.feed(bytes[i], [&](std::size_t entry) { Recognised(dialog, entry); });
        if (IsCableLink()) continue;
        const auto numeric = run->numeric.feed(bytes[i]);
        if (!numeric) continue;
        const auto* entry = std::find(std::begin(kAnswerResponses), std::end(kAnswerResponses), *numeric);
        if (entry != std::end(kAnswerResponses)) Recognised(dialog, static_cast<std::size_t>(entry - kAnswerResponses));
    }
}

void Tick(platform::Hwnd dialog) {
    if (run->reporting) return;
    if (++run->seconds >= kTimeOutSeconds) {
        if (GiveUp(dialog, 64)) return;
        Report(40);
    }
    // The bytes that opened the dialog are read first, as if they had waited in the
    // port's input queue.
    if (!run->opening.empty()) {
        const std::string opening = std::move(run->opening);
        run->opening.clear();
        Receive(dialog, reinterpret_cast<const std::uint8_t*>(opening.data()), opening.size());
        if (run->closed) return;
    }
    RECVCOM(static_cast<std::int16_t>(LinkPort()), dialog);
}

}  // namespace

}  // namespace line

using namespace platform;

LResult IncomingCallDialog(Hwnd dialog, Message msg, WParam wParam, LParam lParam) {
    switch (msg) {
        case WM_INITDIALOG:
            line::Open(dialog);
            return 1;
        case WM_TIMER:
            if (line::run) line::Tick(dialog);
            return 1;
        case WM_COMMAND:
            if (wParam == IDCANCEL && line::run && !line::GiveUp(dialog, 41)) line::Report(33);
            return 1;
        case WM_USER:
            if (line::run && lParam) line::Receive(dialog, reinterpret_cast<const std::uint8_t*>(lParam), wParam);
            return 1;
        case WM_CLOSE:
            line::CloseAnswering(dialog);
            return 1;
        case WM_CTLCOLOR:
            return line::LinkDialogColours(wParam);
        default:
            return 0;
    }
}

namespace line {

void ForgetBytesWhileUnconnected() { callStart.clear(); }

void NoticeBytesWhileUnconnected(platform::Hwnd mainWindow) {
    const int port = LinkPort();
    std::vector<std::uint8_t> bytes;
    for (;;) {
        platform::ComStat stat;
        platform::GetCommError(port, &stat);
        if (stat.cbInQue == 0) break;
        const std::size_t had = bytes.size();
        bytes.resize(had + stat.cbInQue);
        const int got = platform::ReadComm(port, bytes.data() + had, stat.cbInQue);
        bytes.resize(had + static_cast<std::size_t>(std::max(got, 0)));
        if (got <= 0) {
            platform::GetCommError(port, nullptr);
            break;
        }
    }
    if (bytes.empty() || !callStart.add(bytes, IsCableLink())) return;
    platform::DialogBoxParam(app::State().instance, kIncomingCallDialog, mainWindow, IncomingCallDialog, 0);
}

}  // namespace line
