// The receive path of the main window: port notifications, the ReceiveRing and its
// backlog, and the dispatch of each packet as a remote command.
#include "protocol/receive.h"

#include <cstring>
#include <deque>
#include <optional>

#include "app/errors.h"
#include "app/state.h"
#include "link/link.h"
#include "link/modem_results.h"
#include "platform/comm.h"
#include "platform/memory.h"
#include "platform/window.h"
#include "protocol/packet_decode.h"
#include "protocol/packet_layout.h"
#include "protocol/receive_ring.h"
#include "protocol/receive_scan.h"
#include "serialio/krvncom.h"

namespace protocol {

namespace {

constexpr app::ErrorCode kNoMemory = 7;

struct ReceiveState {
    ReceiveRing ring;
    std::deque<std::uint8_t> backlog;
    std::uint64_t refused = 0;
    line::CarrierLossLine carrierLoss;   // a modem's "NO CARRIER" among the bytes that are no packet
};

ReceiveState& Receive() {
    static ReceiveState state;
    return state;
}

void MoveBacklogIntoRing() {
    auto& r = Receive();
    while (!r.backlog.empty() && r.ring.room() > 0) {
        const std::uint8_t byte = r.backlog.front();
        r.ring.append(std::span(&byte, 1));
        r.backlog.pop_front();
    }
}

bool IsCableLinkUp() {
    const auto& link = app::State().linkConfig;
    return link.connected && link.initString[0] == '\0';
}

bool IsModemLinkUp() {
    const auto& link = app::State().linkConfig;
    return link.connected && link.initString[0] != '\0';
}

// A modem whose carrier-detect line is held on (AT&C0) shows the end of a call only by
// its "NO CARRIER" result. It counts when it came as a whole line outside every packet
// and nothing came after it: the modem has left the call and sends no more.
void HangUpOnCarrierLossLine(platform::Hwnd mainWindow) {
    auto& r = Receive();
    if (!r.carrierLoss.seen() || r.ring.unread() != 0 || !r.backlog.empty()) return;
    r.carrierLoss.reset();
    if (IsModemLinkUp()) line::RemoteHangUp(mainWindow);
}

// Sends the command with a payload block that lives for the command's run.
void SendWithBlock(platform::Hwnd mainWindow, std::uint16_t id, const void* bytes, std::size_t size) {
    platform::Hglobal block = platform::GlobalAlloc(platform::GHND, size);
    if (!block) {
        app::ReportError(kNoMemory);
        return;
    }
    {
        platform::GlobalLockGuard lock(block);
        if (!lock) {
            platform::GlobalFree(block);
            app::ReportError(kNoMemory);
            return;
        }
        std::memcpy(lock.get(), bytes, size);
    }
    platform::SendMessage(mainWindow, platform::WM_COMMAND, id, static_cast<platform::LParam>(block));
    platform::GlobalFree(block);
}

void Apply(platform::Hwnd mainWindow, const RemoteAction& action, const std::uint8_t* packet) {
    using Kind = RemoteAction::Kind;
    switch (action.kind) {
        case Kind::Drop:
            return;
        case Kind::Command:
            if (action.hasName) {
                SendWithBlock(mainWindow, action.id, action.name.c_str(), action.name.size() + 1);
            } else if (!action.values.empty()) {
                SendWithBlock(mainWindow, action.id, action.values.data(),
                              action.values.size() * sizeof(std::int16_t));
            } else {
                platform::SendMessage(mainWindow, platform::WM_COMMAND, action.id, 0);
            }
            return;
        case Kind::SystemCommand:
            platform::SendMessage(mainWindow, platform::WM_SYSCOMMAND, action.id, -1);
            return;
        case Kind::HangUp:
            if (IsCableLinkUp()) line::RemoteHangUp(mainWindow);
            return;
        case Kind::WindowState:
            platform::SendMessage(mainWindow, platform::WM_COMMAND, action.id,
                                  reinterpret_cast<platform::LParam>(packet + action.stateOffset));
            return;
    }
}

}  // namespace

void OnCommNotify(platform::Hwnd mainWindow, platform::WParam wParam, platform::LParam lParam) {
    const auto& link = app::State().linkConfig;
    const int port = line::PortId(link);
    // A notification of a port that has since been closed is stale.
    if (port == 0xFF || wParam != port) return;
    const std::uint16_t flags = platform::LOWORD(lParam);
    if (flags & platform::CN_EVENT) line::HandlePortEvents(mainWindow);
    if (!(flags & platform::CN_RECEIVE)) return;
    // While a dialog of the link reads the port itself, its bytes are not ours; a
    // notification posted before the queue was discarded finds nothing to read.
    if (line::PortNotificationsMuted()) return;
    if (app::State().linkConfig.connected) {
        RECVCOM(static_cast<std::int16_t>(port), mainWindow);
        return;
    }
    line::NoticeBytesWhileUnconnected(mainWindow);
}

void ReceivePeerBytes(platform::Hwnd mainWindow, std::uint16_t count, const std::uint8_t* bytes) {
    auto& r = Receive();
    if (count > 0 && bytes) {
        const std::size_t room = kReceiveBacklogBytes - std::min(kReceiveBacklogBytes, r.backlog.size());
        const std::size_t accepted = std::min<std::size_t>(count, room);
        r.backlog.insert(r.backlog.end(), bytes, bytes + accepted);
        r.refused += count - accepted;
    }
    auto dispatch = [mainWindow, &r] {
        r.carrierLoss.interrupt();
        platform::SendMessage(mainWindow, platform::WM_COMMAND, kDispatchCommand, 0);
    };
    auto skipped = [&r](std::uint8_t byte) { r.carrierLoss.feed(byte); };
    // Each round moves at least one byte from the backlog: after a scan that ran to
    // its end only a packet's beginning is left, so the ring has room.
    for (;;) {
        MoveBacklogIntoRing();
        const ScanEnd end = ScanRing(r.ring, dispatch, skipped);
        if (end == ScanEnd::AfterHangUp || end == ScanEnd::Stuck) {
            // What came after stays for a later delivery (unless the hang-up reset it).
            MoveBacklogIntoRing();
            return;
        }
        if (r.backlog.empty() || r.ring.room() == 0) break;
    }
    HangUpOnCarrierLossLine(mainWindow);
}

void DispatchPeerPacket(platform::Hwnd mainWindow) {
    auto& ring = Receive().ring;
    if (ring.unread() == 0 || ring.at(0) != kStartByte) return;
    const Frame frame = JudgeFrame([&ring](std::size_t n) { return ring.at(n); }, ring.unread());
    if (frame.state != FrameState::Complete) return;
    const std::size_t length = frame.length;

    platform::Hglobal copy = platform::GlobalAlloc(platform::GHND, length);
    std::optional<platform::GlobalLockGuard> lock;
    if (copy) lock.emplace(copy);
    if (!copy || !*lock) {
        // The packet is dropped, so the scan does not offer it again at once.
        lock.reset();
        if (copy) platform::GlobalFree(copy);
        ring.skip(length);
        app::ReportError(kNoMemory);
        return;
    }
    std::uint8_t* bytes = lock->get();
    // The read index moves past the packet before its command runs, so a nested
    // receive never meets it again.
    ring.take(length, bytes);
    Apply(mainWindow, DecodePeerPacket(std::span<const std::uint8_t>(bytes, length)), bytes);
    lock.reset();
    platform::GlobalFree(copy);
}

void ResetReceiveRing() {
    Receive().ring.reset();
    Receive().backlog.clear();
    Receive().carrierLoss.reset();
}

void ClearReceiveRing() {
    Receive().ring.clear();
    Receive().backlog.clear();
    Receive().carrierLoss.reset();
}

std::uint64_t RefusedPeerBytes() { return Receive().refused; }
std::uint16_t ReceiveRingReadIndex() { return Receive().ring.readIndex(); }
std::uint16_t ReceiveRingWriteIndex() { return Receive().ring.writeIndex(); }

}  // namespace protocol
