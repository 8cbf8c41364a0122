// Hanging up: the local hang-up over a cable (packet 107) or a modem (escape
// sequence with its guard times, then the hang-up command), the remote hang-up on
// packet 107 or a loss of carrier, and the event part of the port notification.
#include <optional>

#include "app/errors.h"
#include "link/link.h"
#include "link/link_internal.h"
#include "link/response_matcher.h"
#include "platform/clock.h"
#include "platform/comm.h"
#include "platform/memory.h"
#include "protocol/peer_packets.h"
#include "protocol/receive.h"
#include "serialio/krvncom.h"

namespace line {

namespace {

constexpr std::uint32_t kGuardBeforeMs = 3000;
constexpr std::uint32_t kGuardAfterMs = 2000;
constexpr std::uint32_t kEscapeReplyMs = 5000;
constexpr std::uint32_t kBeforeHangupCommandMs = 3000;
constexpr const char* kCaption = "Hang Up Call";

// Waits up to kEscapeReplyMs for "OK\r\n"; the hang-up goes on either way.
void AwaitEscapeReply(int port) {
    const std::string_view expected[] = {kOkResponse};
    ResponseMatcher matcher(expected);
    bool ok = false;
    const std::uint32_t start = platform::GetTickCount();
    while (!ok && platform::GetTickCount() - start <= kEscapeReplyMs) {
        std::uint8_t byte = 0;
        if (ReadModemByte(port, byte)) matcher.feed(byte, [&](std::size_t) { ok = true; });
        if (!ok) platform::PollStep();
    }
}

constexpr std::uint32_t kHangupAnswerMs = 4000;

// The modem part of the local hang-up; false when it stopped for want of memory
// (the link then stays up). sentAt: when the hang-up command went out.
bool HangUpModem(platform::Hwnd window, std::uint32_t& sentAt) {
    const int port = LinkPort();
    platform::FlushComm(port, 1);
    protocol::ResetReceiveRing();
    MutePortNotifications(port);
    platform::HoldTicks(kGuardBeforeMs);
    platform::Hglobal block = MakeTextBlock({"+++"});
    if (!block) {
        app::ReportError(46);
        ArmPortNotifications(port, window);
        return false;
    }
    SENDCOM(Link(), 3, block);
    platform::HoldTicks(kGuardAfterMs);
    AwaitEscapeReply(port);
    const std::string command = Text(Link().hangupString) + "\r\n";
    platform::GlobalFree(block);
    block = MakeTextBlock({command});
    if (!block) {
        app::ReportError(46);
        ArmPortNotifications(port, window);
        return false;
    }
    platform::HoldTicks(kBeforeHangupCommandMs);
    SENDCOM(Link(), static_cast<std::int16_t>(command.size()), block);
    sentAt = platform::GetTickCount();
    platform::GlobalFree(block);
    return true;
}

}  // namespace

void HangUpCall(platform::Hwnd window) {
    std::optional<std::uint32_t> commandSentAt;
    if (IsCableLink()) {
        protocol::SendPeerPacket(107);
    } else if (std::uint32_t sentAt = 0; HangUpModem(window, sentAt)) {
        commandSentAt = sentAt;
    } else {
        return;
    }
    const int port = LinkPort();
    // The call is over once the hang-up went out, notice or not: a side that stayed
    // "connected" would send into a line nobody listens to and could not dial again.
    if (!ShowTimedMessage(window, kCaption, "Hanging Up Call To Remote")) app::ReportError(47);
    // The modem's answer to the hang-up command ("OK", most often while the notice is
    // up) is not left for the main window to take for an incoming call.
    if (commandSentAt) DiscardModemAnswer(port, Text(Link().hangupString), *commandSentAt, kHangupAnswerMs);
    Link().connected = 0;
    ArmPortNotifications(port, window);
    platform::FlushComm(port, 1);
    protocol::ResetReceiveRing();
}

void RemoteHangUp(platform::Hwnd window) {
    const int port = LinkPort();
    // A carrier lost while the port is lent out (a file transfer reads it itself) is
    // ended here all the same, but the port stays with its borrower, who arms it again
    // when done: armed now, the borrower's bytes would be taken for an incoming call.
    const bool lentOut = PortNotificationsMuted();
    MutePortNotifications(port);
    Link().connected = 0;
    // Without memory for the notice the link is still over: the port is cleaned and
    // armed all the same, or no call could ever be noticed again.
    if (!ShowTimedMessage(window, kCaption, "Remote Hanging Up Call")) app::ReportError(47);
    if (!lentOut) platform::FlushComm(port, 1);
    protocol::ResetReceiveRing();
    if (!lentOut) ArmPortNotifications(port, window);
}

void HandlePortEvents(platform::Hwnd mainWindow) {
    const int port = LinkPort();
    const std::uint16_t events = platform::GetCommEventMask(port, 0xFFFF);
    if (events & platform::EV_ERR) {
        platform::GetCommError(port, nullptr);
        return;
    }
    if (!Link().connected || !(events & (platform::EV_RLSD | platform::EV_RLSDS))) return;
    // Only a fall of the carrier ends a link. A modem raises its carrier with CONNECT,
    // just as the link comes up: a device that reports the line and has it up has
    // seen a rise. A device that reports no carrier state is taken at its event.
    if (platform::GetCommCarrier(port) == 1) return;
    RemoteHangUp(mainWindow);
}

}  // namespace line
